#include "library/search_terms.h"

#include <QList>
#include <QString>

#include <algorithm>

namespace bordereau::library {

namespace {

// The first kLongestSearchText bytes of `text`, cut before the last blank among them so that
// no word is cut halfway, nor a character.
std::string_view readable_part(std::string_view text) {
    if (text.size() <= kLongestSearchText)
        return text;
    const std::string_view head = text.substr(0, kLongestSearchText);
    const std::size_t blank = head.find_last_of(" \t\r\n");
    if (blank != std::string_view::npos)
        return head.substr(0, blank);
    std::size_t cut = kLongestSearchText;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

// `word` cut to kLongestSearchWord characters, made a prefix when cut.
SearchWord shortened(SearchWord word) {
    const QString letters = QString::fromStdString(word.word);
    const QList<uint> code_points = letters.toUcs4();
    if (static_cast<std::size_t>(code_points.size()) <= kLongestSearchWord)
        return word;
    const auto kept = static_cast<qsizetype>(kLongestSearchWord);
    word.word = QString::fromUcs4(reinterpret_cast<const char32_t*>(code_points.constData()), kept)
                    .toStdString();
    word.prefix = true;
    return word;
}

// Whether every article holding `word` also matches `other`: the same word, or `other` a
// prefix that `word` starts with.
bool implies(const SearchWord& word, const SearchWord& other) {
    if (word.word == other.word)
        return word.prefix == other.prefix || !word.prefix;
    return other.prefix && word.word.starts_with(other.word);
}

} // namespace

std::vector<SearchWord> bounded_search_words(std::string_view text) {
    std::vector<SearchWord> kept;
    for (const SearchWord& read : search_words(readable_part(text))) {
        const SearchWord word = shortened(read);
        if (std::any_of(kept.begin(), kept.end(),
                        [&word](const SearchWord& held) { return implies(held, word); }))
            continue;
        // A prefix held before says less than this word: the word takes its place.
        const auto weaker = std::find_if(kept.begin(), kept.end(), [&word](const SearchWord& held) {
            return implies(word, held);
        });
        if (weaker != kept.end()) {
            *weaker = word;
            kept.erase(
                std::remove_if(std::next(weaker), kept.end(),
                               [&word](const SearchWord& held) { return implies(word, held); }),
                kept.end());
            continue;
        }
        if (kept.size() == kMostSearchWords)
            break;
        kept.push_back(word);
    }
    return kept;
}

std::string search_words_query(const std::vector<SearchWord>& words) {
    std::string query;
    for (const SearchWord& word : words) {
        // A word holds letters and digits only, so the quotes around it need no escape.
        query += (query.empty() ? "\"" : " \"") + word.word + '"';
        if (word.prefix)
            query += '*';
    }
    return query;
}

} // namespace bordereau::library
