/*
 * Runs command lines through the shell for tests and quotes the arguments put into them.
 */
#include "shell_command.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <sys/wait.h>

namespace bordereau::test {

CommandResult run_command(const std::string& command_line) {
    FILE* pipe = popen(command_line.c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("popen failed: " + command_line);
    }
    std::string output;
    std::array<char, 4096> buffer;
    std::size_t count;
    // Reads to the end of output before pclose(), so the child is not left with a closed pipe.
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        output.append(buffer.data(), count);
    }
    const int status = pclose(pipe);
    // A shell ended by a signal has no exit code and gives -1.
    return CommandResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

} // namespace bordereau::test
