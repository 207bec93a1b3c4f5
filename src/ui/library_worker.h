#pragma once

#include "buildup/resource_line.h"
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
#include <optional>
#include <vector>

namespace bordereau {

/// The window's price library, used off the window's thread so that the window keeps
/// answering while a long search or a slow server works. Reading (searches, proposals) and
/// learning each have a thread of their own, owning a PriceLibrary of its own (one per
/// thread) opened on first use: a learn waiting for another program's write lock holds up no
/// search. Each thread runs its requests in the order they are made. Answers come back to the
/// window's thread as signals; only the latest search of each kind is answered, the ones it
/// replaced being dropped unrun.
class LibraryWorker : public QObject {
    Q_OBJECT

public:
    explicit LibraryWorker(QObject* parent = nullptr);
    /// Waits for the requests under way, then closes each library on its thread.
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
    /// Searches the resource lines as PriceLibrary::search_resources does;
    /// resources_found() or resources_failed() answers unless another such search comes first.
    void search_resources(const QString& text, std::optional<Nature> nature, std::size_t limit);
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
    /// The latest resource search's lines.
    void resources_found(const std::vector<library::SearchHit>& hits);
    /// The latest resource search failed; `message` says why, in French.
    void resources_failed(const QString& message);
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

    // A thread, the object its jobs run in, and its library.
    struct Lane {
        explicit Lane(const QString& name);
        // Closes the library on its thread, then stops the thread.
        ~Lane();
        Lane(const Lane&) = delete;
        Lane& operator=(const Lane&) = delete;

        QThread thread;
        QObject* context;
        Store store;
    };

    // Listens, on the reading thread, to the shared library just opened; a file has nothing
    // to hear.
    void watch(const library::LibraryLocation& location);

    // Runs `job` on `lane`'s thread, after the jobs asked of it before.
    template <typename Job> static void on_thread(Lane& lane, Job job);
    // Runs `answer` on the window's thread, unless this object is gone by then.
    template <typename Answer> void answer(Answer answer);
    // Runs `job` on `lane`'s thread with its library; `failed` answers its exception.
    template <typename Job> std::uint64_t request(Lane& lane, Job job);

    // Declared before the lanes, whose jobs read them until the lanes stop.
    std::atomic<std::uint64_t> latest_search_{0};
    std::atomic<std::uint64_t> latest_resource_search_{0};
    std::uint64_t requests_ = 0;
    // Learning is declared first so that it stops last: a reading job may hand it a library.
    Lane learning_{QStringLiteral("bibliotheque-ecriture")};
    Lane reading_{QStringLiteral("bibliotheque-lecture")};
};

/// The library at `location`: a postgresql:// URL names a server, anything else a file.
/// Throws LibraryError for a URL that cannot be read.
library::LibraryLocation library_location(const QString& location);

} // namespace bordereau
