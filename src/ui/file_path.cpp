#include "ui/file_path.h"

#include "json/errors.h"

#include <QFile>

#include <system_error>

namespace bordereau {

std::filesystem::path file_path(const QString& name) {
#ifdef Q_OS_WIN
    return std::filesystem::path(name.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

void check_regular_file(const QString& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file_path(path), error);
    if (error || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) {
        return;
    }
    throw ProjectError("« " + path.toStdString() + " » n'est pas un fichier ordinaire.");
}

} // namespace bordereau
