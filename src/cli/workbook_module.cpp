#include "cli/document_module.h"

#include "export/build_up_workbook.h"
#include "export/excel_generator.h"
#include "export/statement_workbook.h"

#include <type_traits>

static_assert(std::is_same_v<decltype(bordereau_write_workbook), bordereau::cli::WriteDocument>,
              "the CLI calls the entry as a WriteDocument");

void bordereau_write_workbook(const std::filesystem::path& path, const bordereau::Project& project,
                              bordereau::DocumentKind kind,
                              bordereau::cli::DocumentOutcome& outcome) noexcept {
    bordereau::cli::report_outcome(outcome, [&path, &project, kind] {
        if (kind == bordereau::DocumentKind::SousDetail) {
            bordereau::generate_build_up_workbook(path, project);
        } else {
            bordereau::generate_bordereau(path, project, kind);
        }
    });
}

static_assert(
    std::is_same_v<decltype(bordereau_write_statement_workbook), bordereau::cli::WriteStatement>,
    "the CLI calls the entry as a WriteStatement");

void bordereau_write_statement_workbook(const std::filesystem::path& path,
                                        const bordereau::Project& project,
                                        bordereau::StatementDocument document,
                                        std::size_t situation,
                                        bordereau::cli::DocumentOutcome& outcome) noexcept {
    bordereau::cli::report_outcome(outcome, [&path, &project, document, situation] {
        bordereau::generate_statement_workbook(path, project, document, situation);
    });
}
