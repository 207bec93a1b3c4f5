#include "import/import_text.h"

#include "json/utf8.h"

#include <QString>

#include <charconv>

namespace bordereau {

namespace {

bool is_group_space(QChar c) {
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
}

// A currency word or sign after the amount: letters and currency signs, words apart by blanks.
bool is_currency_word(QStringView tail) {
    for (const QChar c : tail) {
        if (!c.isLetter() && c.category() != QChar::Symbol_Currency && !is_group_space(c))
            return false;
    }
    return true;
}

// The digits before the decimal mark grouped as people write thousands: one to three digits,
// then groups of exactly three. Reading 1,2,3 as 123 would change the amount.
bool well_grouped(QStringView whole, QChar group) {
    qsizetype digits = 0;
    bool grouped = false;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const QChar c = whole.at(i);
        if (c == group || is_group_space(c)) {
            if (digits == 0 || digits > 3 || (grouped && digits != 3))
                return false;
            grouped = true;
            digits = 0;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++digits;
        } else if (i > 0 || (c != QLatin1Char('-') && c != QLatin1Char('+'))) {
            return false;
        }
    }
    return !grouped || digits == 3;
}

} // namespace

std::string_view trimmed(std::string_view text) {
    return detail::trim_unicode_space(text);
}

std::string folded_words(std::string_view text) {
    // Headings, labels and keywords open their cell; Qt's normalisation is quadratic on long
    // accented texts, so a 10 MB designation is only looked at by its start.
    constexpr std::size_t kLooked = 200;
    if (text.size() > kLooked) {
        std::size_t end = kLooked;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        text = text.substr(0, end);
    }
    const QString decomposed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                                   .normalized(QString::NormalizationForm_KD);
    std::string out;
    out.reserve(text.size());
    bool blank = true;
    const auto put = [&](char c) {
        if (c == ' ') {
            if (!blank)
                out += ' ';
            blank = true;
        } else {
            out += c;
            blank = false;
        }
    };
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        const char16_t code = c.toCaseFolded().unicode();
        if ((code >= u'a' && code <= u'z') || (code >= u'0' && code <= u'9'))
            put(static_cast<char>(code));
        else if (code == u'\u0153' || code == u'\u00e6') {
            put(code == u'\u0153' ? 'o' : 'a');
            put('e');
        } else if (code == u'\u00b0' || code == u'\u00ba')
            put('o');
        else
            put(' ');
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

bool thousands_or_decimals(std::string_view text) {
    text = trimmed(text);
    if (text.starts_with('-') || text.starts_with('+'))
        text.remove_prefix(1);
    const std::size_t mark = text.find_first_of(".,");
    if (mark == std::string_view::npos || mark == 0 || mark > 3 || text.size() != mark + 4)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i != mark && (text[i] < '0' || text[i] > '9'))
            return false;
    }
    return true;
}

std::optional<double> text_number(std::string_view text) {
    QString number_text =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
    qsizetype last_digit = number_text.size() - 1;
    while (last_digit >= 0 && !number_text.at(last_digit).isDigit())
        --last_digit;
    if (last_digit < 0 || !is_currency_word(QStringView(number_text).mid(last_digit + 1)))
        return std::nullopt;
    number_text.truncate(last_digit + 1);
    for (const QChar c : number_text) {
        if (c.unicode() > 0x7f && !is_group_space(c))
            return std::nullopt;
    }
    const qsizetype last_comma = number_text.lastIndexOf(QLatin1Char(','));
    const qsizetype last_point = number_text.lastIndexOf(QLatin1Char('.'));
    QChar decimal = QLatin1Char('.');
    QChar group = QLatin1Char(',');
    if (last_comma >= 0 && (last_point < 0 || last_comma > last_point)) {
        // After a point the comma ends the number (1.234,50); alone, one comma is the French
        // decimal comma and several are English groups.
        const bool several = number_text.indexOf(QLatin1Char(',')) != last_comma;
        if (last_point >= 0 || !several) {
            decimal = QLatin1Char(',');
            group = QLatin1Char('.');
        }
    }
    const qsizetype decimal_at = number_text.indexOf(decimal);
    if (decimal_at >= 0 && number_text.indexOf(decimal, decimal_at + 1) >= 0)
        return std::nullopt;
    const QStringView whole =
        QStringView(number_text).left(decimal_at < 0 ? number_text.size() : decimal_at);
    const QStringView fraction =
        decimal_at < 0 ? QStringView() : QStringView(number_text).mid(decimal_at + 1);
    if (!well_grouped(whole, group))
        return std::nullopt;
    std::string plain;
    for (const QChar c : whole) {
        if (c != group && !is_group_space(c) && c != QLatin1Char('+'))
            plain += static_cast<char>(c.unicode());
    }
    if (decimal_at >= 0)
        plain += '.';
    for (const QChar c : fraction) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        plain += static_cast<char>(c.unicode());
    }
    double value = 0.0;
    const char* end = plain.data() + plain.size();
    const auto [stop, error] = std::from_chars(plain.data(), end, value, std::chars_format::fixed);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace bordereau
