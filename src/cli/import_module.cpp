#include "cli/commands.h"
#include "cli/document_module.h"

#include <type_traits>

static_assert(std::is_same_v<decltype(bordereau_run_command), bordereau::cli::RunCommand>,
              "the CLI calls the entry as a RunCommand");

void bordereau_run_command(std::span<const std::string_view> args, int& status,
                           bordereau::cli::DocumentOutcome& outcome) noexcept {
    bordereau::cli::report_outcome(
        outcome, [&args, &status] { status = bordereau::cli::run_importer(args); });
}

void bordereau_run_prices(std::span<const std::string_view> args, int& status,
                          bordereau::cli::DocumentOutcome& outcome) noexcept {
    bordereau::cli::report_outcome(outcome,
                                   [&args, &status] { status = bordereau::cli::run_prix(args); });
}
