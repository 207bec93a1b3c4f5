#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau::test {

/// The whole content of the file, byte for byte; throws std::runtime_error when it cannot be read.
std::string read_file(const std::filesystem::path& path);

/// Replaces the file's content with `content`; throws std::runtime_error when it cannot be written.
void write_file(const std::filesystem::path& path, std::string_view content);

/// The names of the entries of `folder`, sorted.
std::vector<std::string> folder_names(const std::filesystem::path& folder);

} // namespace bordereau::test
