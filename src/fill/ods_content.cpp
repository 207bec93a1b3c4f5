/*
 * Rewrites the content XML of an .ods workbook in one forward pass, rebuilding the cells that have
 * writes and copying the bytes between them unchanged. The pass goes through tables, rows and
 * cells with three cursors in step: the tag reader, the input offset already copied out, and the
 * next write due. That relies on each sheet's writes being sorted by row, then column. Cell styles
 * cloned on the way are gathered aside and spliced in at the end, since they belong ahead of the
 * body. A number that cannot be placed throws, so no partial content is returned.
 */
#include "fill/fill_error.h"
#include "fill/part_rewrite.h"
#include "fill/xml_tags.h"
#include "import/sheet_table.h"

#include <map>
#include <set>

#include <algorithm>
#include <charconv>

namespace bordereau {

namespace {

constexpr std::string_view kOfficeNamespace = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTableNamespace = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kTextNamespace = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kStyleNamespace = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
constexpr std::string_view kCalcextNamespace =
    "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

// A missing, zero, malformed or overflowing count reads as 1: "3" gives 3, while "0" and "3x" give
// 1. The walk therefore moves on by at least one column for each cell.
std::uint32_t repeat_count(const SavedTag& tag, const std::string& attribute) {
    const std::optional<std::string_view> text = tag.attribute(attribute);
    std::uint32_t count = 0;
    if (!text)
        return 1;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), count);
    return error == std::errc() && end == text->data() + text->size() && count > 0 ? count : 1;
}

