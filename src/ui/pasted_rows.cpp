#include "ui/pasted_rows.h"

#include "model/price_row.h"
#include "ui/shown_text.h"
#include "json/errors.h"
#include "json/json_reader.h"

#include <QList>
#include <QStringList>

#include <charconv>
#include <optional>
#include <utility>

namespace bordereau {

namespace {

// Splits spreadsheet text into records of cells. A cell opening with a quote runs to its
// closing quote, line breaks and tabs included, and a doubled quote inside is one quote.
QList<QStringList> split_records(const QString& text) {
    QList<QStringList> records;
    QStringList cells;
    QString cell;
    bool quoted = false;
    bool cell_started = false;
    const auto end_cell = [&] {
        cells << cell;
        cell.clear();
        cell_started = false;
    };
    const auto end_record = [&] {
        end_cell();
        records << cells;
        cells.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
        } else if (c == QLatin1Char('"') && !cell_started) {
            quoted = true;
            cell_started = true;
        } else if (c == QLatin1Char('\t')) {
            end_cell();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            end_record();
        } else {
            cell += c;
            cell_started = true;
        }
    }
    // Spreadsheets end their text with a line break; text without one still ends a record.
    if (cell_started || !cell.isEmpty() || !cells.isEmpty())
        end_record();
    return records;
}

bool is_group_space(QChar c) {
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
}

// A quantity or price as people paste it: 12,5 · 1 234,50 · 1,234.50 · 1234.5 · 12 €.
std::optional<double> pasted_number(const QString& cell) {
    QString text = cell.trimmed();
    // A trailing currency word or sign (MAD, €, DH…) goes with everything after the last digit.
    qsizetype last_digit = text.size() - 1;
    while (last_digit >= 0 && !text.at(last_digit).isDigit())
        --last_digit;
    if (last_digit < 0)
        return std::nullopt;
    const QString tail = text.mid(last_digit + 1).trimmed();
    for (const QChar c : tail) {
        if (c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char('-') ||
            c == QLatin1Char('+'))
            return std::nullopt;
    }
    text.truncate(last_digit + 1);

    std::string plain;
    plain.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (is_group_space(c)) {
            // Only between digits: "1 234" is one number, "1 2,3 4" is not read as a group.
            if (i == 0 || !text.at(i - 1).isDigit() || i + 1 >= text.size() ||
                !text.at(i + 1).isDigit())
                return std::nullopt;
            continue;
        }
        if (c.unicode() > 0x7f)
            return std::nullopt;
        plain += static_cast<char>(c.unicode());
    }
    const auto last_comma = plain.rfind(',');
    const auto last_point = plain.rfind('.');
    const bool has_comma = last_comma != std::string::npos;
    const bool has_point = last_point != std::string::npos;
    char decimal = '.';
    char group = ',';
    if (has_comma && (!has_point || last_comma > last_point)) {
        // With a point before it, the comma ends the number (1.234,50); alone, one comma is the
        // French decimal comma and several are English groups.
        const bool several = plain.find(',') != last_comma;
        if (has_point || !several) {
            decimal = ',';
            group = '.';
        }
    }
    std::string number;
    number.reserve(plain.size());
    for (const char c : plain) {
        if (c == group)
            continue;
        number += c == decimal ? '.' : c;
    }
    if (!number.empty() && number.front() == '+')
        number.erase(0, 1);
    double value = 0.0;
    const char* first = number.data();
    const char* last = number.data() + number.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (number.empty() || error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

} // namespace

std::variant<RowList, PasteRefusal> read_pasted_rows(const QString& text) {
    const QList<QStringList> records = split_records(text);
    RowList rows;
    rows.reserve(static_cast<std::size_t>(records.size()));
    int line = 0;
    for (const QStringList& cells : records) {
        ++line;
        bool blank = true;
        for (const QString& cell : cells)
            blank = blank && cell.trimmed().isEmpty();
        if (blank)
            continue;
        const JsonValue fresh = new_row();
        std::string designation = cells.at(0).toStdString();
        std::string unite = cells.size() > 1 ? cells.at(1).toStdString() : edit_text(fresh, kUnite);
        double numbers[2] = {1.0, 0.0};
        for (int k = 0; k < 2; ++k) {
            const int column = k + 3;
            if (cells.size() < column || cells.at(column - 1).trimmed().isEmpty())
                continue;
            const std::optional<double> value = pasted_number(cells.at(column - 1));
            if (!value)
                return PasteRefusal{line, column, cells.at(column - 1)};
            numbers[k] = *value;
        }
        rows.push_back(make_row(std::move(designation), std::move(unite), numbers[0], numbers[1]));
    }
    return rows;
}

QString refusal_message(const PasteRefusal& refusal) {
    return QStringLiteral("Ligne %1, colonne %2 : « %3 » n'est pas un nombre. Rien n'a été collé.")
        .arg(refusal.line)
        .arg(refusal.column)
        .arg(shown_text(refusal.value));
}

QString copied_rows_text(const RowList& rows) {
    const auto cell = [](const std::string& text) {
        QString value = QString::fromStdString(text);
        if (value.contains(QLatin1Char('\t')) || value.contains(QLatin1Char('\n')) ||
            value.contains(QLatin1Char('\r')) || value.startsWith(QLatin1Char('"'))) {
            value.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            value = QLatin1Char('"') + value + QLatin1Char('"');
        }
        return value;
    };
    QString text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const JsonValue row = rows[i];
        if (rows.kind(i) != RowKind::Price) {
            text += cell(edit_text(row, kDesignation)) + QLatin1Char('\n');
            continue;
        }
        text += cell(edit_text(row, kDesignation)) + QLatin1Char('\t') +
                cell(edit_text(row, kUnite)) + QLatin1Char('\t') + cell(edit_text(row, kQuantite)) +
                QLatin1Char('\t') + cell(edit_text(row, kPrixUnit)) + QLatin1Char('\n');
    }
    return text;
}

QByteArray copied_rows_json(const RowList& rows) {
    QByteArray json("[");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            json += ", ";
        }
        const std::string_view row = rows.text(i);
        json.append(row.data(), static_cast<qsizetype>(row.size()));
    }
    json += ']';
    return json;
}

RowList read_copied_rows(const QByteArray& json) {
    const JsonValue value =
        parse_json(std::string_view(json.constData(), static_cast<std::size_t>(json.size())));
    if (value.kind() != JsonValue::Kind::Array) {
        throw ProjectError("Les lignes copiées ne forment pas une liste.");
    }
    const JsonArray& rows = value.as_array();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        validate_row(rows[i], i);
    }
    return RowList(rows);
}

} // namespace bordereau
