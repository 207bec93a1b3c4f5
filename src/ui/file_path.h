#pragma once

#include <QString>

#include <filesystem>

namespace bordereau {

/// A file name as the dialogs and the command line give it, in the form the file system takes.
std::filesystem::path file_path(const QString& name);

/// Throws ProjectError naming `path` when it exists and is not a regular file: opening a FIFO
/// or a device would block the window until something writes to it, or read forever. A
/// missing or unreadable file is left to its reader to name.
void check_regular_file(const QString& path);

} // namespace bordereau
