#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bordereau::test {

/// A fresh empty folder under the system's temporary folder, removed with its content.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& content);

/// The names in `folder`, sorted.
std::vector<std::string> folder_names(const std::filesystem::path& folder);

struct CommandResult {
    int exit_code;
    std::string output;
};

/// Runs a shell command line and returns its exit code and what it wrote on standard output.
CommandResult run_command(const std::string& command_line);

/// `text` quoted for the shell.
std::string shell_quote(const std::string& text);

} // namespace bordereau::test
