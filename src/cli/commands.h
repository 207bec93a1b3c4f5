#pragma once

#include <span>
#include <string_view>

namespace bordereau::cli {

/// Each subcommand takes the arguments after its name and returns the exit code:
/// 0 success, 1 refused input or failed write (French message on standard error),
/// 2 wrong usage.
using Arguments = std::span<const std::string_view>;

int run_verifier(Arguments args);
int run_normaliser(Arguments args);

/// Prints the usage text on standard error and returns 2.
int usage_error();

} // namespace bordereau::cli
