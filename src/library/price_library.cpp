#include "library/price_library.h"

#include "library/article_key.h"
#include "library/article_scores.h"
#include "library/library_error.h"
#include "library/library_file.h"
#include "library/observation_lines.h"
#include "library/postgres_errors.h"
#include "library/postgres_schema.h"
#include "library/postgres_words.h"
#include "library/price_limit.h"
#include "library/resource_lines.h"
#include "library/search_terms.h"
#include "library/sql_connection.h"
#include "library/sqlite_errors.h"
#include "model/number.h"
#include "model/outline.h"
#include "model/price_number.h"
#include "model/price_row.h"
#include "json/errors.h"
#include "json/json_reader.h"
#include "json/system_text.h"

#include <QDate>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <system_error>
#include <tuple>
#include <unordered_map>

namespace bordereau::library {

namespace {

// Ranking costs about 2 µs an article: past this many matches, a search lists the newest
// articles first instead, which every match fits as well.
constexpr qlonglong kMostRanked = 2000;

// How long a write waits for another program's: a large import takes a few seconds.
constexpr int kBusyMilliseconds = 30000;

// Version 1's tables. A new library is made from them and then every migration, so that the
// migrations are the one road to the current version, and every one runs in each test.
const QStringList kSchema = {
    QStringLiteral("CREATE TABLE article (id INTEGER PRIMARY KEY, designation TEXT NOT NULL, "
                   "unite TEXT NOT NULL, cle TEXT NOT NULL, unite_cle TEXT NOT NULL, "
                   "UNIQUE (cle, unite_cle))"),
    // The index holds the keys, not the designations: they are already folded as the
    // queries are, ligatures included, which the tokenizer alone would not do. Queries are
    // single words, so positions are not kept (detail=none): lists read twice as fast.
    QStringLiteral("CREATE VIRTUAL TABLE article_texte USING fts5(cle, content='article', "
                   "content_rowid='id', detail=none, "
                   "tokenize='unicode61 remove_diacritics 2')"),
    QStringLiteral("CREATE TRIGGER article_ajout AFTER INSERT ON article BEGIN INSERT INTO "
                   "article_texte(rowid, cle) VALUES (new.id, new.cle); END"),
    QStringLiteral("CREATE TRIGGER article_retrait AFTER DELETE ON article BEGIN INSERT INTO "
                   "article_texte(article_texte, rowid, cle) VALUES ('delete', old.id, "
                   "old.cle); END"),
    QStringLiteral("CREATE TABLE source (id INTEGER PRIMARY KEY, cle TEXT NOT NULL UNIQUE, "
                   "projet TEXT NOT NULL, client TEXT NOT NULL, date TEXT NOT NULL, "
                   "jour TEXT NOT NULL, fichier TEXT NOT NULL)"),
    QStringLiteral("CREATE TABLE observation (id INTEGER PRIMARY KEY, article INTEGER NOT NULL "
                   "REFERENCES article(id), source INTEGER NOT NULL REFERENCES source(id), "
                   "ligne INTEGER NOT NULL, prix REAL NOT NULL, devise TEXT NOT NULL)"),
    QStringLiteral("CREATE INDEX observation_source ON observation(source, ligne)"),
};

// Each step brings a library from the version before it to its own.
struct Migration {
    int version;
    QStringList statements;
};

const Migration kMigrations[] = {
    {2,
     {QStringLiteral("ALTER TABLE source ADD COLUMN impose INTEGER NOT NULL DEFAULT 0"),
      QStringLiteral("CREATE INDEX observation_article ON observation(article)")}},
    // Resource lines are articles of a nature ('' for a price article): one designation may be
    // both a price and a resource, so the article's uniqueness takes the nature in, which
    // only a new table can do. The ids are kept, and with them the text index and the
    // observations.
    {3,
     {QStringLiteral("CREATE TABLE article_3 (id INTEGER PRIMARY KEY, designation TEXT NOT NULL, "
                     "unite TEXT NOT NULL, cle TEXT NOT NULL, unite_cle TEXT NOT NULL, "
                     "nature TEXT NOT NULL DEFAULT '', UNIQUE (nature, cle, unite_cle))"),
      QStringLiteral("INSERT INTO article_3 (id, designation, unite, cle, unite_cle) "
                     "SELECT id, designation, unite, cle, unite_cle FROM article"),
      QStringLiteral("DROP TABLE article"),
      QStringLiteral("ALTER TABLE article_3 RENAME TO article"),
      QStringLiteral("CREATE TRIGGER article_ajout AFTER INSERT ON article BEGIN INSERT INTO "
                     "article_texte(rowid, cle) VALUES (new.id, new.cle); END"),
      QStringLiteral("CREATE TRIGGER article_retrait AFTER DELETE ON article BEGIN INSERT INTO "
                     "article_texte(article_texte, rowid, cle) VALUES ('delete', old.id, "
                     "old.cle); END"),
      // The build-up of the row observed, as compact JSON, when it had one.
      QStringLiteral("ALTER TABLE observation ADD COLUMN sous_detail TEXT")}},
};

QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string utf8(const QVariant& value) {
    return value.toString().toStdString();
}

// A project date as a day that sorts: 12/01/2026, 12-01-2026, 12.01.26 and 2026-01-12 are
// read; any other text counts as the day it was learned, so that "last" still means something.
QString sortable_day(const std::string& date) {
    QList<int> parts;
    QList<qsizetype> widths;
    const QString text = qt(date).trimmed();
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[/.\\-]")))) {
        bool number = false;
        parts.push_back(part.toInt(&number));
        widths.push_back(part.size());
        if (!number)
            return QDate::currentDate().toString(Qt::ISODate);
    }
    QDate day;
    if (parts.size() == 3 && widths[0] == 4)
        day = QDate(parts[0], parts[1], parts[2]);
    else if (parts.size() == 3)
        day = QDate(widths[2] == 2 ? 2000 + parts[2] : parts[2], parts[1], parts[0]);
    return (day.isValid() ? day : QDate::currentDate()).toString(Qt::ISODate);
}

// Makes the tables of a new library, or brings an earlier version's up to date, all or none.
void bring_up_to_date(SqlConnection& sql) {
    WriteTransaction transaction(sql);
    // Another program may have done it meanwhile.
    const int version = sql.value(QStringLiteral("PRAGMA user_version")).toInt();
    if (version == 0) {
        // Another program may have put something else there since the file was looked at.
        if (sql.value(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt() != 0)
            throw LibraryError(quoted_path(sql.file()) + " n'est pas une bibliothèque de prix.");
        for (const QString& statement : kSchema)
            sql.run(statement);
        for (const Migration& migration : kMigrations)
            for (const QString& statement : migration.statements)
                sql.run(statement);
        sql.run(QStringLiteral("PRAGMA application_id = %1").arg(kLibraryApplicationId));
    } else {
        for (const Migration& migration : kMigrations) {
            if (migration.version <= version)
                continue;
            for (const QString& statement : migration.statements)
                sql.run(statement);
        }
    }
    if (version < kLibraryVersion)
        sql.run(QStringLiteral("PRAGMA user_version = %1").arg(kLibraryVersion));
    transaction.commit();
}

// A priced row a project teaches, or a priced resource line of its build-up.
struct LearnedRow {
    std::string designation;
    std::string unite;
    qlonglong line = 0; ///< the row's, from 1
    double price = 0.0;
    std::string nature;                  ///< the resource line's, empty for the row
    std::optional<std::string> build_up; ///< the row's, as compact JSON
};

double median(std::vector<double> prices) {
    std::sort(prices.begin(), prices.end());
    const std::size_t middle = prices.size() / 2;
    return prices.size() % 2 == 1 ? prices[middle] : (prices[middle - 1] + prices[middle]) / 2.0;
}

// Adds an observation read by `query` (price, currency, date, project, imposed flag and
// build-up from column `at` on), most recent first, to what `hit` says of its article; `prices`
// gathers those in the last price's currency.
void add_observation(SearchHit& hit, std::vector<double>& prices, const QSqlQuery& query, int at) {
    const QString currency = query.value(at + 1).toString();
    if (prices.empty()) {
        hit.last_price = query.value(at).toDouble();
        hit.currency = currency.toStdString();
        hit.last_date = utf8(query.value(at + 2));
        hit.project = utf8(query.value(at + 3));
        hit.imposed = query.value(at + 4).toBool();
    }
    if (currency.toStdString() == hit.currency)
        prices.push_back(query.value(at).toDouble());
    if (hit.sous_detail.empty() && !query.value(at + 5).isNull())
        hit.sous_detail = utf8(query.value(at + 5));
}

void end_summary(SearchHit& hit, std::vector<double> prices) {
    hit.count = prices.size();
    if (!prices.empty())
        hit.median = median(std::move(prices));
}

} // namespace

std::filesystem::path default_library_path() {
    // A folder named here rather than after the running program, so that the window and the
    // command line, which carry different application names, share one library.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return std::filesystem::path(folder.toStdString()) / "bordereau" / "bibliotheque.sqlite";
}

struct PriceLibrary::Connection {
    Connection(const LibraryLocation& location, SqliteAccess access)
        : sql(location, access, kBusyMilliseconds) {}

