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
/// Prints MONTANT [DEVISE] in French words, the currency MAD by default.
int run_en_lettres(Arguments args);

/// Prints the usage text on standard error and returns 2.
int usage_error();

/// An argument such as "--inconnu": a usage error rather than a file name ("-" alone is a name).
inline bool looks_like_option(std::string_view arg) {
    return arg.size() > 1 && arg[0] == '-';
}

} // namespace bordereau::cli
