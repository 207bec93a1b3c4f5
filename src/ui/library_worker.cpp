/*
 * Runs the price library's work on two background lanes, one for reading and one for learning, and
 * brings the results back to the window's thread as signals. A public call copies its arguments
 * into a job, on_thread() queues the job on a lane, and answer() queues the resulting signal back.
 * Searches carry a number that is compared with a shared counter, so an overtaken one falls
 * silent; proposals and learns return a number that their answer repeats. Each lane's store is
 * left to the jobs run on its thread.
 */
#include "ui/library_worker.h"

#include "library/library_error.h"
#include "ui/action_guard.h"
#include "ui/file_path.h"

#include <exception>
#include <utility>

namespace bordereau {

// parse() only serves to tell a server from a file here: for a file its result is dropped and the
// location built again from the name.
library::LibraryLocation library_location(const QString& location) {
    library::LibraryLocation parsed = library::LibraryLocation::parse(location.toStdString());
    // A file's name takes the file system's own encoding, as the dialogs give it.
    return parsed.is_server() ? parsed : library::LibraryLocation(file_path(location));
}

// Opens on first use and again after the store was emptied. If opening throws, `library` stays
// null and the next request tries once more.
library::PriceLibrary& LibraryWorker::Store::opened() {
    if (!library) {
        library = std::make_unique<library::PriceLibrary>(library_location(location));
    }
    return *library;
}

LibraryWorker::Lane::Lane(const QString& name) : context(new QObject) {
    thread.setObjectName(name);
    // A queued call runs on the thread its receiver lives on: moving the context here is what
    // sends the jobs to this thread. It has no parent, as moveToThread() demands.
    context->moveToThread(&thread);
    thread.start();
}

// The blocking call is queued behind the jobs already posted, so they finish first. Run from the
// lane's own thread, it would wait for itself for ever.
LibraryWorker::Lane::~Lane() {
    // The library's connection belongs to the thread that opened it: it is closed there.
    QMetaObject::invokeMethod(
        context,
        [this] {
            store.watcher.reset();
            store.library.reset();
        },
        Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    delete context;
}

LibraryWorker::LibraryWorker(QObject* parent) : QObject(parent) {}

// Raising both counters makes the searches still waiting return at once when their turn comes, so
// that stopping the lanes does not wait for them.
LibraryWorker::~LibraryWorker() {
    ++latest_search_;
    ++latest_resource_search_;
}

template <typename Job> void LibraryWorker::on_thread(Lane& lane, Job job) {
    QMetaObject::invokeMethod(lane.context, std::move(job), Qt::QueuedConnection);
}

template <typename Answer> void LibraryWorker::answer(Answer answer) {
    QMetaObject::invokeMethod(this, std::move(answer), Qt::QueuedConnection);
}

// Each lane switches when its turn comes: requests made earlier still use the old library, later
// ones the new. A location that cannot be opened therefore shows as the failure of the next
// request.
void LibraryWorker::use(const QString& location) {
    for (Lane* lane : {&reading_, &learning_}) {
        on_thread(*lane, [lane, location] {
            lane->store.watcher.reset();
            lane->store.library.reset();
            lane->store.location = location;
        });
    }
}

void LibraryWorker::try_location(const QString& location) {
    on_thread(reading_, [this, location] {
        Store& store = reading_.store;
        try {
            // Opened beside the library in use: if this throws, the store has not been touched
            // yet.
            auto tried = std::make_unique<library::PriceLibrary>(library_location(location));
            store.watcher.reset();
            store.library = std::move(tried);
            store.location = location;
            watch(store.library->location());
        } catch (...) {
            const QString reason = failure_reason(std::current_exception());
            answer([this, location, reason] { emit refused(location, reason); });
            return;
        }
        // Learning follows, opening the library there on its next request.
        on_thread(learning_, [this, location] {
            learning_.store.library.reset();
            learning_.store.location = location;
        });
        // Sent after the learning lane was given its new location, so a learn asked for in reply
        // to opened() already uses the new library.
        answer([this, location] { emit opened(location); });
    });
}

void LibraryWorker::watch(const library::LibraryLocation& location) {
    if (!location.is_server()) {
        return;
    }
    try {
        reading_.store.watcher = std::make_unique<library::LibraryWatcher>(location);
    } catch (const library::LibraryError&) {
        // The library itself answered: it is used all the same, its panel refreshed by the
        // user's next search.
        return;
    }
    // Made on this thread, the watcher hears the server through this thread's event loop.
    connect(reading_.store.watcher.get(), &library::LibraryWatcher::changed, this,
            [this] { emit changed(); });
}

void LibraryWorker::search(const QString& text, const QString& unit, std::size_t limit) {
    // The number is checked before the search runs and again before its answer is emitted. If
    // searches 2 and 3 are made while 1 runs, the answer of 1 is dropped because 1 is not 3, 2
    // returns unrun, and 3 is answered.
    const std::uint64_t request = ++latest_search_;
    on_thread(reading_, [this, request, text, unit, limit] {
        // Replaced while it waited: the newer search answers instead.
        if (request != latest_search_) {
            return;
        }
        try {
            library::PriceLibrary& library = reading_.store.opened();
            std::vector<library::SearchHit> hits =
                library.search(text.toStdString(), unit.toStdString(), limit);
            const bool read_only = library.read_only();
            answer([this, request, hits = std::move(hits), read_only] {
                if (request == latest_search_) {
                    emit found(hits, read_only);
                }
            });
        } catch (...) {
            const QString reason = failure_reason(std::current_exception());
            answer([this, request, reason] {
                if (request == latest_search_) {
                    emit search_failed(reason);
                }
            });
        }
    });
}

void LibraryWorker::forget_search() {
    ++latest_search_;
}

void LibraryWorker::search_resources(const QString& text, std::optional<Nature> nature,
                                     std::size_t limit) {
    // A counter of its own, so that a resource search does not cancel an article search, nor the
    // reverse.
    const std::uint64_t request = ++latest_resource_search_;
    on_thread(reading_, [this, request, text, nature, limit] {
        if (request != latest_resource_search_) {
            return;
        }
        try {
            std::vector<library::SearchHit> hits =
                reading_.store.opened().search_resources(text.toStdString(), nature, {}, limit);
            answer([this, request, hits = std::move(hits)] {
                if (request == latest_resource_search_) {
                    emit resources_found(hits);
                }
            });
        } catch (...) {
            const QString reason = failure_reason(std::current_exception());
            answer([this, request, reason] {
                if (request == latest_resource_search_) {
                    emit resources_failed(reason);
                }
            });
        }
    });
}

// Both lanes draw from one counter, so a number in failed() points to a single request. The answer
// is queued, so a caller on the window's thread has the number before the signal arrives.
template <typename Job> std::uint64_t LibraryWorker::request(Lane& lane, Job job) {
    const std::uint64_t number = ++requests_;
    on_thread(lane, [this, &lane, number, job = std::move(job)] {
        try {
            job(number, lane.store.opened());
        } catch (...) {
            const QString reason = failure_reason(std::current_exception());
            answer([this, number, reason] { emit failed(number, reason); });
        }
    });
    return number;
}

std::uint64_t LibraryWorker::propose(const RowList& rows,
                                     const std::vector<std::size_t>& positions) {
    return request(reading_,
                   [this, rows, positions](std::uint64_t number, library::PriceLibrary& library) {
                       std::vector<library::Proposal> proposals = library.propose(rows, positions);
                       answer([this, number, proposals = std::move(proposals)] {
                           emit proposed(number, proposals);
                       });
                   });
}

std::uint64_t LibraryWorker::learn(const Project& project, const library::ProjectSource& source) {
    return request(learning_,
                   [this, project, source](std::uint64_t number, library::PriceLibrary& library) {
                       const library::LearnReport report = library.learn(project, source);
                       answer([this, number, report] { emit learned(number, report); });
                   });
}

} // namespace bordereau