    // Throws, before anything is asked of the library, when it can only be read, or when a
    // file's pages, read once before its first write, are damaged: a write would spread the
    // damage.
    void require_writable() {
        if (read_only)
            throw LibraryError(sql.server() ? read_only_server(sql.location().shown())
                                            : read_only_library(sql.file()));
        if (!sql.server() && !pages_checked) {
            check_library_pages(sql);
            pages_checked = true;
        }
    }

    // The article of that nature, designation and unit key, or 0.
    qlonglong find_article(const QString& nature, const QString& key, const QString& unit_key) {
        // Prepared on first use: a new library has no tables when the connection opens.
        if (!find_ready)
            find = sql.prepare(QStringLiteral(
                "SELECT id FROM article WHERE nature = ? AND cle = ? AND unite_cle = ?"));
        find_ready = true;
        sql.exec(find, {nature, key, unit_key});
        const qlonglong id = find.next() ? find.value(0).toLongLong() : 0;
        find.finish();
        return id;
    }

    // A price article for an empty `nature`, else a resource line of that nature.
    qlonglong article_for(const std::string& designation, const std::string& unite,
                          std::string_view nature = {}) {
        const QString key = qt(article_key(designation));
        const QString unit_key = qt(article_key(unite));
        // A price article's nature is '', not NULL, which is what Qt binds an empty view as.
        const QString kind = nature.empty() ? QStringLiteral("") : qt(nature);
        if (const qlonglong id = find_article(kind, key, unit_key))
            return id;
        if (!sql.server())
            return sql
                .value(QStringLiteral("INSERT INTO article (designation, unite, cle, unite_cle, "
                                      "nature) VALUES (?, ?, ?, ?, ?) RETURNING id"),
                       {qt(designation), qt(unite), key, unit_key, kind})
                .toLongLong();
        const std::vector<std::string> words = key_words(key.toStdString());
        // Another writer may be adding the same article: this one then waits for it to commit
        // and takes its article.
        const QVariant added =
            sql.value(QStringLiteral("INSERT INTO article (designation, unite, cle, unite_cle, "
                                     "nature, mots) VALUES (?, ?, ?, ?, ?, CAST(? AS text[])) ON "
                                     "CONFLICT (nature, cle, unite_cle) DO NOTHING RETURNING id"),
                      {qt(designation), qt(unite), key, unit_key, kind, text_array(words)});
        if (added.isValid()) {
            word_changes.added(words);
            return added.toLongLong();
        }
        if (const qlonglong id = find_article(kind, key, unit_key))
            return id;
        throw WriteConflict(postgres_failure(sql.location().shown(), "40001"));
    }

