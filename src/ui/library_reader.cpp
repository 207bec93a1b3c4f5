/*
 * Runs the price library's slow calls on a second thread and brings the results back as signals.
 * Requests become jobs queued to `worker_`, which lives on that thread, so they run one at a time
 * in the order asked and `store_` needs no lock. A job catches its own exceptions and posts its
 * outcome through answer(), which emits on this object's thread. Searches are numbered by
 * `latest_search_` and dropped once outdated, while proposals carry their own number back to the
 * caller.
 */
#include "ui/library_reader.h"

#include "ui/action_guard.h"
#include "ui/file_path.h"

#include <exception>
#include <utility>

namespace bordereau {

library::PriceLibrary& LibraryReader::Store::opened() {
    // If opening throws, `library` stays null and the next request tries again.
    if (!library) {
        library = std::make_unique<library::PriceLibrary>(file_path(location));
    }
    return *library;
}

// `worker_` has no parent because Qt refuses to move an object that has one to another thread; the
// destructor deletes it instead.
LibraryReader::LibraryReader(QObject* parent) : QObject(parent), worker_(new QObject) {
    thread_.setObjectName(QStringLiteral("bibliotheque"));
    worker_->moveToThread(&thread_);
    thread_.start();
}

LibraryReader::~LibraryReader() {
    // Outdates the searches still queued, so they return without running and the blocking call
    // below waits less.
    ++latest_search_;
    // The library's connection belongs to the thread that opened it: it is closed there.
    QMetaObject::invokeMethod(
        worker_, [this] { store_.library.reset(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    // The thread must have ended before `worker_` and the QThread itself are destroyed.
    thread_.wait();
    delete worker_;
}

template <typename Job> void LibraryReader::on_thread(Job job) {
    QMetaObject::invokeMethod(worker_, std::move(job), Qt::QueuedConnection);
}

template <typename Answer> void LibraryReader::answer(Answer answer) {
    QMetaObject::invokeMethod(this, std::move(answer), Qt::QueuedConnection);
}

void LibraryReader::use(const QString& location) {
    on_thread([this, location] {
        // Closed inside the job, on the thread that opened it, and after the requests made earlier
        // have used it.
        store_.library.reset();
        store_.location = location;
    });
}

void LibraryReader::try_location(const QString& location) {
    on_thread([this, location] {
        try {
            // Opened into a local first: if this throws, `store_` still holds the library in use.
            auto tried = std::make_unique<library::PriceLibrary>(file_path(location));
            store_.library = std::move(tried);
            store_.location = location;
        } catch (...) {
            const QString reason = failure_reason(std::current_exception());
            answer([this, location, reason] { emit refused(location, reason); });
            return;
        }
        answer([this, location] { emit opened(location); });
    });
}

void LibraryReader::search(const QString& text, const QString& unit, std::size_t limit) {
    // Atomic because the caller's thread raises it while jobs compare it on the reader's thread.
    const std::uint64_t request = ++latest_search_;
    on_thread([this, request, text, unit, limit] {
        // Replaced while it waited: the newer search answers instead.
        if (request != latest_search_) {
            return;
        }
        try {
            library::PriceLibrary& library = store_.opened();
            std::vector<library::SearchHit> hits =
                library.search(text.toStdString(), unit.toStdString(), limit);
            const bool read_only = library.read_only();
            answer([this, request, hits = std::move(hits), read_only] {
                // Checked again because a newer search may have been asked during the run: if 8 is
                // asked while 7 runs, 7 finishes but its articles are not shown.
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

void LibraryReader::forget_search() {
    // No search bears the new number, so neither a queued job nor a posted answer matches it.
    ++latest_search_;
}

std::uint64_t LibraryReader::propose(const RowList& rows,
                                     const std::vector<std::size_t>& positions) {
    const std::uint64_t request = ++requests_;
    // `rows` and `positions` are captured by copy, so the caller may go on editing its rows
    // meanwhile.
    on_thread([this, request, rows, positions] {
        try {
            std::vector<library::Proposal> proposals = store_.opened().propose(rows, positions);
            answer([this, request, proposals = std::move(proposals)] {
                emit proposed(request, proposals);
            });
        } catch (...) {
            const QString reason = failure_reason(std::current_exception());
            answer([this, request, reason] { emit propose_failed(request, reason); });
        }
    });
    return request;
}

} // namespace bordereau
