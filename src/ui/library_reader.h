#pragma once

#include "library/price_library.h"
#include "model/row_list.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace bordereau {

/// The library's searches and proposals, run on a thread of their own so that the window
/// keeps answering while a long search or a slow server works. That thread owns its own
/// PriceLibrary (one per thread), opened on first use. Answers come back to the window's
/// thread as signals; only the latest search is answered, the ones it replaced being dropped
/// unrun.
class LibraryReader : public QObject {
    Q_OBJECT

public:
    explicit LibraryReader(QObject* parent = nullptr);
    /// Waits for the search or proposal under way, then closes the library on its thread.
    ~LibraryReader() override;
    LibraryReader(const LibraryReader&) = delete;
    LibraryReader& operator=(const LibraryReader&) = delete;

    /// Reads the library at `location` from now on, opening it on the next request.
    void use(const QString& location);
    /// Opens the library at `location` on the thread and, once it is accepted, reads it from
    /// now on: opened() or refused() says how it went; until then the library in use stays.
    void try_location(const QString& location);
    /// Searches as PriceLibrary::search does; found() or search_failed() answers unless
    /// another search or forget_search() comes first.
    void search(const QString& text, const QString& unit, std::size_t limit);
    /// Drops the search not yet answered.
    void forget_search();
    /// Proposes prices as PriceLibrary::propose does, from a copy of `rows`; proposed() or
    /// propose_failed() answers with the number this returns.
    std::uint64_t propose(const RowList& rows, const std::vector<std::size_t>& positions);

signals:
    /// The latest search's articles, and whether the library can only be read.
    void found(const std::vector<library::SearchHit>& hits, bool read_only);
    /// The latest search failed; `message` says why, in French.
    void search_failed(const QString& message);
    void proposed(std::uint64_t request, const std::vector<library::Proposal>& proposals);
    void propose_failed(std::uint64_t request, const QString& message);
    /// try_location's library was opened and is the one read from now on.
    void opened(const QString& location);
    /// try_location's library could not be opened; the one in use stays.
    void refused(const QString& location, const QString& message);

private:
    // What lives on the reader's thread and is touched nowhere else.
    struct Store {
        QString location;
        std::unique_ptr<library::PriceLibrary> library;
        library::PriceLibrary& opened();
    };

    // Runs `job` on the reader's thread, after the jobs asked before it.
    template <typename Job> void on_thread(Job job);
    // Runs `answer` on the window's thread, unless this object is gone by then.
    template <typename Answer> void answer(Answer answer);

    QThread thread_;
    QObject* worker_ = nullptr;
    Store store_;
    std::atomic<std::uint64_t> latest_search_{0};
    std::uint64_t requests_ = 0;
};

} // namespace bordereau
