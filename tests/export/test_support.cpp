/*
 * Gives tests a scratch folder, whole-file reading and writing, sorted folder listings and shell
 * command execution. Arguments placed in a command line for run_command can go through shell_quote
 * first, since popen hands the line to a shell.
 */
#include "test_support.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace bordereau::test {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bordereau-export-XXXXXX");
    // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable buffer, and pattern
    // then holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void write_file(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::vector<std::string> folder_names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

CommandResult run_command(const std::string& command_line) {
    FILE* pipe = popen(command_line.c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("popen failed: " + command_line);
    }
    std::string output;
    std::array<char, 4096> buffer;
    std::size_t count;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        output.append(buffer.data(), count);
    }
    const int status = pclose(pipe);
    // A command ended by a signal has no exit status and yields -1.
    return CommandResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // A single quote cannot be escaped inside single quotes, so each one closes the string,
        // adds \' and reopens it: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

} // namespace bordereau::test
