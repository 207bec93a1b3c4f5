/*
 * Finds the parts of an .xlsx by following its relationships, and reads the one chosen sheet into
 * a SheetTable. The layout comes first, then the choice of the sheet, then the shared strings and
 * date styles, which must be ready before the cells because cells refer to both by number. Merged
 * areas are gathered on the way and applied once the rows are in. The helpers that read an element
 * start on its opening tag and leave the reader on its closing tag, which the loops around them
 * rely on.
 */
#include "formula/shared_formula.h"
#include "import/import_error.h"
#include "import/sheet_readers.h"
#include "import/xml_part.h"
#include "import/zip_archive.h"

#include <charconv>
#include <map>

namespace bordereau {

namespace {

std::string utf8(QStringView text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The slash is kept so that a relative target can be appended as it is: "xl/workbook.xml" gives
// "xl/", and a part at the root gives an empty folder.
std::string folder_of(const std::string& part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels".
std::string relationships_of(const std::string& part) {
    const std::size_t slash = part.rfind('/');
    const std::string name = slash == std::string::npos ? part : part.substr(slash + 1);
    return folder_of(part) + "_rels/" + name + ".rels";
}

// The relationships of a part: their targets by id, resolved to entry names, and the target of
// the first one of each type's last word (officeDocument, sharedStrings).
struct Relationships {
    std::map<std::string, std::string> by_id;
    std::map<std::string, std::string> by_type;
};

// A missing relationships part is no error: both maps come back empty and the callers fall back or
// report what they lack. External targets are passed over since they name nothing in the archive,
// as are targets that resolve to no entry name.
Relationships read_relationships(ZipArchive& archive, const std::string& rels_part,
                                 const std::string& folder) {
    Relationships found;
    if (!archive.has(rels_part))
        return found;
    XmlPart xml(archive, rels_part);
    while (xml.next()) {
        if (!xml.starts(u"Relationship") || xml.attribute(u"TargetMode") == u"External")
            continue;
        const std::string target = resolve_part(folder, utf8(xml.attribute(u"Target")));
        if (target.empty())
            continue;
        // emplace keeps the first entry, so a repeated id or type does not replace the earlier
        // target.
        found.by_id.emplace(utf8(xml.attribute(u"Id")), target);
        const QStringView type = xml.attribute(u"Type");
        const qsizetype slash = type.lastIndexOf(QLatin1Char('/'));
        // Without a slash, lastIndexOf gives -1 and the whole type is the key.
        found.by_type.emplace(utf8(type.mid(slash + 1)), target);
    }
    return found;
}

// Excel writes control characters and some others as _xHHHH_, and an underscore that would
// read as such an escape as _x005F_.
QString decoded_escapes(const QString& text) {
    // Must run once only on a given text: "_x005F_x0041_" decodes to the literal "_x0041_", and a
    // second pass would turn that into "A". This is why the inline strings, decoded in rich_text,
    // are not decoded again in read_sheet.
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape takes seven characters, so the one at i + 6 must exist.
        if (text.at(i) == QLatin1Char('_') && i + 6 < text.size() &&
            text.at(i + 1) == QLatin1Char('x') && text.at(i + 6) == QLatin1Char('_')) {
            bool hex = false;
            const uint code = text.mid(i + 2, 4).toUInt(&hex, 16);
            if (hex) {
                out += QChar(static_cast<char16_t>(code));
                // Moves to the closing underscore, and the loop's own step goes past it. That
                // underscore therefore cannot open another escape, which keeps "_x005F_x000A_" as
                // the text "_x000A_".
                i += 6;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

// The text of a shared string or an inline string: its <t> elements, runs included, without
// the phonetic guides (<rPh>) that only help to pronounce it.
QString rich_text(XmlPart& xml, QStringView end) {
    QString text;
    // A depth rather than a flag: texts count only while no rPh element is open.
    int phonetic = 0;
    while (xml.next() && !xml.ends(end)) {
        if (xml.starts(u"rPh"))
            ++phonetic;
        else if (xml.ends(u"rPh"))
            --phonetic;
        else if (xml.starts(u"t") && phonetic == 0)
            text += xml.element_text();
    }
    return decoded_escapes(text);
}

// Keeps the shared strings in the table, in order: the first is at the returned index.
std::uint32_t read_shared_strings(ZipArchive& archive, const std::string& part, SheetTable& table,
                                  std::uint32_t& count) {
    // An empty text is stored first, only to learn the index the next one will get. This relies on
    // keep_text giving consecutive indexes, so nothing else may be stored in the table until the
    // shared strings are all in.
    const std::uint32_t first = static_cast<std::uint32_t>(table.keep_text({}) + 1);
    count = 0;
    if (part.empty() || !archive.has(part))
        return first;
    XmlPart xml(archive, part);
    while (xml.next()) {
        if (xml.starts(u"si")) {
            // Empty strings are stored and counted too, so that the string a cell calls n stays at
            // the returned index plus n.
            table.keep_text(utf8(rich_text(xml, u"si")));
            ++count;
        }
    }
    return first;
}

// from_chars ignores the locale and the whole text has to be used up: "1.5" and "1e3" are read,
// while "1,5", "12 kg" and an empty text give nothing.
std::optional<double> number_of(QStringView text) {
    const std::string spelled = utf8(text.trimmed());
    double value = 0.0;
    const char* end = spelled.data() + spelled.size();
    const auto [stop, error] = std::from_chars(spelled.data(), end, value);
    if (spelled.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// A reference such as "AB12": its column from 0, or nothing when it names none.
std::optional<std::uint32_t> reference_column(QStringView reference) {
    qsizetype letters = 0;
    while (letters < reference.size() && reference.at(letters).isLetter())
        ++letters;
    // The last column Excel has, XFD, takes three letters; a longer run is turned away before it
    // is converted.
    if (letters == 0 || letters > 3)
        return std::nullopt;
    return column_from_letters(utf8(reference.left(letters)));
}

// Both ends are included. Rows are numbered as the file writes them, columns from 0.
struct Area {
    std::uint32_t first_row = 0, last_row = 0;
    std::uint32_t first_column = 0, last_column = 0;
};

// "B2:D5" gives rows 2 to 5 and columns 1 to 3. A reference without a colon, with an unreadable
// corner or with its corners reversed gives nothing, so an Area from here has its first row and
// column no greater than its last.
std::optional<Area> area_of(QStringView reference) {
    const qsizetype colon = reference.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    const auto corner = [](QStringView cell, std::uint32_t& row, std::uint32_t& column) {
        const std::optional<std::uint32_t> found = reference_column(cell);
        qsizetype letters = 0;
        while (letters < cell.size() && cell.at(letters).isLetter())
            ++letters;
        bool number = false;
        // What follows the letters has to be a plain number; a "$" in it makes the corner
        // unreadable.
        row = cell.mid(letters).toUInt(&number);
        column = found.value_or(0);
        return found.has_value() && number;
    };
    Area area;
    if (!corner(reference.left(colon), area.first_row, area.first_column) ||
        !corner(reference.mid(colon + 1), area.last_row, area.last_column) ||
        area.last_row < area.first_row || area.last_column < area.first_column)
        return std::nullopt;
    return area;
}

// A merged area shows its first cell only; whatever the others hold is hidden, so it is
// emptied. The work is bounded: past that many cells visited, later areas are left as read.
void clear_merged(SheetTable& table, const std::vector<Area>& areas) {
    // About 21 million visits, shared by all the areas. Each cell met in an area's rows costs one,
    // even when it lies outside the area's columns, so many wide areas over the same rows cannot
    // make the work grow without end.
    std::size_t budget = std::size_t{20} << 20;
    for (const Area& area : areas) {
        // Rows are walked by index but compared by number, as the table may hold no row for some
        // numbers.
        for (std::size_t i = table.lower_row(area.first_row);
             i < table.row_count() && table.row(i).number <= area.last_row; ++i) {
            for (const SheetCell& cell : table.cells(i)) {
                if (budget-- == 0)
                    return;
                const bool first =
                    table.row(i).number == area.first_row && cell.column == area.first_column;
                if (!first && cell.column >= area.first_column && cell.column <= area.last_column)
                    table.clear_cell(i, cell.column);
            }
        }
    }
}

// A shared formula as the cell that writes it holds it.
struct SharedFormula {
    // The row and column are those of the cell that wrote the text; other cells measure their
    // shift from them.
    std::string text;
    std::uint32_t row = 0;
    std::uint32_t column = 0;
};

// The formula of the <f> element the reader is on, leaving it at its end: a shared formula
// written once for a range is given each cell's own references. Empty for a data table, which
// holds no formula of its own.
std::string formula_of(XmlPart& xml, std::uint32_t row, std::uint32_t column,
                       std::map<std::string, SharedFormula>& shared) {
    // Copied, as is the index below: the attribute's view belongs to the current token and would
    // not outlast the move to the element's text.
    const QString kind = xml.attribute(u"t").toString();
    if (kind == u"dataTable") {
        xml.skip_element();
        return {};
    }
    const std::string index = kind == u"shared" ? utf8(xml.attribute(u"si")) : std::string();
    std::string text = utf8(xml.element_text());
    if (kind != u"shared")
        return text;
    if (!text.empty()) {
        // A later formula written under the same index replaces this one for the cells that
        // follow.
        shared[index] = SharedFormula{text, row, column};
        return text;
    }
    const auto master = shared.find(index);
    // A cell that points to a formula not met so far gets none, and keeps its stored value if it
    // has one.
    if (master == shared.end())
        return {};
    // With "A2*B2" written in C2, cell C5 is shifted by 3 rows and 0 columns and gets "A5*B5". The
    // casts come before the subtraction because a shift may be negative, which unsigned numbers
    // cannot hold.
    return shifted_formula(master->second.text,
                           static_cast<int>(row) - static_cast<int>(master->second.row),
                           static_cast<int>(column) - static_cast<int>(master->second.column));
}

// Fills the table row by row from one sheet part. shared_first and shared_count delimit the shared
// strings already stored in the same table, and date_styles is indexed by a cell's style number.
void read_sheet(ZipArchive& archive, const std::string& part, SheetTable& table,
                std::uint32_t shared_first, std::uint32_t shared_count,
                const std::vector<bool>& date_styles) {
    XmlPart xml(archive, part);
    std::uint32_t row_number = 0;
    std::uint32_t next_column = 0;
    std::vector<Area> merged;
    std::map<std::string, SharedFormula> shared;
    while (xml.next()) {
        if (xml.starts(u"row")) {
            bool number = false;
            const std::uint32_t given = xml.attribute(u"r").toUInt(&number);
            // Row numbers strictly increase whatever the file says: a row without a number, or one
            // that does not go up, takes the number after the last. After row 5, a row marked 3
            // becomes 6.
            row_number = number && given > row_number ? given : row_number + 1;
            if (row_number > SheetTable::kMaxRows)
                break;
            const QStringView hidden = xml.attribute(u"hidden");
            table.start_row(row_number, hidden == u"1" || hidden == u"true");
            next_column = 0;
        } else if (xml.starts(u"c")) {
            // A cell without a usable reference follows the one before it: after B it goes to C,
            // and at the start of a row to A.
            const std::uint32_t column =
                reference_column(xml.attribute(u"r")).value_or(next_column);
            next_column = column + 1;
            // Copied because the loop below moves the reader on, and the type is needed after it.
            const QString type = xml.attribute(u"t").toString();
            bool styled = false;
            const std::uint32_t style = xml.attribute(u"s").toUInt(&styled);
            QString value;
            bool has_value = false;
            std::string formula;
            while (xml.next() && !xml.ends(u"c")) {
                if (xml.starts(u"v")) {
                    value = xml.element_text();
                    has_value = true;
                } else if (xml.starts(u"is")) {
                    value = rich_text(xml, u"is");
                    has_value = true;
                } else if (xml.starts(u"f")) {
                    // Read before the cell can be dropped for its column, so that a shared formula
                    // is on record for the cells that refer to it.
                    formula = formula_of(xml, row_number, column, shared);
                } else if (xml.xml().isStartElement()) {
                    // Other children are passed over whole, so that nothing nested in them is
                    // taken for this cell's value or its end.
                    xml.skip_element();
                }
            }
            // A cell with neither value nor formula carries formatting only and is not kept.
            if ((!has_value && formula.empty()) || column >= SheetTable::kMaxColumns)
                continue;
            SheetCell cell;
            cell.column = static_cast<std::uint16_t>(column);
            if (!has_value) {
                // The formula has no stored result; the marker tells this cell apart from one with
                // a text.
                cell.text = SheetTable::kEmptyText;
            } else if (type == u"s") {
                bool number = false;
                const std::uint32_t index = value.trimmed().toUInt(&number);
                // The index comes from the file, so it is checked against the count before the
                // text is looked up.
                if (!number || index >= shared_count || table.text(shared_first + index).empty())
                    continue;
                cell.text = shared_first + index;
            } else if (type == u"b") {
                cell.kind = SheetCell::Kind::Bool;
                cell.number = value.trimmed() == u"1" ? 1.0 : 0.0;
            } else if (type.isEmpty() || type == u"n") {
                const std::optional<double> number = number_of(value);
                // A style number past the end of the flags counts as no date, which also covers a
                // workbook without a styles part, whose list is empty.
                if (number && styled && style < date_styles.size() && date_styles[style]) {
                    // A date is no quantity nor price: it reads as the date it shows, never
                    // as its day count.
                    cell.text = table.keep_text(date_text(*number));
                    // The day count is kept beside the text because add_table_cells gives it to
                    // the formulas as the date's value.
                    cell.number = *number;
                    cell.date = true;
                } else if (number) {
                    cell.kind = SheetCell::Kind::Number;
                    cell.number = *number;
                } else if (formula.empty()) {
                    // An unreadable number drops the cell only when there is no formula; otherwise
                    // the cell is kept for its formula, without a number.
                    continue;
                }
            } else {
                // Texts of formulas (str), inline texts, error values (#N/A) and ISO dates.
                if (type != u"inlineStr")
                    value = decoded_escapes(value);
                if (!value.isEmpty())
                    cell.text = table.keep_text(utf8(value));
                else if (formula.empty())
                    continue;
            }
            // Formulas are stored among the table's texts, and the cell holds the index.
            if (!formula.empty())
                cell.formula = table.keep_text(std::move(formula));
            table.add_cell(cell);
        } else if (xml.starts(u"mergeCell")) {
            // Only noted here: the areas are applied after the loop, when the cells they cover
            // have been added.
            if (const std::optional<Area> area = area_of(xml.attribute(u"ref")))
                merged.push_back(*area);
        }
    }
    table.finish();
    clear_merged(table, merged);
}

} // namespace

// Follows two levels of relationships: the package's name the workbook part, and the workbook's
// name the sheets, shared strings and styles. Targets of the second level are relative to the
// workbook's folder, so that folder has to be known first.
XlsxLayout read_xlsx_layout(ZipArchive& archive) {
    const Relationships package = read_relationships(archive, "_rels/.rels", "");
    const auto office = package.by_type.find("officeDocument");
    XlsxLayout layout;
    // Without a relationship to say otherwise, the workbook is looked for at its usual place.
    layout.workbook =
        office != package.by_type.end() ? office->second : std::string("xl/workbook.xml");
    const std::string folder = folder_of(layout.workbook);
    const Relationships parts =
        read_relationships(archive, relationships_of(layout.workbook), folder);
    const auto shared = parts.by_type.find("sharedStrings");
    if (shared != parts.by_type.end())
        layout.shared_strings = shared->second;
    const auto styles = parts.by_type.find("styles");
    if (styles != parts.by_type.end())
        layout.styles = styles->second;

    XmlPart xml(archive, layout.workbook);
    while (xml.next()) {
        if (!xml.starts(u"sheet"))
            continue;
        const QStringView state = xml.attribute(u"state");
        layout.sheets.push_back(
            SheetEntry{utf8(xml.attribute(u"name")), state == u"hidden" || state == u"veryHidden"});
        // This is the r:id attribute, matched by its local name; sheetId is another attribute and
        // does not match.
        const auto part = parts.by_id.find(utf8(xml.attribute(u"id")));
        // One part is pushed for each sheet, empty when it has none, so that both lists share
        // their indexes. The missing part is refused in read_xlsx, and only if that sheet is
        // chosen.
        layout.sheet_parts.push_back(part != parts.by_id.end() ? part->second : std::string());
    }
    return layout;
}

std::string read_xlsx(ZipArchive& archive, const SheetChoice& choice, SheetTable& table,
                      std::vector<SheetEntry>& sheets) {
    const XlsxLayout layout = read_xlsx_layout(archive);
    sheets = layout.sheets;
    // Number of visible sheets before the one being tested; hidden ones do not advance it.
    std::size_t visible = 0;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (!is_chosen(choice, sheets[i], visible)) {
            visible += sheets[i].hidden ? 0 : 1;
            continue;
        }
        if (layout.sheet_parts[i].empty())
            throw ImportError("Le fichier " + archive.file_label() +
                              " est endommagé : la feuille « " + sheets[i].name +
                              " » n'y a pas de contenu.");
        std::uint32_t shared_count = 0;
        // Done only once a sheet is chosen, and before its cells, which need the index range.
        const std::uint32_t shared_first =
            read_shared_strings(archive, layout.shared_strings, table, shared_count);
        read_sheet(archive, layout.sheet_parts[i], table, shared_first, shared_count,
                   read_date_styles(archive, layout.styles));
        return sheets[i].name;
    }
    // No sheet matched. This call has to leave by an exception, as there is no name to return
    // after it.
    refuse_sheet_choice(archive.file_label(), choice, sheets);
}

} // namespace bordereau
