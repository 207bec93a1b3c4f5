#pragma once

#include "buildup/resource_line.h"
#include "library/learned_project.h"
#include "library/library_location.h"
#include "library/observation_lines.h"
#include "library/proposal_doubt.h"
#include "model/atomic_file.h"
#include "model/row_list.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau::library {

/// bordereau/bibliotheque.sqlite in the user's data folder, where a library lives unless the
/// user names another file. The folder is not created here.
std::filesystem::path default_library_path();

/// An article found by a search, with what its observations say.
struct SearchHit {
    std::int64_t article = 0;
    std::string designation; ///< as first learned
    std::string unite;
    double last_price = 0.0; ///< the most recent observation's unit price
    std::string currency;    ///< that observation's currency
    /// Median unit price and number of observations, in the last price's currency only.
    double median = 0.0;
    std::size_t count = 0;
    std::string last_date; ///< the most recent observation's project date, as typed
    std::string project;   ///< the most recent observation's project name
    bool imposed = false;  ///< whether that project was a buyer's imposed bordereau
    std::string nature;    ///< a resource line's nature code ("MO"); empty for a price article
    /// The most recent build-up learned with the article, as compact JSON; empty when none.
    std::string sous_detail;
};

/// A price proposed for a row without one: the best matching article of the row's unit, or
/// a close rival of it.
struct Proposal {
    std::size_t row = 0; ///< the row's position in the project, from 0
    /// The row's number as the window shows it: its price number, else its place among the
    /// price rows, from 1.
    std::string numero;
    std::string designation; ///< the row's designation
    std::string line_unite;  ///< the row's unit
    std::int64_t article = 0;
    std::string matched; ///< the article's designation
    std::string unite;   ///< the article's unit, one with the row's by unit_key
    double price = 0.0;  ///< the article's last price
    std::string currency;
    /// Shared significant words of the two designations, from 0 to 1 (1 for the same text
    /// once case, accents, blanks and end punctuation are set aside).
    double score = 0.0;
    std::string last_date;     ///< the date of the project that last priced the article
    std::string project;       ///< that project's name
    Doubt doubt = Doubt::None; ///< why it is not taken unless the user says so
    /// A second article for the same row, scoring within kCloseScore of the best at another
    /// price; it follows the best.
    bool alternative = false;
    /// The article's most recent build-up, as compact JSON; empty when none. It comes along
    /// with the price into a row that has no build-up.
    std::string sous_detail;
};

/// What learning a project did.
struct LearnReport {
    std::size_t learned = 0;   ///< observations recorded, one per priced row
    std::size_t replaced = 0;  ///< observations the same project had taught before, dropped
    std::size_t resources = 0; ///< resource lines learned from the rows' build-ups
};

/// What importing library lines did.
struct ImportReport {
    std::size_t added = 0;
    std::size_t already_known = 0; ///< lines identical to an observation already held
};

/// The prices of past projects, in one SQLite file or one PostgreSQL database that several
/// programs may use at once: on a file each write waits for the others, up to half a minute;
/// on a server writers run side by side, one clashing with another running again. Readers
/// never wait for a writer. Single-threaded: one object per thread.
class PriceLibrary {
public:
    /// Opens the library at `file`, creating it and its folder when absent, and brings one
    /// written by an earlier version up to date. A file that is not a library, is damaged or
    /// comes from a newer version is refused byte for byte untouched. Throws LibraryError.
    explicit PriceLibrary(const std::filesystem::path& file);
    /// Opens the library at `location`: a file as above, or a database on a PostgreSQL server,
    /// whose tables are made on first use. A server that cannot be reached is given up after
    /// 3 s; a database holding another program's tables or a newer library is
    /// refused untouched. Throws LibraryError naming the file or the server.
    explicit PriceLibrary(const LibraryLocation& location);
    ~PriceLibrary();
    PriceLibrary(const PriceLibrary&) = delete;
    PriceLibrary& operator=(const PriceLibrary&) = delete;

    /// The library's file, empty on a server.
    const std::filesystem::path& file() const;
    const LibraryLocation& location() const;

    /// Whether the library can only be read (its file or folder is read-only, or the server's
    /// role may not write it): it is searched
    /// and proposes, and learn and import_lines throw a LibraryError that says so.
    bool read_only() const;

    /// Records every priced row of `project` (a price row with a unit price above 0 and a
    /// designation) with its build-up, and each priced line of that build-up as a resource of
    /// its nature, replacing all that the same source taught before, in one transaction.
    /// Throws LibraryError.
    LearnReport learn(const Project& project, const ProjectSource& source);

    /// The articles whose designation holds every word of `text` (accents and case aside; a
    /// word ending in * as a prefix), best first, at most `limit`; with a `unit`, only
    /// articles of that unit (compared as keys: "M²" is "m2"). Nothing for a text without
    /// words. Throws LibraryError.
    std::vector<SearchHit> search(std::string_view text, std::string_view unit = {},
                                  std::size_t limit = 20);

    /// The resource lines learned from build-ups whose designation holds every word of
    /// `text`, found and ranked as search() finds articles; with a `nature`, only resources of
    /// that nature, and with a `unit`, only those of that unit. Throws LibraryError.
    std::vector<SearchHit> search_resources(std::string_view text,
                                            std::optional<Nature> nature = std::nullopt,
                                            std::string_view unit = {}, std::size_t limit = 20);

    /// Proposals for the price rows of `rows` at `positions` (for instance unpriced_rows) that
    /// share a significant word with an article of their unit (by unit_key) scoring at least
    /// `min_score`: the best scoring article, ties going to the one sharing the rarer words,
    /// then to the one priced last; and a close rival at another price. In the order the
    /// review shows them: the rows whose best scores below 1 first, then the others, each in
    /// the order of `positions`. Throws LibraryError.
    std::vector<Proposal> propose(const RowList& rows, const std::vector<std::size_t>& positions,
                                  double min_score = 0.5);

    /// Every observation as one line of compact JSON (see observation_lines.h), oldest first.
    void export_lines(const TextSink& sink);

    /// Adds the observations of library lines, all or none, skipping those already held.
    /// Throws LibraryError naming the line of a line that cannot be read.
    ImportReport import_lines(std::string_view text);

    /// Price articles and their observations; resource lines are counted apart.
    std::size_t article_count();
    std::size_t observation_count();
    std::size_t resource_count();

private:
    LearnReport learn_once(const Project& project, const ProjectSource& source);
    ImportReport import_once(const std::vector<ObservationLine>& lines);

    struct Connection;
    // `natures` is the SQL condition on the article's nature, `values` what it binds.
    std::vector<SearchHit> search_articles(std::string_view text, std::string_view unit,
                                           std::string_view natures,
                                           const std::vector<std::string>& values,
                                           std::size_t limit);
    std::unique_ptr<Connection> connection_;
};

/// Writes each proposal's price into its row's "prix_unit" (in its place, or last when the
/// row has none), and its build-up into the row's "sous_detail" when the row has none, every
/// other member of the row kept as it was.
void apply_proposals(RowList& rows, const std::vector<Proposal>& proposals);

} // namespace bordereau::library
