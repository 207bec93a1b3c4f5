#pragma once

#include <cstdint>
#include <filesystem>

namespace bordereau::library {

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
/// version, its tables and the integrity of its pages. Throws LibraryError with a French
/// message for a folder, an unreadable file, a text or other non-SQLite file, a truncated or
/// damaged file, another program's database, or a library of a newer version.
LibraryFileState check_library_file(const std::filesystem::path& path);

} // namespace bordereau::library
