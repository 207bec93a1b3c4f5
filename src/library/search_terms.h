#pragma once

#include "library/article_key.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau::library {

/// The most words a search looks for. Each word narrows what is found, and each costs the
/// reading of its list in the index: without a bound, a pasted text of thousands of words
/// kept the search running for minutes.
inline constexpr std::size_t kMostSearchWords = 8;

/// The most characters of a search word looked for; a longer word is looked for as a
/// prefix of its first ones, which every article holding it still matches.
inline constexpr std::size_t kLongestSearchWord = 40;

/// The most bytes of a search text read, far more than kMostSearchWords words of
/// kLongestSearchWord characters take; the text is cut at a blank before it.
inline constexpr std::size_t kLongestSearchText = 4096;

/// The words a search of the user's `text` looks for: search_words of its first
/// kLongestSearchText bytes, each once, a prefix dropped when another word looked for starts
/// with it (every article matching that word matches the prefix), long words cut to
/// kLongestSearchWord characters as prefixes, at most kMostSearchWords words, in order.
std::vector<SearchWord> bounded_search_words(std::string_view text);

/// The full-text query matching every one of `words`, each quoted as a plain term so that
/// quotes, *, NEAR, -, : and parentheses are only text, a prefix followed by * ("fondation*"
/// finds "fondations"). Empty for no word.
std::string search_words_query(const std::vector<SearchWord>& words);

} // namespace bordereau::library
