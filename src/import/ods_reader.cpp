#include "import/import_error.h"
#include "import/sheet_readers.h"
#include "import/xml_part.h"
#include "import/zip_archive.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <optional>
#include <set>

namespace bordereau {

namespace {

std::string utf8(QStringView text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::uint32_t repeat_count(const XmlPart& xml, QStringView attribute) {
    bool number = false;
    const std::uint32_t count = xml.attribute(attribute).toUInt(&number);
    return number && count > 0 ? count : 1;
}

// The text of a paragraph: spans and links walked into, runs of blanks (<text:s text:c="3"/>),
// tabs and line breaks given back; notes and annotations left out.
void paragraph_text(XmlPart& xml, QString& text) {
    int depth = 1;
    while (depth > 0 && xml.next()) {
        QXmlStreamReader& reader = xml.xml();
        if (reader.isCharacters()) {
            text += reader.text();
        } else if (reader.isStartElement()) {
            if (xml.starts(u"s")) {
                text += QString(static_cast<qsizetype>(std::min(repeat_count(xml, u"c"), 1000u)),
                                QLatin1Char(' '));
                xml.skip_element();
            } else if (xml.starts(u"tab")) {
                text += QLatin1Char('\t');
                xml.skip_element();
            } else if (xml.starts(u"line-break")) {
                text += QLatin1Char('\n');
                xml.skip_element();
            } else if (xml.starts(u"note") || xml.starts(u"annotation")) {
                xml.skip_element();
            } else {
                ++depth;
            }
        } else if (reader.isEndElement()) {
            --depth;
        }
    }
}

// The value of a <table:table-cell>: the number of a numeric cell, the paragraphs of the
// others. Leaves the reader at the cell's end.
struct CellValue {
    bool present = false;
    SheetCell::Kind kind = SheetCell::Kind::Text;
    double number = 0.0;
    QString text;
    QString formula;   ///< as the file writes it, "of:=[.D10]*[.E10]"
    bool date = false; ///< a date: its paragraphs, and its day count in `number`
};

// An office:date-value ("2026-01-01", "2026-01-01T08:30:00") as a day count from 1899-12-30,
// as spreadsheets compute with dates.
std::optional<double> date_serial(QStringView value) {
    const QDateTime moment = QDateTime::fromString(value.toString(), Qt::ISODate);
    const QDate day = moment.isValid() ? moment.date() : QDate::fromString(value, Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    const double seconds = moment.isValid() ? moment.time().msecsSinceStartOfDay() / 1000.0 : 0.0;
    return static_cast<double>(QDate(1899, 12, 30).daysTo(day)) + seconds / 86400.0;
}

CellValue cell_value(XmlPart& xml) {
    CellValue value;
    value.formula = xml.attribute(u"formula").toString();
    const QStringView type = xml.attribute(u"value-type");
    bool numeric = false;
    if (type == u"float" || type == u"percentage" || type == u"currency") {
        value.number = xml.attribute(u"value").toDouble(&numeric);
        value.kind = SheetCell::Kind::Number;
    } else if (type == u"date") {
        const std::optional<double> serial = date_serial(xml.attribute(u"date-value"));
        value.date = serial.has_value();
        value.number = serial.value_or(0.0);
    } else if (type == u"boolean") {
        value.number = xml.attribute(u"boolean-value") == u"true" ? 1.0 : 0.0;
        value.kind = SheetCell::Kind::Bool;
        numeric = true;
    }
    bool first_paragraph = true;
    while (xml.next() && !xml.xml().isEndElement()) {
        if (xml.starts(u"p")) {
            if (!first_paragraph)
                value.text += QLatin1Char('\n');
            first_paragraph = false;
            paragraph_text(xml, value.text);
        } else if (xml.xml().isStartElement()) {
            xml.skip_element();
        }
    }
    value.present = numeric || !value.text.isEmpty() || !value.formula.isEmpty();
    if (!numeric)
        value.kind = SheetCell::Kind::Text;
    return value;
}

void read_row(XmlPart& xml, SheetTable& table, std::uint32_t& row_number) {
    const std::uint32_t repeats = repeat_count(xml, u"number-rows-repeated");
    // Rows hidden by hand (collapse) or by a filter.
    const bool hidden =
        xml.attribute(u"visibility") == u"collapse" || xml.attribute(u"visibility") == u"filter";
    std::vector<SheetCell> cells;
    std::uint32_t column = 0;
    while (xml.next() && !xml.ends(u"table-row")) {
        const bool covered = xml.starts(u"covered-table-cell");
        if (!covered && !xml.starts(u"table-cell")) {
            if (xml.xml().isStartElement())
                xml.skip_element();
            continue;
        }
        const std::uint32_t across = repeat_count(xml, u"number-columns-repeated");
        if (covered || column >= SheetTable::kMaxColumns) {
            // A merged area shows its first cell only.
            xml.skip_element();
        } else {
            const CellValue value = cell_value(xml);
            if (value.present) {
                SheetCell cell;
                cell.kind = value.kind;
                cell.number = value.number;
                cell.date = value.date && !value.text.isEmpty();
                if (value.kind == SheetCell::Kind::Text && !value.text.isEmpty())
                    cell.text = table.keep_text(utf8(value.text));
                if (!value.formula.isEmpty())
                    cell.formula = table.keep_text(utf8(value.formula));
                const std::uint32_t last = std::min<std::uint64_t>(std::uint64_t{column} + across,
                                                                   SheetTable::kMaxColumns);
                for (std::uint32_t c = column; c < last; ++c) {
                    cell.column = static_cast<std::uint16_t>(c);
                    cells.push_back(cell);
                }
            }
        }
        column = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(std::uint64_t{column} + across, SheetTable::kMaxColumns));
    }
    if (cells.empty()) {
        // Sheets end with a million repeated empty rows: they are only counted.
        row_number = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(std::uint64_t{row_number} + repeats, SheetTable::kMaxRows));
        return;
    }
    // A repeated row that holds something is kept as often as it is repeated; the table's
    // budget bounds how often that can be.
    for (std::uint32_t r = 0; r < repeats && row_number < SheetTable::kMaxRows; ++r) {
        table.start_row(++row_number, hidden);
        for (const SheetCell& cell : cells)
            table.add_cell(cell);
    }
}

void read_table(XmlPart& xml, SheetTable& table) {
    std::uint32_t row_number = 0;
    int depth = 1;
    while (depth > 0 && xml.next()) {
        if (xml.starts(u"table-row")) {
            read_row(xml, table, row_number);
        } else if (xml.starts(u"table-column") || xml.starts(u"shapes") ||
                   xml.starts(u"named-expressions") || xml.starts(u"table-source")) {
            xml.skip_element();
        } else if (xml.xml().isStartElement()) {
            ++depth; // row groups, header rows
        } else if (xml.xml().isEndElement()) {
            --depth;
        }
    }
    table.finish();
}

} // namespace

std::string read_ods(ZipArchive& archive, const SheetChoice& choice, SheetTable& table,
                     std::vector<SheetEntry>& sheets) {
    if (archive.has("META-INF/manifest.xml") &&
        archive.read_small("META-INF/manifest.xml").find("encryption-data") != std::string::npos)
        throw ImportError("Le fichier " + archive.file_label() +
                          " est protégé par un mot de passe : enregistrez-le sans mot de passe "
                          "puis importez-le.");

    XmlPart xml(archive, "content.xml");
    std::set<QString> hidden_styles;
    QString style;
    sheets.clear();
    std::optional<std::string> chosen;
    std::size_t visible = 0;
    while (xml.next()) {
        if (xml.starts(u"style")) {
            style = xml.attribute(u"family") == u"table" ? xml.attribute(u"name").toString()
                                                         : QString();
        } else if (xml.starts(u"table-properties") && !style.isEmpty() &&
                   xml.attribute(u"display") == u"false") {
            hidden_styles.insert(style);
        } else if (xml.starts(u"table") &&
                   xml.xml().namespaceUri() == u"urn:oasis:names:tc:opendocument:xmlns:table:1.0") {
            const SheetEntry entry{utf8(xml.attribute(u"name")),
                                   hidden_styles.count(xml.attribute(u"style-name").toString()) >
                                       0};
            sheets.push_back(entry);
            // The sheets after the one read are only listed, so that another can be chosen.
            if (!chosen && is_chosen(choice, entry, visible)) {
                read_table(xml, table);
                chosen = entry.name;
            } else {
                xml.skip_element();
            }
            visible += entry.hidden ? 0 : 1;
        }
    }
    if (chosen)
        return *chosen;
    refuse_sheet_choice(archive.file_label(), choice, sheets);
}

} // namespace bordereau
