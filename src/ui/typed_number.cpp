#include "ui/typed_number.h"

#include "ui/shown_text.h"

#include <charconv>
#include <string>
#include <string_view>

namespace bordereau {

namespace {

bool is_group_space(QChar c) {
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
}

// A currency word or sign after the amount (MAD, €, F CFA): letters and currency signs, words
// apart by blanks. A per cent sign or anything else after the digits is no currency.
bool is_currency_word(const QString& tail) {
    for (const QChar c : tail) {
        if (!c.isLetter() && c.category() != QChar::Symbol_Currency && !is_group_space(c))
            return false;
    }
    return true;
}

// Whether the digits before the decimal mark are grouped as people write thousands: one to
// three digits, then groups of exactly three, each group mark alone between two digits.
// `1,2,3` or `12 3` is no grouped number, and reading it as 123 would change the amount.
bool well_grouped(const QString& whole, QChar group) {
    qsizetype digits = 0;
    bool grouped = false;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const QChar c = whole.at(i);
        if (c == group || is_group_space(c)) {
            if (digits == 0 || digits > 3 || (grouped && digits != 3))
                return false;
            grouped = true;
            digits = 0;
        } else if (c.isDigit()) {
            ++digits;
        } else if (i > 0 || (c != QLatin1Char('-') && c != QLatin1Char('+'))) {
            return false;
        }
    }
    return !grouped || digits == 3;
}

} // namespace

std::optional<double> typed_number(const QString& cell) {
    QString text = cell.trimmed();
    qsizetype last_digit = text.size() - 1;
    while (last_digit >= 0 && !text.at(last_digit).isDigit())
        --last_digit;
    if (last_digit < 0 || !is_currency_word(text.mid(last_digit + 1)))
        return std::nullopt;
    text.truncate(last_digit + 1);
    for (const QChar c : text) {
        if (c.unicode() > 0x7f && !is_group_space(c))
            return std::nullopt;
    }

    const qsizetype last_comma = text.lastIndexOf(QLatin1Char(','));
    const qsizetype last_point = text.lastIndexOf(QLatin1Char('.'));
    const bool has_comma = last_comma >= 0;
    const bool has_point = last_point >= 0;
    QChar decimal = QLatin1Char('.');
    QChar group = QLatin1Char(',');
    if (has_comma && (!has_point || last_comma > last_point)) {
        // With a point before it, the comma ends the number (1.234,50); alone, one comma is the
        // French decimal comma and several are English groups.
        const bool several = text.indexOf(QLatin1Char(',')) != last_comma;
        if (has_point || !several) {
            decimal = QLatin1Char(',');
            group = QLatin1Char('.');
        }
    }
    const qsizetype decimal_at = text.indexOf(decimal);
    if (decimal_at >= 0 && text.indexOf(decimal, decimal_at + 1) >= 0)
        return std::nullopt;
    const QString whole = decimal_at < 0 ? text : text.left(decimal_at);
    const QString fraction = decimal_at < 0 ? QString() : text.mid(decimal_at + 1);
    if (!well_grouped(whole, group))
        return std::nullopt;
    for (const QChar c : fraction) {
        if (!c.isDigit())
            return std::nullopt;
    }

    std::string number;
    number.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : whole) {
        if (c != group && !is_group_space(c) && c != QLatin1Char('+'))
            number += static_cast<char>(c.unicode());
    }
    if (decimal_at >= 0)
        number += '.';
    for (const QChar c : fraction)
        number += static_cast<char>(c.unicode());
    double value = 0.0;
    const char* first = number.data();
    const char* last = number.data() + number.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

QString number_refusal(const QString& text) {
    // The message box would end the text at a NUL and show a value that looks like a number.
    QString value = shown_text(text);
    value.replace(QChar(u'\0'), QStringLiteral("\\x00"));
    return QStringLiteral("« %1 » n'est pas un nombre : écrivez par exemple 12,50 ou 12.50.")
        .arg(value);
}

} // namespace bordereau
