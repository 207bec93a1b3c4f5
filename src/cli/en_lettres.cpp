#include "cli/commands.h"

#include "cli/terminal_text.h"
#include "model/amount_words.h"
#include "model/number.h"
#include "json/errors.h"

#include <cstdio>
#include <optional>
#include <string>

namespace bordereau::cli {

namespace {

std::optional<double> read_amount(std::string_view text) {
    try {
        return read_number(text);
    } catch (const NumberError&) {
        return std::nullopt;
    }
}

} // namespace

int run_en_lettres(Arguments args) {
    if (args.empty() || args.size() > 2)
        return usage_error();
    const std::optional<double> amount = read_amount(args[0]);
    // "-12.5" is an amount; "--devise" is an option this command does not have.
    if (!amount && looks_like_option(args[0]))
        return usage_error();
    if (args.size() == 2 && looks_like_option(args[1]))
        return usage_error();
    if (!amount) {
        print_line(stderr,
                   "Montant illisible : « " + std::string(args[0]) + " » n'est pas un nombre.");
        return 1;
    }
    // Spelled from the typed digits, not from the nearest double: 80000000000000.49 keeps its
    // centimes. Raises the French reason for an infinite, NaN, too long or too large amount.
    const std::string words = typed_amount_in_words(args[0], args.size() == 2 ? args[1] : "MAD");
    if (print_line(stdout, words) && std::fflush(stdout) == 0)
        return 0;
    std::fputs("Impossible d'écrire le montant en lettres sur la sortie standard.\n", stderr);
    return 1;
}

} // namespace bordereau::cli
