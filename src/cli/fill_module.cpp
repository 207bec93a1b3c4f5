#include "cli/commands.h"
#include "cli/document_module.h"

#include "fill/buyer_check.h"
#include "fill/buyer_file.h"

#include <type_traits>

static_assert(std::is_same_v<decltype(bordereau_check_buyer_file), bordereau::cli::CheckBuyerFile>,
              "the CLI calls the entry as a CheckBuyerFile");
static_assert(std::is_same_v<decltype(bordereau_fill_buyer_file), bordereau::cli::FillBuyerFile>,
              "the CLI calls the entry as a FillBuyerFile");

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

void bordereau_check_buyer_file(const std::filesystem::path& buyer,
                                const bordereau::Project& project, std::vector<std::string>& lines,
                                bordereau::cli::DocumentOutcome& outcome) noexcept {
    bordereau::cli::report_outcome(outcome,
                                   [&] { lines = bordereau::buyer_file_findings(buyer, project); });
}

void bordereau_fill_buyer_file(const std::filesystem::path& buyer,
                               const bordereau::Project& project,
                               const std::filesystem::path& output, std::vector<std::string>& lines,
                               bordereau::cli::DocumentOutcome& outcome) noexcept {
    bordereau::cli::report_outcome(outcome, [&] {
        lines = bordereau::fill_summary_lines(bordereau::fill_buyer_file(buyer, project, output));
    });
}
