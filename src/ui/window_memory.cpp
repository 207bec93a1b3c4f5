#include "ui/window_memory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QWidget>

namespace bordereau {

namespace {

const QString kGeometryKey = QStringLiteral("fenetre/geometrie");
const QString kFolderKey = QStringLiteral("fichiers/dernier_dossier");

} // namespace

void restore_window_geometry(QWidget& window) {
    const QByteArray geometry = QSettings().value(kGeometryKey).toByteArray();
    // Qt fits a saved geometry to the screens there are now, so that a window closed on a
    // screen since unplugged does not open out of sight.
    if (!geometry.isEmpty()) {
        window.restoreGeometry(geometry);
    }
}

void save_window_geometry(const QWidget& window) {
    QSettings().setValue(kGeometryKey, window.saveGeometry());
}

QString last_folder() {
    const QString folder = QSettings().value(kFolderKey).toString();
    return !folder.isEmpty() && QDir(folder).exists() ? folder : QString();
}

void remember_folder_of(const QString& file) {
    QSettings().setValue(kFolderKey, QFileInfo(file).absolutePath());
}

} // namespace bordereau
