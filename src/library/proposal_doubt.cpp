#include "library/proposal_doubt.h"

#include "library/article_key.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace bordereau::library {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// An ASCII letter, or a byte of a letter outside ASCII: a digit glued to one belongs to a
// word ("m3", "U1000", "R2V"), not to a measure.
bool is_letter_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           static_cast<unsigned char>(c) >= 0x80;
}

// A decimal number as digits without leading or trailing zeros: "2,40" and "2.4" give "2.4",
// "020" and "20,0" give "20".
std::string plain_number(std::string_view digits) {
    std::string number(digits);
    std::replace(number.begin(), number.end(), ',', '.');
    const std::size_t point = number.find('.');
    if (point != std::string::npos) {
        number.erase(number.find_last_not_of('0') + 1);
        if (number.back() == '.')
            number.pop_back();
    }
    const std::size_t first = number.find_first_not_of('0');
    if (first == std::string::npos)
        return "0";
    number.erase(0, number[first] == '.' ? first - 1 : first);
    return number;
}

// Where the blanks after `at` end.
std::size_t past_blanks(std::string_view text, std::size_t at) {
    while (at < text.size() && text[at] == ' ')
        ++at;
    return at;
}

// The measures of a designation: its numbers ("2,40"), a dimension as one ("4x16",
// "20 x 20 x 50", "60×60").
std::set<std::string> measures(std::string_view text) {
    std::set<std::string> found;
    std::size_t at = 0;
    while (at < text.size()) {
        if (!is_digit(text[at]) ||
            (at > 0 && (is_letter_byte(text[at - 1]) || is_digit(text[at - 1])))) {
            ++at;
            continue;
        }
        std::string measure;
        while (true) {
            std::size_t end = at;
            while (end < text.size() && is_digit(text[end]))
                ++end;
            if (end + 1 < text.size() && (text[end] == ',' || text[end] == '.') &&
                is_digit(text[end + 1])) {
                ++end;
                while (end < text.size() && is_digit(text[end]))
                    ++end;
            }
            measure += plain_number(text.substr(at, end - at));
            at = end;
            // A dimension's sign: x, X, * or × (U+00D7), blanks around it allowed.
            std::size_t next = past_blanks(text, at);
            std::size_t sign = 0;
            if (next < text.size() && (text[next] == 'x' || text[next] == 'X' || text[next] == '*'))
                sign = 1;
            else if (text.substr(next, 2) == "\xC3\x97")
                sign = 2;
            const std::size_t after = sign == 0 ? next : past_blanks(text, next + sign);
            if (sign == 0 || after >= text.size() || !is_digit(text[after]))
                break;
            measure += 'x';
            at = after;
        }
        found.insert(measure);
    }
    return found;
}

// Words that say the contrary of each other's group, as article keys in their usual forms.
struct Opposites {
    std::array<std::string_view, 4> one;
    std::array<std::string_view, 4> other;
};

constexpr std::array<Opposites, 7> kOpposites = {{
    {{"creux", "creuse", "creuses", ""}, {"plein", "pleine", "pleins", "pleines"}},
    {{"interieur", "interieure", "interieurs", "interieures"},
     {"exterieur", "exterieure", "exterieurs", "exterieures"}},
    {{"simple", "simples", "", ""}, {"double", "doubles", "", ""}},
    {{"horizontal", "horizontale", "horizontales", "horizontaux"},
     {"vertical", "verticale", "verticales", "verticaux"}},
    {{"chaud", "chaude", "chauds", "chaudes"}, {"froid", "froide", "froids", "froides"}},
    {{"neuf", "neuve", "neufs", "neuves"}, {"existant", "existante", "existants", "existantes"}},
    {{"superieur", "superieure", "superieurs", "superieures"},
     {"inferieur", "inferieure", "inferieurs", "inferieures"}},
}};

bool holds_any(const std::vector<std::string>& words,
               const std::array<std::string_view, 4>& forms) {
    return std::any_of(forms.begin(), forms.end(), [&](std::string_view form) {
        return !form.empty() && std::binary_search(words.begin(), words.end(), form);
    });
}

// Whether one designation holds a word of a group and the other only words of its opposite.
bool opposed(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    return std::any_of(kOpposites.begin(), kOpposites.end(), [&](const Opposites& pair) {
        const bool a_one = holds_any(a, pair.one);
        const bool a_other = holds_any(a, pair.other);
        const bool b_one = holds_any(b, pair.one);
        const bool b_other = holds_any(b, pair.other);
        return (a_one && !a_other && b_other && !b_one) || (a_other && !a_one && b_one && !b_other);
    });
}

} // namespace

Doubt designation_doubt(std::string_view line, std::string_view article, double score) {
    if (score < kSureScore)
        return Doubt::LowScore;
    if (measures(line) != measures(article))
        return Doubt::Numbers;
    if (opposed(significant_words(line), significant_words(article)))
        return Doubt::Opposed;
    return Doubt::None;
}

long score_percent(double score) {
    return std::lround(score * 100.0);
}

std::string_view doubt_text(Doubt doubt) {
    switch (doubt) {
    case Doubt::None:
        return {};
    case Doubt::LowScore:
        return "ressemblance faible";
    case Doubt::Numbers:
        return "nombres ou dimensions différents";
    case Doubt::Opposed:
        return "termes contraires";
    case Doubt::Close:
        return "autre article aussi proche";
    }
    return {};
}

} // namespace bordereau::library
