#include "model/amount_words.h"

#include "model/number.h"
#include "json/errors.h"
#include "json/utf8.h"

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
// format_amount's whole part is spelled only up to 999,999,999,999,999: the count of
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
    // The words are read off the shown figure itself, so that they can never say another
    // rounding than the one printed next to them.
    const std::string shown = format_amount(amount);
    if (!std::isfinite(amount))
        throw NumberError("Le montant « " + shown +
                          " » n'est pas un nombre fini : il ne peut pas être écrit en toutes "
                          "lettres.");
    std::string_view figure = shown;
    const bool negative = figure.front() == '-';
    if (negative)
        figure.remove_prefix(1);
    std::uint64_t whole = 0;
    std::size_t whole_digits = 0;
    std::size_t i = 0;
    for (; figure[i] != '.'; ++i) {
        if (figure[i] == ',')
            continue;
        if (++whole_digits > kWholeDigitsMax)
            throw NumberError("Le montant est trop grand pour être écrit en toutes lettres : au "
                              "plus 999,999,999,999,999.99 en valeur absolue.");
        whole = whole * 10 + static_cast<std::uint64_t>(figure[i] - '0');
    }
    const auto cents = static_cast<unsigned>((figure[i + 1] - '0') * 10 + (figure[i + 2] - '0'));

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

} // namespace bordereau