    // Records the observations of `rows` for the source `source`, their articles made when
    // absent. On a server, in a few statements rather than two or three a row: each is a trip
    // to the server and back.
    void observe(qlonglong source, const std::vector<LearnedRow>& rows, const QString& currency) {
        if (!sql.server()) {
            QSqlQuery insert =
                sql.prepare(QStringLiteral("INSERT INTO observation (article, "
                                           "source, ligne, prix, devise, "
                                           "sous_detail) VALUES (?, ?, ?, ?, ?, ?)"));
            for (const LearnedRow& row : rows)
                sql.exec(insert, {article_for(row.designation, row.unite, row.nature), source,
                                  row.line, row.price, currency,
                                  row.build_up ? QVariant(qt(*row.build_up)) : QVariant()});
            return;
        }
        const std::vector<qlonglong> articles = server_articles_for(rows);
        std::vector<QString> prices;
        std::vector<QString> lines;
        std::vector<QString> ids;
        std::vector<std::optional<QString>> build_ups;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ids.push_back(QString::number(articles[i]));
            lines.push_back(QString::number(rows[i].line));
            // Seventeen digits give back the very same double.
            prices.push_back(QString::number(rows[i].price, 'g', 17));
            build_ups.push_back(rows[i].build_up ? std::optional(qt(*rows[i].build_up))
                                                 : std::nullopt);
        }
        sql.run(QStringLiteral("INSERT INTO observation (article, source, ligne, prix, devise, "
                               "sous_detail) SELECT a, ?, l, p, ?, b FROM unnest(CAST(? AS "
                               "bigint[]), CAST(? AS bigint[]), CAST(? AS double precision[]), "
                               "CAST(? AS text[])) WITH ORDINALITY AS n(a, l, p, b, rang) ORDER "
                               "BY rang"),
                {source, currency, literal_array(ids), literal_array(lines), literal_array(prices),
                 literal_array(build_ups)});
    }

