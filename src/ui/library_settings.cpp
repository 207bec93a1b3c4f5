/*
 * Reads and writes the library's choices in QSettings: its file, the shared server and whether
 * saving teaches it. Nothing is cached, so a value set here is what the next read returns.
 */
#include "ui/library_settings.h"

#include "library/price_library.h"

#include <QFile>
#include <QSettings>

#include <filesystem>

namespace bordereau {

namespace {

const QString kFileKey = QStringLiteral("bibliotheque/fichier");
const QString kServerKey = QStringLiteral("bibliotheque/serveur");
const QString kLearnOnSaveKey = QStringLiteral("bibliotheque/apprendre_a_l_enregistrement");

} // namespace

QString LibrarySettings::file() {
    QString saved = QSettings().value(kFileKey).toString();
    if (!saved.isEmpty()) {
        return saved;
    }
    // The default is worked out at each call and not saved; an empty saved path also leads here.
    const std::filesystem::path shared = library::default_library_path();
    return QFile::decodeName(QByteArray::fromStdString(shared.string()));
}

void LibrarySettings::set_file(const QString& path) {
    QSettings().setValue(kFileKey, path);
}

QString LibrarySettings::server() {
    // Empty when no server is kept, which is also the state set_server leaves when given an empty
    // URL.
    return QSettings().value(kServerKey).toString();
}

void LibrarySettings::set_server(const QString& url) {
    if (url.isEmpty()) {
        QSettings().remove(kServerKey);
    } else {
        QSettings().setValue(kServerKey, url);
    }
}

bool LibrarySettings::learns_on_save() {
    // On until the user turns it off.
    return QSettings().value(kLearnOnSaveKey, true).toBool();
}

void LibrarySettings::set_learns_on_save(bool on) {
    QSettings().setValue(kLearnOnSaveKey, on);
}

} // namespace bordereau
