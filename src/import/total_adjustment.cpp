/*
 * Classifies line labels by the French words they contain, as discounts, other adjustments or
 * totals before or with tax, and reads a percentage out of a label. The word tests work on the
 * text returned by `folded_words`, while the rate is taken from the label as written.
 */
#include "import/total_adjustment.h"

#include "import/import_text.h"

#include <algorithm>
#include <charconv>
#include <regex>
#include <string>

namespace bordereau {

namespace {

// Whether the folded text holds `word` as whole words.
bool holds_words(std::string_view folded, std::string_view word) {
    // A hit inside a longer word does not end the search: in "yacht ht" the one at 3 is passed
    // over and the one at 6 accepted.
    for (std::size_t at = folded.find(word); at != std::string_view::npos;
         at = folded.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || folded[at - 1] == ' ') && (end == folded.size() || folded[end] == ' '))
            return true;
    }
    return false;
}

} // namespace

bool is_adjustment_label(std::string_view label) {
    const std::string folded = folded_words(label);
    return holds_words(folded, "prorata") || holds_words(folded, "frais de gestion") ||
           is_discount_label(label);
}

bool is_discount_label(std::string_view label) {
    const std::string folded = folded_words(label);
    return holds_words(folded, "remise") || holds_words(folded, "rabais");
}

std::optional<double> label_rate(std::string_view label) {
    static const std::regex percent("(\\d{1,3}(?:[.,]\\d+)?)\\s*%");
    // Bounds the text the regex scans; a rate beyond the first 200 bytes is not found.
    const std::string text(label.substr(0, 200));
    std::smatch found;
    if (!std::regex_search(text, found, percent))
        return std::nullopt;
    // A rate's comma is always its decimal mark: 1,234 % is not a thousand.
    std::string digits = found[1].str();
    // from_chars accepts only a point as decimal mark: "2,5 %" becomes 2.5 and the result 0.025.
    std::replace(digits.begin(), digits.end(), ',', '.');
    double number = 0.0;
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return number / 100.0;
}

bool is_total_before_tax(std::string_view label) {
    const std::string folded = folded_words(label);
    // A label that names both, such as "Total HT et TTC", counts as a total with tax only.
    return (folded.starts_with("total") || folded.starts_with("montant")) &&
           (holds_words(folded, "ht") || holds_words(folded, "h t") ||
            holds_words(folded, "hors taxe") || holds_words(folded, "hors taxes")) &&
           !is_total_with_tax(label);
}

bool is_total_with_tax(std::string_view label) {
    const std::string folded = folded_words(label);
    return holds_words(folded, "ttc") || holds_words(folded, "t t c") ||
           holds_words(folded, "toutes taxes comprises");
}

} // namespace bordereau
