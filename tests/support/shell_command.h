#pragma once

#include <string>

namespace bordereau::test {

struct CommandResult {
    int exit_code;
    std::string output;
};

/// Runs a shell command line and returns its exit code and what it wrote on standard output.
CommandResult run_command(const std::string& command_line);

/// `text` quoted for the shell.
std::string shell_quote(const std::string& text);

} // namespace bordereau::test
