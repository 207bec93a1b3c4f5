/*
 * Tells which cell styles of an .xlsx show dates, and turns a day count into the text of its date.
 * The styles part is read in a single pass that gathers the custom format codes, then looks up the
 * format of each cell style. The flags are in file order, so the style number a cell carries is
 * its index in the result.
 */
#include "import/sheet_readers.h"
#include "import/xml_part.h"
#include "import/zip_archive.h"

#include <QDate>
#include <QTime>

#include <cmath>
#include <map>

namespace bordereau {

namespace {

// The built-in formats that show a date or a time: 14-22 and 45-47.
bool builtin_date(std::uint32_t id) {
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
}

// A format code shows a date or a time when, outside its quoted texts, brackets and escaped
// characters, it has day, month, year, hour or second letters and no digit placeholder.
bool date_code(QStringView code) {
    bool date_letter = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'"') {
            // An unclosed quote or bracket runs to the end of the code and so ends the loop.
            const qsizetype close = code.indexOf(u'"', i + 1);
            i = close < 0 ? code.size() : close;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            i = close < 0 ? code.size() : close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // The next character is literal, a width or a filler, so the d of "\d" is no day
            // letter.
            ++i;
        } else if (c == u'0' || c == u'#' || c == u'?') {
            // One digit placeholder settles it, whatever letters came before: "dd/mm/yyyy" is a
            // date, "#,##0" is not.
            return false;
        } else {
            const QChar lower = c.toLower();
            date_letter = date_letter || lower == u'd' || lower == u'm' || lower == u'y' ||
                          lower == u'h' || lower == u's';
        }
    }
    return date_letter;
}

} // namespace

std::vector<bool> read_date_styles(ZipArchive& archive, const std::string& part) {
    std::vector<bool> dates;
    if (part.empty() || !archive.has(part))
        return dates;
    // One pass is enough because a styles part lists its numFmt elements before cellXfs.
    std::map<std::uint32_t, bool> custom;
    bool in_cell_formats = false;
    XmlPart xml(archive, part);
    while (xml.next()) {
        if (xml.starts(u"numFmt")) {
            custom[xml.attribute(u"numFmtId").toUInt()] = date_code(xml.attribute(u"formatCode"));
        } else if (xml.starts(u"cellXfs")) {
            // The xf elements of cellStyleXfs must not be counted: they would shift every index
            // after them.
            in_cell_formats = true;
        } else if (xml.ends(u"cellXfs")) {
            in_cell_formats = false;
        } else if (in_cell_formats && xml.starts(u"xf")) {
            const std::uint32_t id = xml.attribute(u"numFmtId").toUInt();
            const auto found = custom.find(id);
            // A code the file gives for an id wins over the built-in meaning of that id.
            dates.push_back(found != custom.end() ? found->second : builtin_date(id));
        }
    }
    return dates;
}

std::string date_text(double serial) {
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465) // up to 9999-12-31
        return QString::number(serial).toStdString();
    const double days = std::floor(serial);
    // Day 0 is 1899-12-30, so 45292 gives 2024-01-01.
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
    const int minutes = static_cast<int>(std::lround((serial - days) * 24 * 60));
    QString text = date.toString(Qt::ISODate);
    // A fraction of 0.5 gives 720 minutes, shown as 12:00. One that rounds to 0 or to the full
    // 1440 leaves the date alone, as QTime would wrap 24:00 to 00:00.
    if (minutes > 0 && minutes < 24 * 60)
        text += QLatin1Char(' ') + QTime(0, 0).addSecs(minutes * 60).toString(u"HH:mm");
    return text.toStdString();
}

} // namespace bordereau
