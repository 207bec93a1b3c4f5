#pragma once

#include "library/article_key.h"
#include "library/sql_connection.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bordereau::library {

/// `values` as a PostgreSQL array value ({"a","b \"c\""}), each element quoted, for a text[]
/// or, once cast, any other array.
QString literal_array(const std::vector<QString>& values);
/// Likewise, an absent value written NULL.
QString literal_array(const std::vector<std::optional<QString>>& values);

/// The words of `words` as a PostgreSQL text[] value ({"beton","arme"}).
QString text_array(const std::vector<std::string>& words);

/// The tsquery matching every one of `words`, a prefix followed by :* ('beton' &
/// 'fondation':*), read by a cast with no parser between: the words are already as the index
/// holds them. Empty for no word.
QString words_tsquery(const std::vector<SearchWord>& words);

/// What a write transaction changes of the word counts a server's ranking weighs words by:
/// the articles holding each word ("mot"), all articles and all their words ("totaux"),
/// written together just before the transaction commits.
class WordCountChanges {
public:
    /// An article of key words `words` (key_words) is added or removed.
    void added(const std::vector<std::string>& words) { count(words, 1); }
    void removed(const std::vector<std::string>& words) { count(words, -1); }

    /// Writes the changes and forgets them. Rows are locked in the words' order, the same for
    /// every writer, so that two writers wait for each other rather than deadlock.
    void write(SqlConnection& sql);

private:
    void count(const std::vector<std::string>& words, int sign);

    std::map<std::string, qlonglong> holding_;
    qlonglong articles_ = 0;
    qlonglong words_ = 0;
};

} // namespace bordereau::library