    // The article of each row on a server, made when absent: those known found at once, the
    // others added in the rows' order, so that articles are numbered as SQLite numbers them
    // (equal ranks go to the lower number). Two writers adding the same articles in other
    // orders may deadlock: the server stops one, which runs again.
    std::vector<qlonglong> server_articles_for(const std::vector<LearnedRow>& rows) {
        // An article is its nature, key and unit key.
        using Key = std::tuple<QString, QString, QString>;
        std::map<Key, qlonglong> ids;
        std::vector<Key> keys;
        for (const LearnedRow& row : rows) {
            keys.emplace_back(qt(row.nature), qt(article_key(row.designation)),
                              qt(article_key(row.unite)));
            ids.emplace(keys.back(), 0);
        }
        const auto find_known = [&] {
            std::vector<QString> wanted_natures;
            std::vector<QString> wanted_keys;
            std::vector<QString> wanted_units;
            for (const auto& [key, id] : ids) {
                if (id != 0)
                    continue;
                wanted_natures.push_back(std::get<0>(key));
                wanted_keys.push_back(std::get<1>(key));
                wanted_units.push_back(std::get<2>(key));
            }
            if (wanted_keys.empty())
                return;
            QSqlQuery found = sql.run(
                QStringLiteral("SELECT a.id, a.nature, a.cle, a.unite_cle FROM article a JOIN "
                               "unnest(CAST(? AS text[]), CAST(? AS text[]), CAST(? AS text[])) "
                               "AS n(t, c, u) ON a.nature = n.t AND a.cle = n.c AND a.unite_cle "
                               "= n.u"),
                {literal_array(wanted_natures), literal_array(wanted_keys),
                 literal_array(wanted_units)});
            while (found.next())
                ids[{found.value(1).toString(), found.value(2).toString(),
                     found.value(3).toString()}] = found.value(0).toLongLong();
        };
        find_known();
        std::vector<QString> designations;
        std::vector<QString> units;
        std::vector<QString> natures;
        std::vector<QString> new_keys;
        std::vector<QString> unit_keys;
        std::vector<QString> words;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            auto found = ids.find(keys[i]);
            if (found->second != 0)
                continue;
            found->second = -1; // added once though several rows name it
            designations.push_back(qt(rows[i].designation));
            units.push_back(qt(rows[i].unite));
            natures.push_back(std::get<0>(keys[i]));
            new_keys.push_back(std::get<1>(keys[i]));
            unit_keys.push_back(std::get<2>(keys[i]));
            words.push_back(text_array(key_words(std::get<1>(keys[i]).toStdString())));
        }
        for (auto& [key, id] : ids)
            id = std::max<qlonglong>(id, 0);
        if (!new_keys.empty()) {
            QSqlQuery added = sql.run(
                QStringLiteral("INSERT INTO article (designation, unite, nature, cle, unite_cle, "
                               "mots) SELECT d, u, t, c, k, CAST(m AS text[]) FROM unnest(CAST(? "
                               "AS text[]), CAST(? AS text[]), CAST(? AS text[]), CAST(? AS "
                               "text[]), CAST(? AS text[]), CAST(? AS text[])) WITH ORDINALITY "
                               "AS n(d, u, t, c, k, m, rang) ORDER BY rang ON CONFLICT (nature, "
                               "cle, unite_cle) DO NOTHING RETURNING id, nature, cle, unite_cle"),
                {literal_array(designations), literal_array(units), literal_array(natures),
                 literal_array(new_keys), literal_array(unit_keys), literal_array(words)});
            while (added.next()) {
                const QString key = added.value(2).toString();
                ids[{added.value(1).toString(), key, added.value(3).toString()}] =
                    added.value(0).toLongLong();
                word_changes.added(key_words(key.toStdString()));
            }
            // Those another writer added meanwhile are seen now that it has committed.
            find_known();
        }
        std::vector<qlonglong> articles;
        for (const auto& key : keys) {
            if (ids[key] == 0)
                throw WriteConflict(postgres_failure(sql.location().shown(), "40001"));
            articles.push_back(ids[key]);
        }
        return articles;
    }

    // Removes the articles among `articles` that nothing observes any more: they would only
    // be found to say nothing.
    void forget_unobserved(const std::vector<qlonglong>& articles) {
        if (sql.server()) {
            std::vector<QString> ids;
            ids.reserve(articles.size());
            for (const qlonglong article : articles)
                ids.push_back(QString::number(article));
            QSqlQuery forgotten = sql.run(
                QStringLiteral("DELETE FROM article a WHERE a.id = ANY(CAST(? AS bigint[])) AND "
                               "NOT EXISTS (SELECT 1 FROM observation o WHERE o.article = a.id) "
                               "RETURNING a.cle"),
                {literal_array(ids)});
            while (forgotten.next())
                word_changes.removed(key_words(utf8(forgotten.value(0))));
            return;
        }
        QSqlQuery forget = sql.prepare(
            QStringLiteral("DELETE FROM article WHERE id = ? AND NOT EXISTS (SELECT 1 FROM "
                           "observation WHERE article = ?) RETURNING cle"));
        for (const qlonglong article : articles) {
            sql.exec(forget, {article, article});
            if (forget.next())
                word_changes.removed(key_words(utf8(forget.value(0))));
            forget.finish();
        }
    }

    // Ends a write: the index made compact on SQLite, the word counts written on a server,
    // and the windows that listen told once it commits.
    void end_write() {
        if (sql.server()) {
            word_changes.write(sql);
            sql.run(QStringLiteral("NOTIFY ") + QLatin1String(kLibraryChannel));
        } else {
            optimize_index();
        }
        forget_counts();
    }

    void forget_counts() {
        documents.clear();
        totals.reset();
        held.clear();
    }

    // The article's observations, most recent first, summed up as a search shows them.
    SearchHit summary(qlonglong article, const QString& designation, const QString& unite) {
        if (const auto read = held.find(article); read != held.end()) {
            SearchHit hit = read->second.hit;
            hit.designation = designation.toStdString();
            hit.unite = unite.toStdString();
            return hit;
        }
        if (!summary_ready)
            observations =
                sql.prepare(QStringLiteral("SELECT o.prix, o.devise, s.date, s.projet, s.impose, "
                                           "o.sous_detail FROM observation o JOIN source s ON "
                                           "s.id = o.source WHERE o.article = ? ORDER BY s.jour "
                                           "DESC, o.id DESC"));
        summary_ready = true;
        QSqlQuery& query = observations;
        sql.exec(query, {article});
        SearchHit hit;
        hit.article = article;
        hit.designation = designation.toStdString();
        hit.unite = unite.toStdString();
        std::vector<double> prices;
        while (query.next())
            add_observation(hit, prices, query, 0);
        query.finish();
        end_summary(hit, std::move(prices));
        return hit;
    }

    // On a server, reads the observations of all `articles` in one statement or a few, for
    // summary() and the proposals' recency to answer from until the next prefetch: one trip
    // to the server instead of one or two an article. Nothing on SQLite, where a query costs
    // no trip.
    void prefetch(const std::vector<qlonglong>& articles) {
        held.clear();
        if (!sql.server())
            return;
        constexpr std::size_t kChunk = 5000;
        for (std::size_t start = 0; start < articles.size(); start += kChunk) {
            std::vector<QString> ids;
            for (std::size_t i = start; i < std::min(articles.size(), start + kChunk); ++i)
                ids.push_back(QString::number(articles[i]));
            QSqlQuery read = sql.run(
                QStringLiteral("SELECT o.prix, o.devise, s.date, s.projet, s.impose, "
                               "o.sous_detail, o.article, a.designation, a.unite, s.jour, o.id "
                               "FROM observation o JOIN "
                               "source s ON s.id = o.source JOIN article a ON a.id = o.article "
                               "WHERE o.article = ANY(CAST(? AS bigint[])) ORDER BY o.article, "
                               "s.jour DESC, o.id DESC"),
                {literal_array(ids)});
            Held* current = nullptr;
            std::vector<double> prices;
            while (read.next()) {
                const qlonglong article = read.value(6).toLongLong();
                if (current == nullptr || current->hit.article != article) {
                    if (current != nullptr)
                        end_summary(current->hit, std::move(prices));
                    prices.clear();
                    current = &held[article];
                    current->hit.article = article;
                    current->hit.designation = utf8(read.value(7));
                    current->hit.unite = utf8(read.value(8));
                    current->when = {read.value(9).toString(), read.value(10).toLongLong()};
                }
                add_observation(current->hit, prices, read, 0);
            }
            if (current != nullptr)
                end_summary(current->hit, std::move(prices));
        }
    }

    // How many articles hold `word` (a key word), from the index's own vocabulary on SQLite,
    // from the counts the writes keep on a server.
    qlonglong articles_with(const std::string& word) {
        const auto known = documents.find(word);
        if (known != documents.end())
            return known->second;
        if (!vocabulary_ready)
            vocabulary = sql.prepare(
                sql.server() ? QStringLiteral("SELECT articles FROM mot WHERE mot = ?")
                             : QStringLiteral("SELECT doc FROM temp.article_mots WHERE term = ?"));
        vocabulary_ready = true;
        sql.exec(vocabulary, {qt(word)});
        const qlonglong count = vocabulary.next() ? vocabulary.value(0).toLongLong() : 0;
        vocabulary.finish();
        documents.emplace(word, count);
        return count;
    }

    // How many articles hold a word starting with `prefix`, on a server.
    qlonglong articles_with_prefix(const std::string& prefix) {
        const std::string held = prefix + '*';
        const auto known = documents.find(held);
        if (known != documents.end())
            return known->second;
        const qlonglong count =
            sql.value(QStringLiteral("SELECT count(*) FROM article WHERE texte @@ CAST(? AS "
                                     "tsquery)"),
                      {words_tsquery({{prefix, true}})})
                .toLongLong();
        documents.emplace(held, count);
        return count;
    }

    // The articles and their words on a server, as its index's totals.
    std::pair<qlonglong, qlonglong> index_totals() {
        if (!totals) {
            QSqlQuery read = sql.run(QStringLiteral("SELECT articles, mots FROM totaux"));
            totals.emplace(0, 0);
            if (read.next())
                totals.emplace(read.value(0).toLongLong(), read.value(1).toLongLong());
        }
        return *totals;
    }

    // SQLite's bm25 rank of an article, as its full-text index computes it (k1 = 1.2,
    // b = 0.75, a word most articles hold weighing 1e-6), negated: on a server, from the
    // counts the writes keep and the key words of each article. The arithmetic is SQLite's,
    // step for step, so that equal ranks stay equal and the order is the same. Appends the
    // values it binds to `values`.
    QString bm25(const std::vector<SearchWord>& words, QVariantList& values) {
        constexpr double kK1 = 1.2;
        constexpr double kB = 0.75;
        const auto [articles, total_words] = index_totals();
        const auto rows = static_cast<double>(articles);
        const double average = articles > 0 ? static_cast<double>(total_words) / rows : 1.0;
        QStringList terms;
        for (const SearchWord& word : words) {
            const auto holding = static_cast<double>(word.prefix ? articles_with_prefix(word.word)
                                                                 : articles_with(word.word));
            double idf = std::log((rows - holding + 0.5) / (holding + 0.5));
            if (idf <= 0.0)
                idf = 1e-6;
            // A whole word's places are found by one call; a prefix's need the words unnested.
            const QString frequency =
                word.prefix ? QStringLiteral("CAST((SELECT count(*) FROM unnest(a.mots) AS w(m) "
                                             "WHERE starts_with(m, CAST(? AS text))) AS double "
                                             "precision)")
                            : QStringLiteral("CAST(cardinality(array_positions(a.mots, CAST(? AS "
                                             "text))) AS double precision)");
            terms.push_back(QStringLiteral("CAST(? AS double precision) * (") + frequency +
                            QStringLiteral(" * CAST(? AS double precision)) / (") + frequency +
                            QStringLiteral(" + CAST(? AS double precision) * (CAST(? AS double "
                                           "precision) + CAST(? AS double precision) * "
                                           "cardinality(a.mots) / CAST(? AS double precision)))"));
            const QString spelled = qt(word.word);
            values << idf << spelled << kK1 + 1.0 << spelled << kK1 << 1 - kB << kB << average;
        }
        return QLatin1Char('(') + terms.join(QStringLiteral(" + ")) + QLatin1Char(')');
    }

    // Merges the index's segments into one: a query then reads one list a word instead of
    // one per transaction that added articles, four times quicker on a large library.
    void optimize_index() {
        sql.run(QStringLiteral("INSERT INTO article_texte(article_texte) VALUES ('optimize')"));
    }

    SqlConnection sql;
    bool read_only = false;
    bool pages_checked = false;
    // Declared after `sql`, so gone before its connection is removed.
    QSqlQuery find;
    QSqlQuery vocabulary;
    QSqlQuery observations;
    bool find_ready = false;
    bool vocabulary_ready = false;
    bool summary_ready = false;
    std::map<std::string, qlonglong> documents;            // articles_with, until the next write
    std::optional<std::pair<qlonglong, qlonglong>> totals; // index_totals, likewise
    WordCountChanges word_changes;                         // of the write under way on a server
    // What prefetch read of each article: its summary, and its last observation's day and id.
    struct Held {
        SearchHit hit;
        std::pair<QString, qlonglong> when;
    };
    std::unordered_map<qlonglong, Held> held;
};

