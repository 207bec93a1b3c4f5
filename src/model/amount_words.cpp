#include "model/amount_words.h"

#include "model/number.h"
#include "model/printed_number.h"
#include "json/errors.h"
#include "json/utf8.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace bordereau {

namespace {

constexpr std::array<std::string_view, 20> kUnits = {
    "zéro",     "un",     "deux",  "trois",    "quatre",   "cinq",    "six",
    "sept",     "huit",   "neuf",  "dix",      "onze",     "douze",   "treize",
    "quatorze", "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf"};

// Seventy and ninety count on from sixty and eighty (soixante-douze, quatre-vingt-dix-sept).
constexpr std::array<std::string_view, 10> kTens = {
    "",          "dix",      "vingt",    "trente",       "quarante",
    "cinquante", "soixante", "soixante", "quatre-vingt", "quatre-vingt"};

constexpr std::uint64_t kMillion = 1'000'000;
constexpr std::uint64_t kMilliard = 1'000'000'000;
// A figure's whole part is spelled only up to 999,999,999,999,999: the count of
// milliards then stays below a million.
constexpr std::size_t kWholeDigitsMax = 15;

// `last` says that nothing but "millions", "milliards" or the currency follows: only then
// does a multiplied "vingt" or "cent" take its s (quatre-vingts, but quatre-vingt mille).
std::string below_hundred(unsigned n, bool last) {
    if (n < kUnits.size())
        return std::string(kUnits[n]);
    const unsigned tens = n / 10;
    const unsigned rest = tens == 7 || tens == 9 ? n - (tens - 1) * 10 : n % 10;
    std::string out(kTens[tens]);
    if (rest == 0)
        return tens == 8 && last ? out + "s" : out;
    // "et" joins only 21 to 61 and 71; eighty-one is quatre-vingt-un.
    if ((rest == 1 && tens != 8) || n == 71)
        return out + " et " + std::string(kUnits[rest]);
    return out + "-" + std::string(kUnits[rest]);
}

std::string below_thousand(unsigned n, bool last) {
    const unsigned hundreds = n / 100;
    const unsigned rest = n % 100;
    if (hundreds == 0)
        return below_hundred(rest, last);
    std::string out = hundreds > 1 ? std::string(kUnits[hundreds]) + " cent" : "cent";
    if (rest == 0)
        return hundreds > 1 && last ? out + "s" : out;
    return out + " " + below_hundred(rest, last);
}

// Never "un mille": a thousand is plain "mille", and mille itself never varies.
std::string below_million(unsigned n, bool last) {
    const unsigned thousands = n / 1000;
    const unsigned rest = n % 1000;
    if (thousands == 0)
        return below_thousand(rest, last);
    std::string out = thousands > 1 ? below_thousand(thousands, false) + " mille" : "mille";
    if (rest == 0)
        return out;
    return out + " " + below_thousand(rest, last);
}

std::string whole_in_words(std::uint64_t n) {
    if (n == 0)
        return std::string(kUnits[0]);
    const auto milliards = static_cast<unsigned>(n / kMilliard);
    const auto millions = static_cast<unsigned>(n / kMillion % 1000);
    const auto rest = static_cast<unsigned>(n % kMillion);
    std::string out;
    const auto append = [&out](const std::string& part) {
        if (!out.empty())
            out += ' ';
        out += part;
    };
    if (milliards > 0)
        append(milliards == 1 ? "un milliard" : below_million(milliards, true) + " milliards");
    if (millions > 0)
        append(millions == 1 ? "un million" : below_thousand(millions, true) + " millions");
    if (rest > 0)
        append(below_million(rest, true));
    return out;
}

// The first characters of a long text, cut between two characters, for a message.
std::string_view cut_for_message(std::string_view text) {
    constexpr std::size_t kShown = 40;
    std::size_t end = std::min(kShown, text.size());
    // Not inside a UTF-8 sequence: continuation bytes are 10xxxxxx.
    while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// A text that number reading takes as a finite number (no inf or nan), as a plain decimal of
// the same exact value: underscores dropped, the exponent applied by moving the point.
std::string plain_decimal(std::string_view text) {
    std::string sign;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        if (text.front() == '-')
            sign = "-";
        text.remove_prefix(1);
    }
    std::string digits;
    std::size_t whole_digits = 0;
    bool seen_point = false;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.') {
            seen_point = true;
        } else if (text[i] != '_') {
            digits += text[i];
            if (!seen_point)
                ++whole_digits;
        }
    }
    // Leading zeros say nothing; without them, a long run of zeros before or after the
    // digits only makes the amount too large or rounds it to nothing, so both are capped.
    constexpr long long kExponentMax = 1000;
    constexpr long long kZerosMax = 20;
    long long exponent = 0;
    if (i < text.size()) {
        std::string_view spelled = text.substr(i + 1);
        const bool negative = spelled.front() == '-';
        if (spelled.front() == '-' || spelled.front() == '+')
            spelled.remove_prefix(1);
        for (char c : spelled)
            if (c != '_')
                exponent = std::min(exponent * 10 + (c - '0'), kExponentMax);
        if (negative)
            exponent = -exponent;
    }
    const std::size_t leading = std::min(digits.find_first_not_of('0'), digits.size());
    digits.erase(0, leading);
    if (digits.empty())
        return sign + "0";
    // The point stands after `point` digits, which may lie outside the digits.
    const long long point =
        static_cast<long long>(whole_digits) - static_cast<long long>(leading) + exponent;
    const auto count = static_cast<long long>(digits.size());
    std::string out = sign;
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(std::min(-point, kZerosMax)), '0');
        out += digits;
    } else if (point >= count) {
        out += digits;
        out.append(static_cast<std::size_t>(std::min(point - count, kZerosMax)), '0');
    } else {
        out.append(digits, 0, static_cast<std::size_t>(point));
        out += '.';
        out.append(digits, static_cast<std::size_t>(point));
    }
    return out;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool is_any_of(std::string_view text, std::initializer_list<std::string_view> lower_words) {
    for (std::string_view word : lower_words)
        if (detail::equals_ignoring_case(text, word))
            return true;
    return false;
}

