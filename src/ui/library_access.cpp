/*
 * Opens the price library on first use and keeps it in library_ for later calls. The path is read
 * from the settings when needed, with the default library as fallback, while choose replaces the
 * open library and then saves its path.
 */
#include "ui/library_access.h"

#include "library/price_library.h"
#include "ui/file_path.h"

#include <QFile>
#include <QSettings>

#include <filesystem>

namespace bordereau {

namespace {

const QString kPathKey = QStringLiteral("bibliotheque/fichier");
const QString kLearnOnSaveKey = QStringLiteral("bibliotheque/apprendre_a_l_enregistrement");

} // namespace

LibraryAccess::LibraryAccess() = default;

LibraryAccess::~LibraryAccess() = default;

QString LibraryAccess::path() const {
    QString saved = QSettings().value(kPathKey).toString();
    if (!saved.isEmpty()) {
        return saved;
    }
    const std::filesystem::path shared = library::default_library_path();
    return QFile::decodeName(QByteArray::fromStdString(shared.string()));
}

void LibraryAccess::choose(const QString& path) {
    // Opened before anything changes: a refused file leaves the user with the library they had.
    auto chosen = std::make_unique<library::PriceLibrary>(file_path(path));
    // The library open until now is destroyed here, so references that library() returned earlier
    // must not be used after this call.
    library_ = std::move(chosen);
    QSettings().setValue(kPathKey, path);
}

library::PriceLibrary& LibraryAccess::library() {
    if (!library_) {
        library_ = std::make_unique<library::PriceLibrary>(file_path(path()));
    }
    return *library_;
}

bool LibraryAccess::learns_on_save() {
    return QSettings().value(kLearnOnSaveKey, true).toBool();
}

void LibraryAccess::set_learns_on_save(bool on) {
    QSettings().setValue(kLearnOnSaveKey, on);
}

} // namespace bordereau
