#include "library/article_key.h"

#include "json/utf8.h"

#include <QChar>
#include <QList>
#include <QString>

#include <algorithm>
#include <array>

namespace bordereau::library {

namespace {

bool is_mark(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

bool is_word_char(char32_t c) {
    return QChar::isLetterOrNumber(c);
}

void append_code_point(std::u32string& out, char32_t c) {
    // Compatibility decomposition spells out "ﬁ" or "²" but keeps œ, æ and ß whole; a buyer's
    // "OEUVRE" must still meet a contractor's "Œuvre".
    switch (c) {
    case U'œ':
        out += U"oe";
        return;
    case U'æ':
        out += U"ae";
        return;
    case U'ß':
        out += U"ss";
        return;
    default:
        out += c;
    }
}

// The folded code points of `text`: decomposed, marks dropped, lower case, ligatures spelled.
std::u32string folded(std::string_view text) {
    const QList<uint> code_points =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
            .normalized(QString::NormalizationForm_KD)
            .toUcs4();
    std::u32string out;
    out.reserve(static_cast<std::size_t>(code_points.size()));
    for (const uint c : code_points) {
        if (!is_mark(c))
            append_code_point(out, QChar::toLower(static_cast<char32_t>(c)));
    }
    return out;
}

std::string utf8(const std::u32string& text) {
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

// Words of the folded text; `prefixed` tells, for each, whether a * follows it directly.
std::vector<std::string> folded_words(std::string_view text, std::vector<bool>& prefixed) {
    const std::u32string letters = folded(text);
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < letters.size()) {
        if (!is_word_char(letters[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < letters.size() && is_word_char(letters[i]))
            ++i;
        words.push_back(utf8(letters.substr(start, i - start)));
        prefixed.push_back(i < letters.size() && letters[i] == U'*');
    }
    return words;
}

// Words that say nothing of the work itself: two designations sharing only these do not
// resemble each other.
constexpr std::array<std::string_view, 26> kStopWords = {
    "a",  "au", "aux", "avec", "compris", "d",    "dans", "de", "des",  "du",  "en", "et",  "l",
    "la", "le", "les", "ou",   "par",     "pour", "sans", "se", "sous", "sur", "un", "une", "y",
};

bool is_stop_word(std::string_view word) {
    return std::binary_search(kStopWords.begin(), kStopWords.end(), word);
}

} // namespace

std::string article_key(std::string_view text) {
    const std::u32string letters = folded(text);
    std::u32string key;
    key.reserve(letters.size());
    bool blank = false;
    for (const char32_t c : letters) {
        if (QChar::isSpace(c)) {
            blank = !key.empty();
            continue;
        }
        if (blank)
            key += U' ';
        blank = false;
        key += c;
    }
    const auto trimmed = [](char32_t c) { return QChar::isPunct(c) || QChar::isSpace(c); };
    const auto first = std::find_if_not(key.begin(), key.end(), trimmed);
    const auto last = std::find_if_not(key.rbegin(), key.rend(), trimmed).base();
    return first < last ? utf8(std::u32string(first, last)) : std::string();
}

std::vector<SearchWord> search_words(std::string_view text) {
    std::vector<bool> prefixed;
    const std::vector<std::string> words = folded_words(text, prefixed);
    std::vector<SearchWord> read;
    for (std::size_t i = 0; i < words.size(); ++i)
        read.push_back({words[i], prefixed[i]});
    return read;
}

std::vector<std::string> significant_words(std::string_view text) {
    return significant_key_words(article_key(text));
}

std::vector<std::string> significant_key_words(std::string_view key) {
    std::vector<std::string> words = key_words(key);
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    std::erase_if(words, [](const std::string& word) { return is_stop_word(word); });
    return words;
}

std::vector<std::string> key_words(std::string_view key) {
    std::vector<std::string> words;
    std::size_t at = 0;
    std::size_t start = std::string_view::npos;
    while (at <= key.size()) {
        char32_t c = 0;
        const std::size_t length = at < key.size() ? detail::decode_utf8(key, at, c) : 0;
        const bool letter = length > 0 && is_word_char(c);
        if (letter && start == std::string_view::npos)
            start = at;
        if (!letter && start != std::string_view::npos) {
            words.emplace_back(key.substr(start, at - start));
            start = std::string_view::npos;
        }
        at += std::max<std::size_t>(length, 1);
    }
    return words;
}

} // namespace bordereau::library
