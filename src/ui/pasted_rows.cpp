#include "ui/pasted_rows.h"

#include "model/price_row.h"
#include "ui/shown_text.h"
#include "ui/typed_number.h"
#include "json/errors.h"
#include "json/json_reader.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>

namespace bordereau {

namespace {

bool ends_cell(const QString& text, qsizetype at) {
    return at >= text.size() || text.at(at) == QLatin1Char('\t') ||
           text.at(at) == QLatin1Char('\r') || text.at(at) == QLatin1Char('\n');
}

// The quote that closes a cell opened by the quote at `open`, or -1. Spreadsheets quote a cell
// whole, so its closing quote is followed by a tab, a line break or the end; a lone quote seen
// first anywhere else means the opening one was an ordinary character, and so does none at all:
// taken as an opening, it would carry every following line into one cell.
qsizetype closing_quote(const QString& text, qsizetype open) {
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('"'))
            continue;
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
            ++i;
            continue;
        }
        return ends_cell(text, i + 1) ? i : -1;
    }
    return -1;
}

// Splits spreadsheet text into records of cells. A quoted cell runs to its closing quote, line
// breaks and tabs included, and a doubled quote inside is one quote.
QList<QStringList> split_records(const QString& text) {
    QList<QStringList> records;
    QStringList cells;
    QString cell;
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
        if (c == QLatin1Char('"') && !cell_started) {
            cell_started = true;
            const qsizetype close = closing_quote(text, i);
            if (close < 0) {
                cell += c;
                continue;
            }
            for (qsizetype k = i + 1; k < close; ++k) {
                cell += text.at(k);
                if (text.at(k) == QLatin1Char('"'))
                    ++k;
            }
            i = close;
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
            const std::optional<double> value = typed_number(cells.at(column - 1));
            if (!value)
                return PasteRefusal{line, column, cells.at(column - 1)};
            numbers[k] = *value;
        }
        rows.push_back(make_row(std::move(designation), std::move(unite), numbers[0], numbers[1]));
    }
    return rows;
}

QString refusal_message(const PasteRefusal& refusal) {
    // The message box would end the text at a NUL and show a cell that looks like a number.
    QString value = shown_text(refusal.value);
    value.replace(QChar(u'\0'), QStringLiteral("\\x00"));
    return QStringLiteral("Ligne %1, colonne %2 : « %3 » n'est pas un nombre. Rien n'a été collé.")
        .arg(refusal.line)
        .arg(refusal.column)
        .arg(value);
}

QString copied_rows_text(const RowList& rows, Figures figures) {
    const auto number = [figures](const JsonValue& row, std::string_view member) {
        std::string text = edit_text(row, member);
        // A number held as text goes out as typed; a double's point becomes the comma.
        const JsonValue* value = row.find(member);
        if (figures == Figures::French && value != nullptr &&
            value->kind() == JsonValue::Kind::Double) {
            std::replace(text.begin(), text.end(), '.', ',');
        }
        return text;
    };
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
                cell(edit_text(row, kUnite)) + QLatin1Char('\t') + cell(number(row, kQuantite)) +
                QLatin1Char('\t') + cell(number(row, kPrixUnit)) + QLatin1Char('\n');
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
