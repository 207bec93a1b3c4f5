#include "cli/commands.h"
#include "cli/document_module.h"

void bordereau_run_command(std::span<const std::string_view> args, int& status,
                           bordereau::cli::DocumentOutcome& outcome) noexcept {
    bordereau::cli::report_outcome(
        outcome, [&args, &status] { status = bordereau::cli::run_remplir(args); });
}

void bordereau_run_buyer_check(std::span<const std::string_view> args, int& status,
                               bordereau::cli::DocumentOutcome& outcome) noexcept {
    bordereau::cli::report_outcome(
        outcome, [&args, &status] { status = bordereau::cli::run_buyer_check(args); });
}
