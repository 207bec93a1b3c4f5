#pragma once

#include <cstdint>
#include <filesystem>

namespace bordereau::library {

class SqlConnection;

/// The mark a price library carries in its SQLite header ("application_id"): "BdPx".
inline constexpr std::int32_t kLibraryApplicationId = 0x42645078;

/// The version of the library's tables this program writes ("user_version"). Version 1 had
/// no imposed-bordereau flag and no index of observations by article; version 2 no resource
/// lines and no build-ups.
inline constexpr int kLibraryVersion = 3;

/// What is found at a library's path before it is opened for writing.
enum class LibraryFileState {
    Absent, ///< no file, or an empty one: a new library is made there
    Library ///< a sound library of this version or an earlier one
};

/// Looks at the file at `path` without writing anything: its SQLite header, its mark, its
/// version and its tables. Throws LibraryError with a French message for a folder, an
/// unreadable file, a text or other non-SQLite file, a truncated file, another program's
/// database, or a library of a newer version.
LibraryFileState check_library_file(const std::filesystem::path& path);

/// Reads every page of the library open on `connection` (SQLite's quick_check: up to a second
/// on a large library, so done before a first write only, never to open or search). Throws
/// LibraryError, naming the file and saying it was not changed, when a page is damaged.
void check_library_pages(SqlConnection& connection);

} // namespace bordereau::library
