#include "ui/file_path.h"

#include <QFile>

namespace bordereau {

std::filesystem::path file_path(const QString& name) {
#ifdef Q_OS_WIN
    return std::filesystem::path(name.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

} // namespace bordereau