PriceLibrary::PriceLibrary(const std::filesystem::path& file)
    : PriceLibrary(LibraryLocation(file)) {}

PriceLibrary::PriceLibrary(const LibraryLocation& location) {
    if (location.is_server()) {
        connection_ = std::make_unique<Connection>(location, SqliteAccess::ReadWrite);
        bring_server_up_to_date(connection_->sql);
        connection_->read_only = !server_writable(connection_->sql);
        return;
    }
    const std::filesystem::path& file = location.file();
    const bool absent = check_library_file(file) == LibraryFileState::Absent;
    if (absent && file.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(file.parent_path(), error);
        if (error)
            throw LibraryError("Impossible de créer le dossier de la bibliothèque de prix " +
                               quoted_path(file.parent_path()) + " (" + error.message() + ").");
    }
    // A library no one may write is still read: an archived job's folder, a read-only share.
    const bool writable = absent || library_writable(file);
    connection_ = std::make_unique<Connection>(location, writable ? SqliteAccess::ReadWrite
                                                                  : reading_access(file));
    connection_->read_only = !writable;
    SqlConnection& sql = connection_->sql;
    if (writable) {
        // Readers never wait for the writer, and a writer that dies leaves the file whole. Only
        // a new file is switched: switching takes a lock that a writer may be holding.
        if (sql.value(QStringLiteral("PRAGMA journal_mode")).toString() != QStringLiteral("wal")) {
            if (!absent)
                connection_->require_writable();
            sql.run(QStringLiteral("PRAGMA journal_mode = WAL"));
        }
        sql.run(QStringLiteral("PRAGMA synchronous = NORMAL"));
    }
    // SQLite's default page cache is 2 MB; a search or a proposal then spends most of its time
    // in read() calls. Mapped pages cost no copy, and a larger cache keeps the index's lists.
    sql.run(QStringLiteral("PRAGMA mmap_size = 268435456"));
    sql.run(QStringLiteral("PRAGMA cache_size = -32768"));

    // Reading the version waits for no writer: the write lock is asked for only when there is
    // something to bring up to date, so that a search opens at once while another learns.
    if (sql.value(QStringLiteral("PRAGMA user_version")).toInt() < kLibraryVersion) {
        if (!writable)
            throw LibraryError(quoted_path(file) +
                               " vient d'une version antérieure de Bordereau et est en lecture "
                               "seule : elle ne peut pas être mise à jour pour être lue ; le "
                               "fichier n'a pas été modifié.");
        connection_->require_writable();
        bring_up_to_date(sql);
    }
    // In the connection's own temporary schema: the file is not changed by it.
    sql.run(QStringLiteral("CREATE VIRTUAL TABLE temp.article_mots USING "
                           "fts5vocab(main, article_texte, 'row')"));
}

PriceLibrary::~PriceLibrary() = default;

const std::filesystem::path& PriceLibrary::file() const {
    return connection_->sql.file();
}

const LibraryLocation& PriceLibrary::location() const {
    return connection_->sql.location();
}

bool PriceLibrary::read_only() const {
    return connection_->read_only;
}

LearnReport PriceLibrary::learn(const Project& project, const ProjectSource& source) {
    connection_->require_writable();
    LearnReport report;
    with_write_retries(connection_->sql, [&] { report = learn_once(project, source); });
    return report;
}

