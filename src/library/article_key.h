#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bordereau::library {

/// The text under which near-identical designations or units collapse into one article: lower
/// case, accents and other combining marks removed (so "m²" and "M2" meet), ligatures spelled
/// out (œ, æ), every run of blanks made one blank, punctuation and blanks trimmed at both ends.
std::string article_key(std::string_view text);

/// The distinct words of `text` as the full-text index splits it, each as its key ("Béton
/// armé, 25 MPa" gives 25, arme, beton, mpa), sorted, without the French words that say
/// nothing of the work ("de", "la", "pour", "y", "compris"…).
std::vector<std::string> significant_words(std::string_view text);

/// significant_words of a text whose article_key is `key`, read from the key alone: the key
/// is already folded, so this costs a split and no normalisation.
std::vector<std::string> significant_key_words(std::string_view key);

/// Every word of the key `key` as the full-text index splits it, in order, repeats and the
/// words that say nothing included: what the index counts of an article.
std::vector<std::string> key_words(std::string_view key);

/// A word of the user's search text, as its key, and whether a * ending it asks for a prefix.
struct SearchWord {
    std::string word;
    bool prefix = false;
};

/// The words of the user's search text, in order.
std::vector<SearchWord> search_words(std::string_view text);

} // namespace bordereau::library
