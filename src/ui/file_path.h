#pragma once

#include <QString>

#include <filesystem>

namespace bordereau {

/// A file name as the dialogs and the command line give it, in the form the file system takes.
std::filesystem::path file_path(const QString& name);

} // namespace bordereau