LearnReport PriceLibrary::learn_once(const Project& project, const ProjectSource& source) {
    SqlConnection& sql = connection_->sql;
    connection_->forget_counts();
    connection_->word_changes = {};
    WriteTransaction transaction(sql);
    LearnReport report;
    const QVariantList facts = {qt(project.project_name), qt(project.client_name),
                                qt(project.date),         sortable_day(project.date),
                                qt(source.file),          source.imposed ? 1 : 0};
    std::vector<qlonglong> earlier_articles;
    // The update locks a known project's row: another program learning the same project
    // waits for this one, then replaces what it taught.
    const QVariant known =
        sql.value(QStringLiteral("UPDATE source SET projet = ?, client = ?, date = ?, jour = ?, "
                                 "fichier = ?, impose = ? WHERE cle = ? RETURNING id"),
                  facts + QVariantList{qt(source.key)});
    qlonglong source_id = 0;
    if (known.isValid()) {
        source_id = known.toLongLong();
        QSqlQuery taught =
            sql.run(QStringLiteral("SELECT DISTINCT article FROM observation WHERE source = ?"),
                    {source_id});
        while (taught.next())
            earlier_articles.push_back(taught.value(0).toLongLong());
        report.replaced = static_cast<std::size_t>(
            sql.value(QStringLiteral("SELECT count(*) FROM observation o JOIN article a ON a.id "
                                     "= o.article WHERE o.source = ? AND a.nature = ''"),
                      {source_id})
                .toLongLong());
        sql.run(QStringLiteral("DELETE FROM observation WHERE source = ?"), {source_id});
    } else {
        const QVariant added =
            sql.value(QStringLiteral(
                          "INSERT INTO source (projet, client, date, jour, fichier, impose, cle) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (cle) DO NOTHING RETURNING id"),
                      facts + QVariantList{qt(source.key)});
        // Another program learned the same project meanwhile: this one runs again after it.
        if (!added.isValid())
            throw WriteConflict(postgres_failure(sql.location().shown(), "40001"));
        source_id = added.toLongLong();
    }

    // Every row is read and checked before any is written.
    const auto refused = [&source](std::size_t row, const std::string& fault) {
        return LibraryError((source.file.empty() ? "L" : quoted_path(source.file) + ", l") +
                            "igne " + std::to_string(row + 1) + " : " + fault +
                            " ; rien n'a été appris.");
    };
    std::vector<LearnedRow> learned;
    for (std::size_t i = 0; i < project.rows.size(); ++i) {
        // The row list holds each price row's unit price as read (0 when absent).
        const double price = project.rows.factors(i).unit_price;
        if (project.rows.kind(i) != RowKind::Price || !std::isfinite(price) || price <= 0.0)
            continue;
        const JsonValue fields = project.rows[i];
        const std::string& designation = ShownMember(fields, kDesignation).text();
        if (article_key(designation).empty())
            continue;
        if (const std::optional<std::string> fault = price_beyond_documents(price))
            throw refused(i, *fault);
        const std::optional<RowResources> resources = row_resources(project.rows.text(i));
        const qlonglong ligne = static_cast<qlonglong>(i) + 1;
        learned.push_back({designation,
                           ShownMember(fields, kUnite).text(),
                           ligne,
                           price,
                           {},
                           resources ? std::optional(resources->build_up) : std::nullopt});
        ++report.learned;
        if (!resources)
            continue;
        for (const ResourceLine& line : resources->priced) {
            if (const std::optional<std::string> fault = price_beyond_documents(*line.prix))
                throw refused(i, "sous-détail, « " + line.designation + " » : " + *fault);
            learned.push_back({line.designation, line.unite, ligne, *line.prix,
                               std::string(nature_name(line.nature).code), std::nullopt});
            ++report.resources;
        }
    }
    connection_->observe(source_id, learned, qt(project.currency).trimmed());
    connection_->forget_unobserved(earlier_articles);
    connection_->end_write();
    transaction.commit();
    return report;
}

std::vector<SearchHit> PriceLibrary::search(std::string_view text, std::string_view unit,
                                            std::size_t limit) {
    return search_articles(text, unit, "a.nature = ''", {}, limit);
}

std::vector<SearchHit> PriceLibrary::search_resources(std::string_view text,
                                                      std::optional<Nature> nature,
                                                      std::string_view unit, std::size_t limit) {
    if (nature)
        return search_articles(text, unit, "a.nature = ?", {std::string(nature_name(*nature).code)},
                               limit);
    return search_articles(text, unit, "a.nature <> ''", {}, limit);
}

std::vector<SearchHit> PriceLibrary::search_articles(std::string_view text, std::string_view unit,
                                                     std::string_view natures,
                                                     const std::vector<std::string>& values,
                                                     std::size_t limit) {
    const std::vector<SearchWord> words = bounded_search_words(text);
    if (words.empty() || limit == 0)
        return {};
    SqlConnection& sql = connection_->sql;
    const bool server = sql.server();
    const QString query = server ? words_tsquery(words) : qt(search_words_query(words));
    // Every article matching holds every whole word, so the rarest bounds the matches.
    std::optional<qlonglong> matches;
    for (const SearchWord& word : words) {
        if (!word.prefix)
            matches = std::min(matches.value_or(connection_->articles_with(word.word)),
                               connection_->articles_with(word.word));
    }
    // A prefix's articles are counted nowhere: a query of prefixes alone ("b*") may match most
    // of the library, so its matches are counted, up to the bound, before ranking any.
    if (!matches)
        matches = sql.value(server ? QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM article "
                                                    "WHERE texte @@ CAST(? AS tsquery) LIMIT ?) "
                                                    "AS correspondants")
                                   : QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM "
                                                    "article_texte WHERE article_texte MATCH ? "
                                                    "LIMIT ?)"),
                            {query, kMostRanked + 1})
                      .toLongLong();
    const bool ranked = !matches || *matches <= kMostRanked;
    QVariantList bound = {query};
    QString statement =
        server ? QStringLiteral("SELECT a.id, a.designation, a.unite, a.nature FROM article a "
                                "WHERE a.texte @@ CAST(? AS tsquery) AND ")
               : QStringLiteral("SELECT a.id, a.designation, a.unite, a.nature FROM article_texte "
                                "JOIN article a ON a.id = article_texte.rowid WHERE "
                                "article_texte MATCH ? AND ");
    statement += qt(natures);
    for (const std::string& value : values)
        bound.push_back(qt(value));
    if (!unit.empty()) {
        statement += QStringLiteral(" AND a.unite_cle = ?");
        bound.push_back(qt(article_key(unit)));
    }
    // Equal ranks go to the article learned first, on both stores alike.
    if (!ranked)
        statement += server ? QStringLiteral(" ORDER BY a.id DESC LIMIT ?")
                            : QStringLiteral(" ORDER BY article_texte.rowid DESC LIMIT ?");
    else if (server)
        statement += QStringLiteral(" ORDER BY ") + connection_->bm25(words, bound) +
                     QStringLiteral(" DESC, a.id LIMIT ?");
    else
        statement += QStringLiteral(" ORDER BY article_texte.rank, a.id LIMIT ?");
    bound.push_back(static_cast<qlonglong>(std::min<std::size_t>(limit, 1000000)));
    QSqlQuery found = sql.run(statement, bound);
    std::vector<std::tuple<qlonglong, QString, QString, std::string>> articles;
    while (found.next())
        articles.emplace_back(found.value(0).toLongLong(), found.value(1).toString(),
                              found.value(2).toString(), utf8(found.value(3)));
    std::vector<qlonglong> ids;
    ids.reserve(articles.size());
    for (const auto& found_article : articles)
        ids.push_back(std::get<0>(found_article));
    connection_->prefetch(ids);
    std::vector<SearchHit> hits;
    for (const auto& [id, designation, unite, nature] : articles) {
        SearchHit hit = connection_->summary(id, designation, unite);
        hit.nature = nature;
        if (hit.count > 0)
            hits.push_back(std::move(hit));
    }
    return hits;
}

