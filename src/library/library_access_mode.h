#pragma once

#include <filesystem>

namespace bordereau::library {

/// How a connection reaches a library's SQLite file.
enum class SqliteAccess {
    ReadWrite, ///< reading and writing, the file created when absent
    ReadOnly,  ///< reading only, through the write-ahead log other programs keep beside it
    /// Reading only, taking no lock and making no -wal or -shm file beside it: for a file no
    /// program has open for writing (none keeps a write-ahead log beside it).
    Unshared,
};

/// Whether the library `file` (which exists) can be written: the file and its folder, where
/// SQLite keeps its log, are writable and not marked read-only. A file whose permissions
/// allow nobody to write counts as read-only even to the administrator, who could.
bool library_writable(const std::filesystem::path& file);

/// How to read the library `file` without writing anything beside it: Unshared when no
/// program keeps a write-ahead log beside it, ReadOnly otherwise.
SqliteAccess reading_access(const std::filesystem::path& file);

} // namespace bordereau::library
