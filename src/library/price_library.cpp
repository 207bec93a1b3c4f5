#include "library/price_library.h"

#include "library/article_key.h"
#include "library/article_scores.h"
#include "library/library_error.h"
#include "library/library_file.h"
#include "library/observation_lines.h"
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
#include <system_error>
#include <tuple>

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

double median(std::vector<double> prices) {
    std::sort(prices.begin(), prices.end());
    const std::size_t middle = prices.size() / 2;
    return prices.size() % 2 == 1 ? prices[middle] : (prices[middle - 1] + prices[middle]) / 2.0;
}

} // namespace

std::filesystem::path default_library_path() {
    // A folder named here rather than after the running program, so that the window and the
    // command line, which carry different application names, share one library.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return std::filesystem::path(folder.toStdString()) / "bordereau" / "bibliotheque.sqlite";
}

struct PriceLibrary::Connection {
    Connection(const std::filesystem::path& file, SqliteAccess access)
        : sql(file, access, kBusyMilliseconds) {}

    // Throws, before anything is asked of the file, when it can only be read.
    void require_writable() const {
        if (read_only)
            throw LibraryError(read_only_library(sql.file()));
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
        QSqlQuery insert = sql.run(
            QStringLiteral("INSERT INTO article (designation, unite, cle, unite_cle, nature) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {qt(designation), qt(unite), key, unit_key, kind});
        return insert.lastInsertId().toLongLong();
    }

    // The article's observations, most recent first, summed up as a search shows them.
    SearchHit summary(qlonglong article, const QString& designation, const QString& unite) {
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
        while (query.next()) {
            const QString currency = query.value(1).toString();
            if (prices.empty()) {
                hit.last_price = query.value(0).toDouble();
                hit.currency = currency.toStdString();
                hit.last_date = utf8(query.value(2));
                hit.project = utf8(query.value(3));
                hit.imposed = query.value(4).toBool();
            }
            if (currency.toStdString() == hit.currency)
                prices.push_back(query.value(0).toDouble());
            if (hit.sous_detail.empty() && !query.value(5).isNull())
                hit.sous_detail = utf8(query.value(5));
        }
        query.finish();
        hit.count = prices.size();
        if (!prices.empty())
            hit.median = median(std::move(prices));
        return hit;
    }

    // How many articles hold `word` (a key word), from the index's own vocabulary.
    qlonglong articles_with(const std::string& word) {
        const auto known = documents.find(word);
        if (known != documents.end())
            return known->second;
        if (!vocabulary_ready)
            vocabulary =
                sql.prepare(QStringLiteral("SELECT doc FROM temp.article_mots WHERE term = ?"));
        vocabulary_ready = true;
        sql.exec(vocabulary, {qt(word)});
        const qlonglong count = vocabulary.next() ? vocabulary.value(0).toLongLong() : 0;
        vocabulary.finish();
        documents.emplace(word, count);
        return count;
    }

    // Merges the index's segments into one: a query then reads one list a word instead of
    // one per transaction that added articles, four times quicker on a large library.
    void optimize_index() {
        sql.run(QStringLiteral("INSERT INTO article_texte(article_texte) VALUES ('optimize')"));
        documents.clear();
    }

    SqlConnection sql;
    bool read_only = false;
    // Declared after `sql`, so gone before its connection is removed.
    QSqlQuery find;
    QSqlQuery vocabulary;
    QSqlQuery observations;
    bool find_ready = false;
    bool vocabulary_ready = false;
    bool summary_ready = false;
    std::map<std::string, qlonglong> documents; // articles_with, until the next write
};

PriceLibrary::PriceLibrary(const std::filesystem::path& file) {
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
    connection_ = std::make_unique<Connection>(file, writable ? SqliteAccess::ReadWrite
                                                              : reading_access(file));
    connection_->read_only = !writable;
    SqlConnection& sql = connection_->sql;
    if (writable) {
        // Readers never wait for the writer, and a writer that dies leaves the file whole. Only
        // a new file is switched: switching takes a lock that a writer may be holding.
        if (sql.value(QStringLiteral("PRAGMA journal_mode")).toString() != QStringLiteral("wal"))
            sql.run(QStringLiteral("PRAGMA journal_mode = WAL"));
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

bool PriceLibrary::read_only() const {
    return connection_->read_only;
}

LearnReport PriceLibrary::learn(const Project& project, const ProjectSource& source) {
    connection_->require_writable();
    SqlConnection& sql = connection_->sql;
    connection_->documents.clear();
    WriteTransaction transaction(sql);
    LearnReport report;
    const QVariantList facts = {qt(project.project_name), qt(project.client_name),
                                qt(project.date),         sortable_day(project.date),
                                qt(source.file),          source.imposed ? 1 : 0};
    std::vector<qlonglong> earlier_articles;
    const QVariant known =
        sql.value(QStringLiteral("SELECT id FROM source WHERE cle = ?"), {qt(source.key)});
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
        sql.run(QStringLiteral("UPDATE source SET projet = ?, client = ?, date = ?, jour = ?, "
                               "fichier = ?, impose = ? WHERE id = ?"),
                facts + QVariantList{source_id});
    } else {
        source_id = sql.run(QStringLiteral("INSERT INTO source (projet, client, date, jour, "
                                           "fichier, impose, cle) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                            facts + QVariantList{qt(source.key)})
                        .lastInsertId()
                        .toLongLong();
    }

    QSqlQuery observe =
        sql.prepare(QStringLiteral("INSERT INTO observation (article, source, ligne, prix, devise, "
                                   "sous_detail) VALUES (?, ?, ?, ?, ?, ?)"));
    const QString currency = qt(project.currency).trimmed();
    const auto refused = [&source](std::size_t row, const std::string& fault) {
        return LibraryError((source.file.empty() ? "L" : quoted_path(source.file) + ", l") +
                            "igne " + std::to_string(row + 1) + " : " + fault +
                            " ; rien n'a été appris.");
    };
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
        const qlonglong article =
            connection_->article_for(designation, ShownMember(fields, kUnite).text());
        const qlonglong ligne = static_cast<qlonglong>(i) + 1;
        sql.exec(observe, {article, source_id, ligne, price, currency,
                           resources ? QVariant(qt(resources->build_up)) : QVariant()});
        ++report.learned;
        if (!resources)
            continue;
        for (const ResourceLine& line : resources->priced) {
            if (const std::optional<std::string> fault = price_beyond_documents(*line.prix))
                throw refused(i, "sous-détail, « " + line.designation + " » : " + *fault);
            const qlonglong resource = connection_->article_for(line.designation, line.unite,
                                                                nature_name(line.nature).code);
            sql.exec(observe, {resource, source_id, ligne, *line.prix, currency, QVariant()});
            ++report.resources;
        }
    }
    // An article nothing observes any more would only be found to say nothing.
    QSqlQuery forget = sql.prepare(QStringLiteral("DELETE FROM article WHERE id = ? AND NOT EXISTS "
                                                  "(SELECT 1 FROM observation WHERE article = ?)"));
    for (const qlonglong article : earlier_articles)
        sql.exec(forget, {article, article});
    connection_->optimize_index();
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
    const std::string query = search_words_query(words);
    if (query.empty() || limit == 0)
        return {};
    // Every article matching holds every whole word, so the rarest bounds the matches.
    std::optional<qlonglong> matches;
    for (const SearchWord& word : words) {
        if (!word.prefix)
            matches = std::min(matches.value_or(connection_->articles_with(word.word)),
                               connection_->articles_with(word.word));
    }
    SqlConnection& sql = connection_->sql;
    // A prefix's articles are counted nowhere: a query of prefixes alone ("b*") may match most
    // of the library, so its matches are counted, up to the bound, before ranking any.
    if (!matches)
        matches = sql.value(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM article_texte "
                                           "WHERE article_texte MATCH ? LIMIT ?)"),
                            {qt(query), kMostRanked + 1})
                      .toLongLong();
    QVariantList bound = {qt(query)};
    QString statement = QStringLiteral(
        "SELECT a.id, a.designation, a.unite, a.nature FROM article_texte JOIN article a ON a.id "
        "= article_texte.rowid WHERE article_texte MATCH ? AND ");
    statement += qt(natures);
    for (const std::string& value : values)
        bound.push_back(qt(value));
    if (!unit.empty()) {
        statement += QStringLiteral(" AND a.unite_cle = ?");
        bound.push_back(qt(article_key(unit)));
    }
    statement += matches && *matches > kMostRanked
                     ? QStringLiteral(" ORDER BY article_texte.rowid DESC LIMIT ?")
                     : QStringLiteral(" ORDER BY article_texte.rank LIMIT ?");
    bound.push_back(static_cast<qlonglong>(std::min<std::size_t>(limit, 1000000)));
    QSqlQuery found = sql.run(statement, bound);
    std::vector<std::tuple<qlonglong, QString, QString, std::string>> articles;
    while (found.next())
        articles.emplace_back(found.value(0).toLongLong(), found.value(1).toString(),
                              found.value(2).toString(), utf8(found.value(3)));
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
    // articles through the index of natures, one look-up each.
    QSqlQuery all = sql.run(QStringLiteral("SELECT id, cle, unite, nature FROM article"));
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
        sql.exec(latest, {article});
        std::pair<QString, qlonglong> when;
        if (latest.next())
            when = {latest.value(0).toString(), latest.value(1).toLongLong()};
        latest.finish();
        return when;
    };
    const auto summary = [&](qlonglong article) {
        sql.exec(names, {article});
        names.next();
        const QString designation = names.value(0).toString();
        const QString unite = names.value(1).toString();
        names.finish();
        return connection_->summary(article, designation, unite);
    };

    const RowOutline outline(rows, false);
    std::vector<Proposal> proposals;
    for (const std::size_t row : positions) {
        if (row >= rows.size() || rows.kind(row) != RowKind::Price)
            continue;
        const JsonValue fields = rows[row];
        Proposal proposal;
        proposal.row = row;
        proposal.numero = price_number(rows.text(row));
        if (proposal.numero.empty())
            proposal.numero = std::to_string(outline.number(row));
        proposal.designation = ShownMember(fields, kDesignation).text();
        proposal.line_unite = ShownMember(fields, kUnite).text();
        const std::vector<ScoredArticle> scored =
            scores.best(proposal.designation, proposal.line_unite, min_score, kCloseScore);
        if (scored.empty())
            continue;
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
        constexpr std::size_t kRivalsLookedAt = 8;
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
    connection_->documents.clear();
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

    SqlConnection& sql = connection_->sql;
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
            const QVariant known =
                sql.value(QStringLiteral("SELECT id FROM source WHERE cle = ?"), {qt(line.source)});
            place->second =
                known.isValid()
                    ? known.toLongLong()
                    : sql.run(QStringLiteral("INSERT INTO source (projet, client, date, jour, "
                                             "fichier, impose, cle) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                              {qt(line.projet), qt(line.client), qt(line.date),
                               sortable_day(line.date), qt(line.fichier),
                               line.bordereau_impose ? 1 : 0, qt(line.source)})
                          .lastInsertId()
                          .toLongLong();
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
    connection_->optimize_index();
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