std::vector<Proposal> PriceLibrary::propose(const RowList& rows,
                                            const std::vector<std::size_t>& positions,
                                            double min_score) {
    SqlConnection& sql = connection_->sql;
    // Every article is scored against every row rather than those a first full-text query
    // returns: the best by the score shown may share only the row's commonest words.
    ArticleScores scores;
    // The resource lines are skipped here rather than by the query, which would read the
    // articles through the index of natures, one look-up each. In the articles' order, which
    // decides between rivals scoring the same, on both stores alike.
    QSqlQuery all =
        sql.run(QStringLiteral("SELECT id, cle, unite, nature FROM article ORDER BY id"));
    while (all.next())
        if (all.value(3).toString().isEmpty())
            scores.add(all.value(0).toLongLong(), all.value(1).toString().toStdString(),
                       all.value(2).toString().toStdString());
    QSqlQuery names =
        sql.prepare(QStringLiteral("SELECT designation, unite FROM article WHERE id = ?"));
    QSqlQuery latest = sql.prepare(
        QStringLiteral("SELECT s.jour, o.id FROM observation o JOIN source s ON s.id = o.source "
                       "WHERE o.article = ? ORDER BY s.jour DESC, o.id DESC LIMIT 1"));
    const auto recency = [&](qlonglong article) {
        if (const auto read = connection_->held.find(article); read != connection_->held.end())
            return read->second.when;
        sql.exec(latest, {article});
        std::pair<QString, qlonglong> when;
        if (latest.next())
            when = {latest.value(0).toString(), latest.value(1).toLongLong()};
        latest.finish();
        return when;
    };
    const auto summary = [&](qlonglong article) {
        if (const auto read = connection_->held.find(article); read != connection_->held.end())
            return read->second.hit;
        sql.exec(names, {article});
        names.next();
        const QString designation = names.value(0).toString();
        const QString unite = names.value(1).toString();
        names.finish();
        return connection_->summary(article, designation, unite);
    };

    // Each row's articles are scored first, so that a server is asked at once for all the
    // articles a proposal may show: the best ones and the first rivals.
    constexpr std::size_t kRivalsLookedAt = 8;
    std::vector<std::vector<ScoredArticle>> all_scored;
    std::vector<qlonglong> wanted;
    for (const std::size_t row : positions) {
        all_scored.emplace_back();
        if (row >= rows.size() || rows.kind(row) != RowKind::Price)
            continue;
        const JsonValue fields = rows[row];
        all_scored.back() = scores.best(ShownMember(fields, kDesignation).text(),
                                        ShownMember(fields, kUnite).text(), min_score, kCloseScore);
        const std::vector<ScoredArticle>& scored = all_scored.back();
        for (std::size_t k = 0; k < scored.size(); ++k) {
            if (k <= kRivalsLookedAt + 1 || scored[k].score == scored.front().score)
                wanted.push_back(scored[k].article);
        }
    }
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    connection_->prefetch(wanted);

    const RowOutline outline(rows, false);
    std::vector<Proposal> proposals;
    for (std::size_t at = 0; at < positions.size(); ++at) {
        const std::size_t row = positions[at];
        const std::vector<ScoredArticle>& scored = all_scored[at];
        if (scored.empty())
            continue;
        const JsonValue fields = rows[row];
        Proposal proposal;
        proposal.row = row;
        proposal.numero = price_number(rows.text(row));
        if (proposal.numero.empty())
            proposal.numero = std::to_string(outline.number(row));
        proposal.designation = ShownMember(fields, kDesignation).text();
        proposal.line_unite = ShownMember(fields, kUnite).text();
        // The articles scoring as the best, one text and as rare words, are a tie, which goes
        // to the one priced most recently; recency is looked up only when there is one.
        const auto tied = [&](const ScoredArticle& other) {
            return other.score == scored.front().score &&
                   other.same_text == scored.front().same_text &&
                   std::abs(other.rarity - scored.front().rarity) <= 1e-9;
        };
        std::size_t chosen = 0;
        std::pair<QString, qlonglong> chosen_when;
        for (std::size_t k = 1; k < scored.size() && tied(scored[k]); ++k) {
            if (chosen_when.second == 0)
                chosen_when = recency(scored[chosen].article);
            const auto when = recency(scored[k].article);
            if (when > chosen_when) {
                chosen_when = when;
                chosen = k;
            }
        }
        const SearchHit hit = summary(scored[chosen].article);
        if (hit.count == 0)
            continue;
        const auto filled = [&](Proposal made, const SearchHit& from, double score) {
            made.article = from.article;
            made.matched = from.designation;
            made.unite = from.unite;
            made.price = from.last_price;
            made.currency = from.currency;
            made.score = score;
            made.last_date = from.last_date;
            made.project = from.project;
            made.doubt = designation_doubt(made.designation, made.matched, score);
            made.sous_detail = from.sous_detail;
            return made;
        };
        proposals.push_back(filled(proposal, hit, scored[chosen].score));
        // A close rival at another price is shown beside the best, and neither is taken
        // unasked. Past a few of them at the best's own price, the others likely are too.
        for (std::size_t k = 0, looked = 0; k < scored.size() && looked < kRivalsLookedAt; ++k) {
            if (k == chosen)
                continue;
            ++looked;
            const SearchHit rival = summary(scored[k].article);
            if (rival.count == 0 ||
                (rival.last_price == hit.last_price && rival.currency == hit.currency))
                continue;
            proposals.back().doubt = Doubt::Close;
            Proposal second = filled(proposal, rival, scored[k].score);
            second.doubt = Doubt::Close;
            second.alternative = true;
            proposals.push_back(std::move(second));
            break;
        }
    }
    // The review reads the doubtful first: every row below a full score, then the others,
    // each in the rows' order, a rival after its row's best.
    std::map<std::size_t, double> best_score;
    for (const Proposal& proposal : proposals)
        best_score.try_emplace(proposal.row, proposal.score);
    std::stable_partition(proposals.begin(), proposals.end(),
                          [&](const Proposal& p) { return best_score[p.row] < 1.0; });
    return proposals;
}

