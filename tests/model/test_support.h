#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau::test {

/// A fresh empty folder under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
    /// The names of the folder's entries, sorted.
    std::vector<std::string> entries() const;

private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view content);

/// Runs `action` and returns the message of the ProjectError it throws; fails the
/// current test (and returns "") when it returns normally or throws anything else.
std::string project_error_message(const std::function<void()>& action);

/// The text with control bytes and non-ASCII shown as escapes, for failure output.
std::string printable(std::string_view text);

} // namespace bordereau::test
