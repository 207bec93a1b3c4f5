#pragma once

#include "library/learned_project.h"
#include "library/library_location.h"
#include "library/library_watcher.h"
#include "library/price_library.h"
#include "model/project.h"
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

/// The window's price library, used on a thread of its own so that the window keeps
/// answering while a long search or a slow server works. That thread owns the PriceLibrary
/// (one per thread), opened on first use, and runs the requests in the order they are made.
/// Answers come back to the window's thread as signals; only the latest search is answered,
/// the ones it replaced being dropped unrun.
class LibraryWorker : public QObject {
    Q_OBJECT

public:
    explicit LibraryWorker(QObject* parent = nullptr);
    /// Waits for the request under way, then closes the library on its thread.
    ~LibraryWorker() override;
    LibraryWorker(const LibraryWorker&) = delete;
    LibraryWorker& operator=(const LibraryWorker&) = delete;

    /// Uses the library at `location` (a file, or a postgresql:// URL) from now on, opening
    /// it on the next request.
    void use(const QString& location);
    /// Opens the library at `location` on the thread and, once it is accepted, uses it from
    /// now on: opened() or refused() says how it went; until then the library in use stays.
    void try_location(const QString& location);

    /// Searches as PriceLibrary::search does; found() or search_failed() answers unless
    /// another search or forget_search() comes first.
    void search(const QString& text, const QString& unit, std::size_t limit);
    /// Drops the search not yet answered.
    void forget_search();
    /// Proposes prices as PriceLibrary::propose does, from a copy of `rows`; proposed() or
    /// failed() answers with the number this returns.
    std::uint64_t propose(const RowList& rows, const std::vector<std::size_t>& positions);
    /// Learns a copy of `project` as PriceLibrary::learn does; learned() or failed() answers
    /// with the number this returns.
    std::uint64_t learn(const Project& project, const library::ProjectSource& source);

signals:
    /// The latest search's articles, and whether the library can only be read.
    void found(const std::vector<library::SearchHit>& hits, bool read_only);
    /// The latest search failed; `message` says why, in French.
    void search_failed(const QString& message);
    void proposed(std::uint64_t request, const std::vector<library::Proposal>& proposals);
    void learned(std::uint64_t request, const library::LearnReport& report);
    /// Proposing or learning failed; `message` says why, in French.
    void failed(std::uint64_t request, const QString& message);
    /// try_location's library was opened and is the one used from now on.
    void opened(const QString& location);
    /// try_location's library could not be opened; the one in use stays.
    void refused(const QString& location, const QString& message);
    /// The shared library in use was written, by this window or another program.
    void changed();

private:
    // What lives on the worker's thread and is touched nowhere else.
    struct Store {
        QString location;
        std::unique_ptr<library::PriceLibrary> library;
        std::unique_ptr<library::LibraryWatcher> watcher;
        library::PriceLibrary& opened();
    };

    // Listens, on the thread, to the shared library just opened; a file has nothing to hear.
    void watch(const library::LibraryLocation& location);

    // Runs `job` on the worker's thread, after the jobs asked before it.
    template <typename Job> void on_thread(Job job);
    // Runs `answer` on the window's thread, unless this object is gone by then.
    template <typename Answer> void answer(Answer answer);
    // Runs `job` on the thread with the library; `failed` answers its exception.
    template <typename Job> std::uint64_t request(Job job);

    QThread thread_;
    QObject* context_ = nullptr;
    Store store_;
    std::atomic<std::uint64_t> latest_search_{0};
    std::uint64_t requests_ = 0;
};

/// The library at `location`: a postgresql:// URL names a server, anything else a file.
/// Throws LibraryError for a URL that cannot be read.
library::LibraryLocation library_location(const QString& location);

} // namespace bordereau
