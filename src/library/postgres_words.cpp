/*
 * Builds the text values bound to PostgreSQL statements, arrays and search queries, and keeps a
 * write's changes to the word counts. WordCountChanges gathers these in memory as articles come
 * and go. Its write must run in the same transaction, before the commit, so that the counts and
 * the articles change together.
 */
#include "library/postgres_words.h"

#include <algorithm>

namespace bordereau::library {

QString literal_array(const std::vector<std::optional<QString>>& values) {
    QString text = QStringLiteral("{");
    for (const std::optional<QString>& value : values) {
        // A size above 1 means an element already follows the opening brace.
        if (text.size() > 1)
            text += QLatin1Char(',');
        if (!value) {
            // Left bare for an absent value; in quotes it would be the text NULL.
            text += QStringLiteral("NULL");
            continue;
        }
        QString escaped = *value;
        // Backslashes go first: done second, this would double the ones just put before quotes,
        // and a"b would end its element early.
        escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        text += QLatin1Char('"') + escaped + QLatin1Char('"');
    }
    return text + QLatin1Char('}');
}

QString literal_array(const std::vector<QString>& values) {
    return literal_array(std::vector<std::optional<QString>>(values.begin(), values.end()));
}

QString text_array(const std::vector<std::string>& words) {
    std::vector<QString> values;
    values.reserve(words.size());
    for (const std::string& word : words)
        values.push_back(QString::fromStdString(word));
    return literal_array(values);
}

QString words_tsquery(const std::vector<SearchWord>& words) {
    QString query;
    for (const SearchWord& word : words) {
        if (!query.isEmpty())
            query += QStringLiteral(" & ");
        query += QLatin1Char('\'') + QString::fromStdString(word.word) + QLatin1Char('\'');
        if (word.prefix)
            query += QStringLiteral(":*");
    }
    return query;
}

void WordCountChanges::count(const std::vector<std::string>& words, int sign) {
    // When beton, arme, beton is added, beton and arme each gain 1 article, articles_ gains 1 and
    // words_ gains 3, repeats included.
    std::vector<std::string> distinct = words;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (const std::string& word : distinct)
        holding_[word] += sign;
    articles_ += sign;
    words_ += sign * static_cast<qlonglong>(words.size());
}

void WordCountChanges::write(SqlConnection& sql) {
    // An article removed and another added with the same word cancel out, which spares that word's
    // row a lock and a write.
    std::erase_if(holding_, [](const auto& change) { return change.second == 0; });
    if (!holding_.empty()) {
        std::vector<std::string> words;
        QStringList changes;
        for (const auto& [word, change] : holding_) {
            words.push_back(word);
            changes.push_back(QString::number(change));
        }
        // One statement for every word, its rows taken in the order of the arrays.
        sql.run(QStringLiteral("INSERT INTO mot (mot, articles) SELECT m, n FROM "
                               "unnest(CAST(? AS text[]), CAST(? AS bigint[])) AS c(m, n) "
                               "ORDER BY m ON CONFLICT (mot) DO UPDATE SET articles = "
                               "mot.articles + excluded.articles"),
                {text_array(words),
                 QLatin1Char('{') + changes.join(QLatin1Char(',')) + QLatin1Char('}')});
    }
    if (articles_ != 0 || words_ != 0)
        sql.run(QStringLiteral("UPDATE totaux SET articles = articles + ?, mots = mots + ?"),
                {articles_, words_});
    // Emptied so that a later write does not count these changes twice.
    holding_.clear();
    articles_ = 0;
    words_ = 0;
}

} // namespace bordereau::library
