#pragma once

#include <filesystem>
#include <string>

namespace bordereau::library {

/// What went wrong with the library `file` when SQLite gave the result `code` (its primary
/// code, or an extended one), in French, naming the file: SQLite's own English words are
/// never shown.
std::string sqlite_failure(const std::filesystem::path& file, int code);

/// The refusal to write the library `file`, which can only be read, in French.
std::string read_only_library(const std::filesystem::path& file);

} // namespace bordereau::library