struct CurrencyNames {
    std::string singular;
    std::string plural;
};

CurrencyNames currency_names(std::string_view currency) {
    const std::string_view text = trimmed(currency);
    if (is_any_of(text, {"mad", "dh", "dhs", "dirham", "dirhams"}))
        return {"dirham", "dirhams"};
    if (is_any_of(text, {"eur", "€", "euro", "euros"}))
        return {"euro", "euros"};
    return {std::string(text), std::string(text)};
}

// Elision before a written vowel; a typed code such as USD is read letter by letter, and
// its first letter's name (u) begins with a vowel too.
bool begins_with_vowel(std::string_view word) {
    if (word.starts_with("é") || word.starts_with("É"))
        return true;
    return !word.empty() &&
           std::string_view("aeiouAEIOU").find(word.front()) != std::string_view::npos;
}

} // namespace

std::string amount_in_words(double amount, std::string_view currency) {
    if (!std::isfinite(amount))
        throw NumberError("Le montant « " + non_finite_text(amount) +
                          " » n'est pas un nombre fini : il ne peut pas être écrit en toutes "
                          "lettres.");
    // The words are read off the printed figure itself, so that they can never say another
    // rounding than the one printed next to them.
    return decimal_amount_in_words(printed_decimal(amount, 2), currency);
}

std::string decimal_amount_in_words(std::string_view decimal, std::string_view currency) {
    const std::string shown = rounded_decimal(decimal, 2);
    std::string_view figure = shown;
    const bool negative = figure.front() == '-';
    if (negative)
        figure.remove_prefix(1);
    const std::size_t point = figure.find('.');
    if (point > kWholeDigitsMax)
        throw NumberError("Le montant est trop grand pour être écrit en toutes lettres : au "
                          "plus 999,999,999,999,999.99 en valeur absolue.");
    std::uint64_t whole = 0;
    for (std::size_t i = 0; i < point; ++i)
        whole = whole * 10 + static_cast<std::uint64_t>(figure[i] - '0');
    const auto cents =
        static_cast<unsigned>((figure[point + 1] - '0') * 10 + (figure[point + 2] - '0'));

    // A figure shown as -0.00 is still nothing at all.
    std::string out = negative && (whole > 0 || cents > 0) ? "moins " : "";
    out += whole_in_words(whole);
    const CurrencyNames names = currency_names(currency);
    if (!names.plural.empty()) {
        if (whole >= kMillion && whole % kMillion == 0)
            out += begins_with_vowel(names.plural) ? " d'" : " de ";
        else
            out += ' ';
        out += whole < 2 ? names.singular : names.plural;
    }
    if (cents > 0)
        out += " et " + below_hundred(cents, true) + (cents == 1 ? " centime" : " centimes");
    return out;
}

std::string typed_amount_in_words(std::string_view text, std::string_view currency) {
    const std::string_view typed = detail::trim_unicode_space(text);
    if (typed.size() > kTypedAmountMax)
        throw NumberError("Le montant « " + std::string(cut_for_message(typed)) +
                          "… » est trop long : au plus " + std::to_string(kTypedAmountMax) +
                          " caractères.");
    // Refuses what number reading refuses, with its message. The words inf and nan read, but
    // are no amount to spell; digits beyond the range of doubles (1e400) are spelled or found
    // too large from their own text.
    const double value = read_number(typed);
    if (typed.find_first_of("0123456789") == std::string_view::npos)
        return amount_in_words(value, currency);
    return decimal_amount_in_words(plain_decimal(typed), currency);
}

} // namespace bordereau