// Without a precision, std::to_chars gives the shortest text that reads back as the same double,
// with a decimal point whatever the locale. The 64 bytes hold any double in that form.
std::string number_text(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

// A number as a reader that shows the stored text sees it: 15 digits at most, so that a sum's
// last-bit noise does not show, and a French decimal comma.
std::string shown_number(double value) {
    std::string shown = general_number_text(value);
    std::replace(shown.begin(), shown.end(), '.', ',');
    return shown;
}

// The prefixes the document binds to the OpenDocument namespaces, as its root declares them.
struct Prefixes {
    std::string office, table, text, calcext, style;

    std::string name(const std::string& prefix, std::string_view local) const {
        return prefix + ":" + std::string(local);
    }
};

// Matching goes by namespace URI because a file is free to bind any prefix to it, and the walk
// compares full prefixed names. A namespace the root does not bind leaves its member empty: office
// and table are then refused by the caller, the others are treated as optional.
Prefixes root_prefixes(const XmlTags& tags) {
    Prefixes prefixes;
    for (const XmlTags::Attribute& attribute : tags.attributes()) {
        if (!attribute.name.starts_with("xmlns:"))
            continue;
        const std::string prefix(attribute.name.substr(6));
        const std::string uri = xml_unescaped(attribute.raw_value);
        if (uri == kOfficeNamespace)
            prefixes.office = prefix;
        else if (uri == kTableNamespace)
            prefixes.table = prefix;
        else if (uri == kTextNamespace)
            prefixes.text = prefix;
        else if (uri == kCalcextNamespace)
            prefixes.calcext = prefix;
        else if (uri == kStyleNamespace)
            prefixes.style = prefix;
    }
    return prefixes;
}

// The content's automatic cell styles, so that a number written over a date gets a copy of
// its cell's style without the date's number format (which would show the number as a date).
class NumberStyles {
public:
    // Reads what precedes the body once and stops there. `xml` is kept as a view and the recorded
    // offsets point into it, so the text must outlive this object. Without a style namespace
    // nothing is indexed, and number_style hands back the name it is given.
    NumberStyles(std::string_view xml, const std::string& part, const Prefixes& ns)
        : xml_(xml), part_(part) {
        if (ns.style.empty())
            return;
        style_element_ = ns.name(ns.style, "style");
        name_ = ns.name(ns.style, "name");
        data_style_ = ns.name(ns.style, "data-style-name");
        const std::string automatic = ns.name(ns.office, "automatic-styles");
        const std::string body = ns.name(ns.office, "body");
        XmlTags tags(xml, part);
        while (tags.next()) {
            if (tags.name() == body) {
                body_ = tags.begin();
                return;
            }
            if (tags.name() == automatic) {
                if (tags.is_end())
                    list_end_ = tags.begin();
                else if (tags.is_empty())
                    empty_list_ = Span{tags.begin(), tags.end()};
                continue;
            }
            // An element without a style name, such as the root, is entered; one with a name is
            // taken whole, its children included.
            const std::optional<std::string_view> name =
                tags.is_start() || tags.is_empty() ? tags.attribute(name_) : std::nullopt;
            if (!name)
                continue;
            const bool style = tags.name() == style_element_;
            const std::size_t begin = tags.begin();
            tags.skip_element();
            // Names are reserved for any kind of named element, not for cell styles alone, so that
            // a generated name matches none of them. Only style elements met before the list
            // closes can be copied.
            names_.insert(xml_unescaped(*name));
            if (style && list_end_ == 0)
                styles_.emplace(xml_unescaped(*name), Span{begin, tags.end()});
        }
    }

    // The name of the copy of automatic style `style` without a number format; `style` itself
    // when it is no automatic style with one.
    std::string number_style(const std::string& style) {
        const auto known = copies_.find(style);
        if (known != copies_.end())
            return known->second;
        const auto found = styles_.find(style);
        if (found == styles_.end())
            return style;
        const std::string_view element =
            xml_.substr(found->second.begin, found->second.end - found->second.begin);
        XmlTags tags(element, part_);
        tags.next();
        const SavedTag start(tags);
        if (!start.attribute(data_style_))
            return style;
        // For `ce3` the copy is `ce3-nombre`; if that name is taken, `ce3-nombre2`, then
        // `ce3-nombre3`.
        std::string copy = style + "-nombre";
        for (int k = 2; names_.count(copy) > 0; ++k)
            copy = style + "-nombre" + std::to_string(k);
        names_.insert(copy);
        // The copy differs from its source in two attributes: the name is replaced and the data
        // style dropped. The children and end tag follow as they stand; a self-closing style has
        // nothing left to append.
        added_ += start.rebuilt({name_, data_style_},
                                " " + name_ + "=\"" + xml_escaped(copy) + "\"", start.empty);
        added_.append(element.substr(tags.end()));
        copies_.emplace(style, copy);
        return copy;
    }

    // `out`, a copy of the content whose bytes before its body are as they were, with the
    // copies added to its automatic styles.
    void add_to(std::string& out, const std::string& office_prefix) const {
        // At most one of three places applies: before the list's end tag, in place of a
        // self-closing list, or in a new list just ahead of the body. Offset 0 stands for not
        // found, which is unambiguous because the root tag comes before all of them.
        if (added_.empty())
            return;
        const std::string list = office_prefix + ":automatic-styles";
        if (list_end_ != 0)
            out.insert(list_end_, added_);
        else if (empty_list_.end != 0)
            out.replace(empty_list_.begin, empty_list_.end - empty_list_.begin,
                        "<" + list + ">" + added_ + "</" + list + ">");
        else if (body_ != 0)
            out.insert(body_, "<" + list + ">" + added_ + "</" + list + ">");
    }

private:
    struct Span {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    std::string_view xml_;
    std::string part_;
    std::string style_element_, name_, data_style_;
    std::map<std::string, Span, std::less<>> styles_;
    std::set<std::string, std::less<>> names_;
    std::map<std::string, std::string, std::less<>> copies_;
    std::string added_;
    std::size_t list_end_ = 0;
    Span empty_list_;
    std::size_t body_ = 0;
};

} // namespace

std::string filled_ods_content(std::string_view xml, const std::string& part,
                               const std::map<std::string, std::vector<CellWrite>>& sheets,
                               SheetFill& done) {
    XmlTags tags(xml, part);
    Prefixes ns;
    while (tags.next()) {
        if (tags.is_start()) {
            ns = root_prefixes(tags);
            break;
        }
    }
    if (ns.office.empty() || ns.table.empty())
        throw FillError("La partie « " + part +
                        " » du fichier de l'acheteur n'est pas le contenu d'un classeur .ods.");
    const std::string table_name = ns.name(ns.table, "table");
    const std::string row_name = ns.name(ns.table, "table-row");
    const std::string cell_name = ns.name(ns.table, "table-cell");
    const std::string covered_name = ns.name(ns.table, "covered-table-cell");
    const std::string rows_repeated = ns.name(ns.table, "number-rows-repeated");
    const std::string columns_repeated = ns.name(ns.table, "number-columns-repeated");
    const std::string formula = ns.name(ns.table, "formula");
    const std::string value_type = ns.name(ns.office, "value-type");
    const std::string value = ns.name(ns.office, "value");
    // With no such prefix bound, the usual name is still listed so that an old type attribute is
    // dropped, though no new one is written.
    const std::string calcext_type =
        ns.calcext.empty() ? std::string("calcext:value-type") : ns.name(ns.calcext, "value-type");
    const std::string date_value = ns.name(ns.office, "date-value");
    const std::string time_value = ns.name(ns.office, "time-value");
    const std::string boolean_value = ns.name(ns.office, "boolean-value");
    const std::string string_value = ns.name(ns.office, "string-value");
    const std::string currency = ns.name(ns.office, "currency");
    const std::string paragraph = ns.text.empty() ? std::string() : ns.name(ns.text, "p");
    NumberStyles number_styles(xml, part, ns);
    const std::string style_name = ns.name(ns.table, "style-name");
    // Attributes dropped when a cell takes a new value or result. Formula, style and validation
    // are not listed, so they are carried over. The entries are views of the strings above, which
    // must stay alive and unchanged.
    const std::initializer_list<std::string_view> value_attributes = {
        columns_repeated, value_type,   value,    date_value,   time_value,
        boolean_value,    string_value, currency, calcext_type,
    };

    std::string out;
    out.reserve(xml.size() + 4096);
    std::size_t copied = 0;
    // `copied` is the input offset up to which `xml` has been dealt with; untouched stretches are
    // appended in one go when something after them changes. Moving `copied` forward without this
    // call leaves those input bytes out, which is how a replaced cell disappears.
    const auto copy_to = [&](std::size_t position) {
        out.append(xml.substr(copied, position - copied));
        copied = position;
    };
    const std::vector<CellWrite> none;
    const std::vector<CellWrite>* writes = &none;
    std::size_t next_write = 0;
    std::uint32_t row_number = 0;
    std::string sheet;

    // What a cell holds but its paragraphs (its comment, above all), with the new paragraph
    // `shown` put where the first one was.
    const auto content_with = [&](std::string_view content, const std::string& shown) {
        // Only direct children are examined, since skip_element steps over each one whole;
        // paragraphs inside a comment are thus kept. Later direct paragraphs are removed as well
        // as the first, and a cell that had none gets the new one at its end. An empty `shown`
        // adds none.
        std::string kept;
        bool placed = false;
        const auto place = [&] {
            if (!placed && !paragraph.empty() && !shown.empty())
                kept += "<" + paragraph + ">" + xml_escaped(shown) + "</" + paragraph + ">";
            placed = true;
        };
        XmlTags inner(content, part);
        std::size_t from = 0;
        while (inner.next()) {
            if (!inner.is_start() && !inner.is_empty())
                continue;
            const bool is_paragraph = inner.name() == paragraph;
            const std::size_t begin = inner.begin();
            inner.skip_element();
            if (!is_paragraph)
                continue;
            kept.append(content.substr(from, begin - from));
            place();
            from = inner.end();
        }
        kept.append(content.substr(from));
        place();
        return kept;
    };
    // A written cell: the attributes of `like` but its value's and its repetition, a float;
    // its comment kept.
    const auto value_cell = [&](const SavedTag& like, std::string_view content,
                                const CellWrite& write) {
        std::string added =
            " " + value_type + "=\"float\" " + value + "=\"" + number_text(write.value) + "\"";
        if (!ns.calcext.empty())
            added += " " + calcext_type + "=\"float\"";
        const std::optional<std::string_view> style = like.attribute(style_name);
        // The style changes only for a number over a date whose cell names a style of its own. The
        // old style name must be dropped too, or the tag would carry the same attribute twice,
        // which XML forbids.
        if (write.over_date && style) {
            std::vector<std::string_view> dropped(value_attributes);
            dropped.push_back(style_name);
            added += " " + style_name + "=\"" +
                     xml_escaped(number_styles.number_style(xml_unescaped(*style))) + "\"";
            out += like.rebuilt(dropped, added, false);
        } else {
            out += like.rebuilt(value_attributes, added, false);
        }
        out += content_with(content, shown_number(write.value));
        out.append("</").append(like.name).append(">");
        // Stored formula results are not counted, as result_cell has no such call. Counts made
        // before a later throw remain in `done`.
        done.count(write);
    };
    // A formula cell with a new stored result: its formula, style and comment kept.
    const auto result_cell = [&](const SavedTag& like, std::string_view content,
                                 const FormulaValue& result) {
        std::string added;
        std::string shown;
        const auto typed = [&](std::string_view type) {
            added += " " + value_type + "=\"" + std::string(type) + "\"";
            if (!ns.calcext.empty())
                added += " " + calcext_type + "=\"" + std::string(type) + "\"";
        };
        const std::string before = xml_unescaped(like.attribute(value_type).value_or(""));
        switch (result.kind) {
        case FormulaValue::Kind::Number:
            // A currency or a percentage stays one, shown by its own style.
            if (before == "currency" || before == "percentage") {
                added += " " + value_type + "=\"" + before + "\"";
                if (const std::optional<std::string_view> unit = like.attribute(currency))
                    added += " " + currency + "=\"" + std::string(*unit) + "\"";
                if (!ns.calcext.empty())
                    added += " " + calcext_type + "=\"" + before + "\"";
            } else {
                typed("float");
            }
            added += " " + value + "=\"" + number_text(result.number) + "\"";
            shown = shown_number(result.number);
            break;
        case FormulaValue::Kind::Bool:
            typed("boolean");
            added += " " + boolean_value + (result.number != 0.0 ? "=\"true\"" : "=\"false\"");
            shown = result.number != 0.0 ? "VRAI" : "FAUX";
            break;
        case FormulaValue::Kind::Text:
            typed("string");
            added += " " + string_value + "=\"" + xml_escaped(result.text) + "\"";
            shown = result.text;
            break;
        case FormulaValue::Kind::Error:
            // OpenDocument has no value type for errors, so the cell is stored as an empty string;
            // the calcext type marks it as an error where that namespace is bound, and the
            // paragraph shows the error's text.
            added += " " + value_type + "=\"string\" " + string_value + "=\"\"";
            if (!ns.calcext.empty())
                added += " " + calcext_type + "=\"error\"";
            shown = result.text;
            break;
        default:
            break; // no stored result: the formula is computed on opening
        }
        out += like.rebuilt(value_attributes, added, false);
        out += content_with(content, shown);
        out.append("</").append(like.name).append(">");
    };
    // A copy of a cell, repeated `count` times.
    const auto repeated_cell = [&](const SavedTag& cell, std::string_view content,
                                   std::uint32_t count) {
        out +=
            cell.rebuilt({columns_repeated},
                         count > 1 ? " " + columns_repeated + "=\"" + std::to_string(count) + "\""
                                   : std::string(),
                         cell.empty);
        if (!cell.empty)
            out += std::string(content) + "</" + std::string(cell.name) + ">";
    };
    // Only the head of the list is looked at, so a write out of order would hold back those behind
    // it.
    const auto written_in = [&](std::uint32_t row, std::uint32_t last_column) {
        return next_write < writes->size() && (*writes)[next_write].row == row &&
               (*writes)[next_write].column <= last_column;
    };

    // Walks the cells of a row that holds written cells, up to its end tag.
    const auto fill_row = [&](const SavedTag& row) {
        std::uint32_t column = 0;
        if (!row.empty) {
            for (;;) {
                if (!tags.next())
                    throw FillError("La partie « " + part +
                                    " » du fichier de l'acheteur est tronquée.");
                if (tags.is_end() && tags.name() == row.name)
                    break;
                // A covered cell still takes up its columns, so it is walked like any other;
                // passing over it would shift the writes to its right.
                const bool covered = tags.name() == covered_name;
                if (!covered && tags.name() != cell_name) {
                    tags.skip_element();
                    continue;
                }
                const SavedTag cell(tags);
                const std::uint32_t across = repeat_count(cell, columns_repeated);
                // skip_element leaves the reader on the cell's end tag, whose start is where the
                // content ends. A self-closing cell has no such tag and gets empty content.
                const std::size_t cell_begin = tags.begin();
                const std::size_t content_begin = tags.end();
                tags.skip_element();
                const std::size_t content_end = cell.empty ? content_begin : tags.begin();
                const std::uint32_t last = column + across - 1;
                if (!written_in(row_number, last)) {
                    column += across;
                    continue;
                }
                copy_to(cell_begin);
                const std::string_view content =
                    xml.substr(content_begin, content_end - content_begin);
                // A repeated cell is split around its writes. Take one covering columns 2 to 6
                // with a write at 4: a copy repeated 4 - 2 = 2 times covers 2 and 3, the written
                // cell takes 4, and the tail after the loop is repeated 6 - 5 + 1 = 2 times for 5
                // and 6. A column may have one write at most: a second would emit a second cell
                // and push the rest of the row to the right.
                std::uint32_t at = column;
                while (written_in(row_number, last)) {
                    const CellWrite& write = (*writes)[next_write++];
                    if (write.column > at)
                        repeated_cell(cell, content, write.column - at);
                    // A result is stored only in an uncovered cell that holds a formula; elsewhere
                    // the cell is put back as one copy of itself. Numbers are stricter: a covered
                    // cell or a formula makes them throw, so writes due over formulas must be
                    // removed beforehand.
                    if (write.result) {
                        if (cell.attribute(formula) && !covered)
                            result_cell(cell, content, *write.result);
                        else
                            repeated_cell(cell, content, 1);
                    } else if (covered) {
                        throw FillError("La cellule " + column_letters(write.column) +
                                        std::to_string(write.row) + " (" + write.line +
                                        ") est cachée sous une cellule fusionnée : rien n'a été "
                                        "écrit.");
                    } else if (cell.attribute(formula)) {
                        throw FillError("La cellule de prix unitaire " +
                                        column_letters(write.column) + std::to_string(write.row) +
                                        " (" + write.line +
                                        ") contient une formule, qui serait perdue : rien "
                                        "n'a été écrit.");
                    } else {
                        value_cell(cell, content, write);
                    }
                    at = write.column + 1;
                }
                if (at <= last)
                    repeated_cell(cell, content, last - at + 1);
                copied = tags.end();
                column += across;
            }
            // The row's end tag stays uncopied for now, so that cells added below land in front of
            // it.
            copy_to(tags.begin());
        } else {
            // A self-closing row is reopened so that it can take cells; its end tag is added at
            // the bottom of this lambda.
            copy_to(tags.begin());
            out += row.rebuilt({}, {}, false);
            copied = tags.end();
        }
        // Cells past the last one the row holds; a formula's result has no place there.
        while (next_write < writes->size() && (*writes)[next_write].row == row_number) {
            const CellWrite& write = (*writes)[next_write++];
            if (write.result)
                continue;
            // `column` is now the number of columns the row holds. If it holds 0 to 2, a write at
            // 5 needs one filler cell repeated 5 - 3 = 2 times to land in the right column.
            if (write.column > column)
                out += "<" + cell_name +
                       (write.column - column > 1 ? " " + columns_repeated + "=\"" +
                                                        std::to_string(write.column - column) + "\""
                                                  : std::string()) +
                       "/>";
            // A cell made from nothing has no attributes to carry over. Having no style name, it
            // also bypasses the date handling in value_cell.
            const std::string bare = "<" + cell_name + ">";
            XmlTags plain(bare, part);
            plain.next();
            value_cell(SavedTag(plain), {}, write);
            column = write.column + 1;
        }
        if (row.empty)
            out += "</" + std::string(row.name) + ">";
    };
    // The results due in the rows up to `last` are dropped: they lie in a row repeated
    // several times, which a spreadsheet computes again; a number to write there is refused.
    const auto results_only_up_to = [&](std::uint32_t last) {
        while (next_write < writes->size() && (*writes)[next_write].row <= last) {
            // `next_write` is left on the refused number, so that the caller's message can name
            // its row.
            if (!(*writes)[next_write].result)
                return false;
            ++next_write;
        }
        return true;
    };

    // The walk ends once as many tables have been matched as there are sheets wanted; the rest of
    // the content is then copied in one piece.
    std::size_t left = sheets.size();
    std::set<std::string> visited;
    while (left > 0 && tags.next()) {
        if (!tags.is_start() || tags.name() != table_name)
            continue;
        sheet = xml_unescaped(tags.attribute(ns.name(ns.table, "name")).value_or(""));
        const auto found = sheets.find(sheet);
        if (found == sheets.end()) {
            tags.skip_element();
            continue;
        }
        --left;
        visited.insert(sheet);
        writes = &found->second;
        next_write = 0;
        row_number = 0;
        // `depth` counts the open elements, the table's own start tag being the first. Rows are
        // consumed whole and do not change it, while wrappers such as header rows or row groups
        // raise and lower it, so the rows nested in them are numbered too.
        int depth = 1;
        while (depth > 0 && tags.next()) {
            if (tags.name() == row_name && !tags.is_end()) {
                const SavedTag row(tags);
                const std::uint32_t repeats = repeat_count(row, rows_repeated);
                // Rows are numbered from 1: after row 4, an element repeated 3 times covers rows 5
                // to 7. The sum is made in 64 bits and capped, since a large repeat count could
                // wrap around in 32.
                const std::uint32_t first = row_number + 1;
                row_number = static_cast<std::uint32_t>(std::min<std::uint64_t>(
                    std::uint64_t{row_number} + repeats, SheetTable::kMaxRows));
                if (next_write < writes->size() && (*writes)[next_write].row <= row_number) {
                    if (repeats > 1 || (*writes)[next_write].row < first) {
                        if (!results_only_up_to(row_number))
                            throw FillError("La ligne " +
                                            std::to_string((*writes)[next_write].row) +
                                            " de la feuille « " + sheet +
                                            " » est répétée à l'identique sur plusieurs lignes "
                                            "du fichier : elle ne peut être remplie seule. Rien "
                                            "n'a été écrit.");
                        tags.skip_element();
                        continue;
                    }
                    fill_row(row);
                } else {
                    tags.skip_element();
                }
            } else if (tags.is_start()) {
                ++depth;
            } else if (tags.is_end()) {
                --depth;
            }
        }
        // Results due below the last row have no formula cell to go to and are dropped; a number
        // left over is an error.
        while (next_write < writes->size() && (*writes)[next_write].result)
            ++next_write;
        if (next_write < writes->size())
            throw FillError("La feuille « " + sheet +
                            " » du fichier de l'acheteur n'a pas de ligne " +
                            std::to_string((*writes)[next_write].row) + " où écrire " +
                            (*writes)[next_write].line + ".");
    }
    copy_to(xml.size());
    // This has to come last: style copies are made while cells are written, and the insertion
    // offsets stay valid because the bytes ahead of the body were copied unchanged.
    number_styles.add_to(out, ns.office);
    // A table that was not met is an error only if numbers were due in it; one with formula
    // results alone is passed over.
    for (const auto& [name, wanted] : sheets) {
        const bool numbers = std::any_of(wanted.begin(), wanted.end(),
                                         [](const CellWrite& write) { return !write.result; });
        if (numbers && !visited.count(name))
            throw FillError("La feuille « " + name + " » n'est pas dans le fichier de l'acheteur.");
    }
    return out;
}

} // namespace bordereau