void PriceLibrary::export_lines(const TextSink& sink) {
    QSqlQuery all = connection_->sql.run(QStringLiteral(
        "SELECT a.designation, a.unite, o.prix, o.devise, s.projet, s.client, s.date, "
        "s.fichier, s.impose, s.cle, o.ligne, a.nature, o.sous_detail FROM observation o "
        "JOIN article a ON a.id = o.article JOIN source s ON s.id = o.source ORDER BY o.id"));
    while (all.next()) {
        ObservationLine line;
        line.designation = utf8(all.value(0));
        line.unite = utf8(all.value(1));
        line.prix_unit = all.value(2).toDouble();
        line.devise = utf8(all.value(3));
        line.projet = utf8(all.value(4));
        line.client = utf8(all.value(5));
        line.date = utf8(all.value(6));
        line.fichier = utf8(all.value(7));
        line.bordereau_impose = all.value(8).toBool();
        line.source = utf8(all.value(9));
        line.ligne = all.value(10).toLongLong();
        line.nature = utf8(all.value(11));
        line.sous_detail = utf8(all.value(12));
        sink(observation_line(line) + '\n');
    }
}

ImportReport PriceLibrary::import_lines(std::string_view text) {
    connection_->require_writable();
    // Every line is read before anything is written: a bad line adds nothing.
    std::vector<ObservationLine> lines;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find_first_not_of(" \t") != std::string_view::npos)
            lines.push_back(read_observation_line(line, number));
    }
    ImportReport report;
    with_write_retries(connection_->sql, [&] { report = import_once(lines); });
    return report;
}

ImportReport PriceLibrary::import_once(const std::vector<ObservationLine>& lines) {
    SqlConnection& sql = connection_->sql;
    connection_->forget_counts();
    connection_->word_changes = {};
    WriteTransaction transaction(sql);
    ImportReport report;
    std::map<std::string, qlonglong> sources;
    QSqlQuery same = sql.prepare(
        QStringLiteral("SELECT 1 FROM observation WHERE source = ? AND ligne = ? AND article = ? "
                       "AND prix = ? AND devise = ?"));
    QSqlQuery observe =
        sql.prepare(QStringLiteral("INSERT INTO observation (article, source, ligne, prix, devise, "
                                   "sous_detail) VALUES (?, ?, ?, ?, ?, ?)"));
    for (const ObservationLine& line : lines) {
        auto [place, fresh] = sources.try_emplace(line.source, 0);
        if (fresh) {
            // Another program adding the same project meanwhile has it found once committed.
            QVariant id = sql.value(
                QStringLiteral("INSERT INTO source (projet, client, date, jour, fichier, impose, "
                               "cle) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (cle) DO NOTHING "
                               "RETURNING id"),
                {qt(line.projet), qt(line.client), qt(line.date), sortable_day(line.date),
                 qt(line.fichier), line.bordereau_impose ? 1 : 0, qt(line.source)});
            if (!id.isValid())
                id = sql.value(QStringLiteral("SELECT id FROM source WHERE cle = ?"),
                               {qt(line.source)});
            place->second = id.toLongLong();
        }
        if (article_key(line.designation).empty())
            continue;
        const qlonglong article =
            connection_->article_for(line.designation, line.unite, line.nature);
        const QVariantList values = {place->second, static_cast<qlonglong>(line.ligne), article,
                                     line.prix_unit, qt(line.devise)};
        sql.exec(same, values);
        const bool held = same.next();
        same.finish();
        if (held) {
            ++report.already_known;
            continue;
        }
        sql.exec(observe, {article, place->second, static_cast<qlonglong>(line.ligne),
                           line.prix_unit, qt(line.devise),
                           line.sous_detail.empty() ? QVariant() : QVariant(qt(line.sous_detail))});
        ++report.added;
    }
    connection_->end_write();
    transaction.commit();
    return report;
}

std::size_t PriceLibrary::article_count() {
    return connection_->sql.value(QStringLiteral("SELECT count(*) FROM article WHERE nature = ''"))
        .toULongLong();
}

std::size_t PriceLibrary::observation_count() {
    return connection_->sql
        .value(QStringLiteral("SELECT count(*) FROM observation o JOIN article a ON a.id = "
                              "o.article WHERE a.nature = ''"))
        .toULongLong();
}

std::size_t PriceLibrary::resource_count() {
    return connection_->sql.value(QStringLiteral("SELECT count(*) FROM article WHERE nature <> ''"))
        .toULongLong();
}

void apply_proposals(RowList& rows, const std::vector<Proposal>& proposals) {
    for (const Proposal& proposal : proposals) {
        JsonValue row = parse_json(rows.text(proposal.row));
        set_member(row, kPrixUnit, JsonValue(proposal.price));
        bring_build_up_along(row, proposal.sous_detail);
        rows.replace(proposal.row, row);
    }
}

} // namespace bordereau::library
