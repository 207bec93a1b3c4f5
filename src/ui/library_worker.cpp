#include "ui/library_worker.h"

#include "library/library_error.h"
#include "ui/action_guard.h"
#include "ui/file_path.h"

#include <exception>
#include <utility>

namespace bordereau {

library::LibraryLocation library_location(const QString& location) {
    library::LibraryLocation parsed = library::LibraryLocation::parse(location.toStdString());
    // A file's name takes the file system's own encoding, as the dialogs give it.
    return parsed.is_server() ? parsed : library::LibraryLocation(file_path(location));
}

library::PriceLibrary& LibraryWorker::Store::opened() {
    if (!library) {
        library = std::make_unique<library::PriceLibrary>(library_location(location));
    }
    return *library;
}

LibraryWorker::LibraryWorker(QObject* parent) : QObject(parent), context_(new QObject) {
    thread_.setObjectName(QStringLiteral("bibliotheque"));
    context_->moveToThread(&thread_);
    thread_.start();
}

LibraryWorker::~LibraryWorker() {
    ++latest_search_;
    // The library's connection belongs to the thread that opened it: it is closed there.
    QMetaObject::invokeMethod(
        context_,
        [this] {
            store_.watcher.reset();
            store_.library.reset();
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    delete context_;
}

template <typename Job> void LibraryWorker::on_thread(Job job) {
    QMetaObject::invokeMethod(context_, std::move(job), Qt::QueuedConnection);
}

template <typename Answer> void LibraryWorker::answer(Answer answer) {
    QMetaObject::invokeMethod(this, std::move(answer), Qt::QueuedConnection);
}

void LibraryWorker::use(const QString& location) {
    on_thread([this, location] {
        store_.watcher.reset();
        store_.library.reset();
        store_.location = location;
    });
}

void LibraryWorker::try_location(const QString& location) {
    on_thread([this, location] {
        try {
            auto tried = std::make_unique<library::PriceLibrary>(library_location(location));
            store_.watcher.reset();
            store_.library = std::move(tried);
            store_.location = location;
            watch(store_.library->location());
        } catch (...) {
            const QString reason = failure_reason(std::current_exception());
            answer([this, location, reason] { emit refused(location, reason); });
            return;
        }
        answer([this, location] { emit opened(location); });
    });
}

void LibraryWorker::watch(const library::LibraryLocation& location) {
    if (!location.is_server()) {
        return;
    }
    try {
        store_.watcher = std::make_unique<library::LibraryWatcher>(location);
    } catch (const library::LibraryError&) {
        // The library itself answered: it is used all the same, its panel refreshed by the
        // user's next search.
        return;
    }
    // Made on this thread, the watcher hears the server through this thread's event loop.
    connect(store_.watcher.get(), &library::LibraryWatcher::changed, this,
            [this] { emit changed(); });
}

void LibraryWorker::search(const QString& text, const QString& unit, std::size_t limit) {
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

template <typename Job> std::uint64_t LibraryWorker::request(Job job) {
    const std::uint64_t number = ++requests_;
    on_thread([this, number, job = std::move(job)] {
        try {
            job(number, store_.opened());
        } catch (...) {
            const QString reason = failure_reason(std::current_exception());
            answer([this, number, reason] { emit failed(number, reason); });
        }
    });
    return number;
}

std::uint64_t LibraryWorker::propose(const RowList& rows,
                                     const std::vector<std::size_t>& positions) {
    return request([this, rows, positions](std::uint64_t number, library::PriceLibrary& library) {
        std::vector<library::Proposal> proposals = library.propose(rows, positions);
        answer(
            [this, number, proposals = std::move(proposals)] { emit proposed(number, proposals); });
    });
}

std::uint64_t LibraryWorker::learn(const Project& project, const library::ProjectSource& source) {
    return request([this, project, source](std::uint64_t number, library::PriceLibrary& library) {
        const library::LearnReport report = library.learn(project, source);
        answer([this, number, report] { emit learned(number, report); });
    });
}

} // namespace bordereau
