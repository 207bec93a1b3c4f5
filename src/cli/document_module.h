#pragma once

#include "export/document_format.h"
#include "export/statement_sheet.h"
#include "model/project.h"
#include "json/errors.h"

#include <exception>
#include <filesystem>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau::cli {

/// How a document written by a module ended. The CLI turns a failure back into the exception
/// it stands for, so that it prints the same message as any other failed export.
struct DocumentOutcome {
    /// None: the document is written. User: a UserError, whose message is `message`. Memory:
    /// memory ran out. Internal: any other std::exception, whose what() is `message`.
    enum class Failure { None, User, Memory, Internal };

    Failure failure = Failure::None;
    std::string message;
};

/// The one entry of a document module, as the CLI finds it by name: bordereau_write_pdf in
/// the PDF module, bordereau_write_workbook in the workbook's.
using WriteDocument = void(const std::filesystem::path& path, const Project& project,
                           DocumentKind kind, DocumentOutcome& outcome) noexcept;

/// The one entry of a command module (bordereau_run_command): runs the command with `args`
/// and says in `status` its exit status, or in `outcome` the failure that ended it.
using RunCommand = void(std::span<const std::string_view> args, int& status,
                        DocumentOutcome& outcome) noexcept;

/// The bordereau-fill module's entries for an offer, as the CLI finds them by name: the faults
/// of the buyer's file (buyer_file_findings) in `lines`, and its fill into `output`
/// (fill_buyer_file) with fill_summary_lines in `lines`.
using CheckBuyerFile = void(const std::filesystem::path& buyer, const Project& project,
                            std::vector<std::string>& lines, DocumentOutcome& outcome) noexcept;
using FillBuyerFile = void(const std::filesystem::path& buyer, const Project& project,
                           const std::filesystem::path& output, std::vector<std::string>& lines,
                           DocumentOutcome& outcome) noexcept;

/// The entry that writes a progress statement's document, in the PDF module
/// (bordereau_write_statement_pdf) and in the workbook's (bordereau_write_statement_workbook).
using WriteStatement = void(const std::filesystem::path& path, const Project& project,
                            StatementDocument document, std::size_t situation,
                            DocumentOutcome& outcome) noexcept;

/// The names under which the modules show their entries.
inline constexpr const char* kWritePdfEntry = "bordereau_write_pdf";
inline constexpr const char* kWriteWorkbookEntry = "bordereau_write_workbook";
inline constexpr const char* kWriteStatementPdfEntry = "bordereau_write_statement_pdf";
inline constexpr const char* kWriteStatementWorkbookEntry = "bordereau_write_statement_workbook";
inline constexpr const char* kRunCommandEntry = "bordereau_run_command";
inline constexpr const char* kCheckBuyerFileEntry = "bordereau_check_buyer_file";
inline constexpr const char* kFillBuyerFileEntry = "bordereau_fill_buyer_file";
/// The bordereau-import module's prix command.
inline constexpr const char* kRunPricesEntry = "bordereau_run_prices";
/// The bordereau-fill module's check of the buyer's file, run as a command.
inline constexpr const char* kRunBuyerCheckEntry = "bordereau_run_buyer_check";

/// Runs `write()` and says in `outcome` how it ended; no exception leaves it. The modules are
/// built apart from the CLI, so their exceptions stop at their entries.
template <typename Write> void report_outcome(DocumentOutcome& outcome, Write&& write) noexcept {
    using Failure = DocumentOutcome::Failure;
    // Copying the message may itself run out of memory, which is then what is reported.
    const auto report = [&outcome](Failure failure, const char* message) noexcept {
        try {
            outcome.message = message;
            outcome.failure = failure;
        } catch (const std::bad_alloc&) {
            outcome.failure = Failure::Memory;
        }
    };
    try {
        write();
        outcome.failure = Failure::None;
    } catch (const UserError& error) {
        report(Failure::User, error.what());
    } catch (const std::bad_alloc&) {
        outcome.failure = Failure::Memory;
    } catch (const std::exception& error) {
        report(Failure::Internal, error.what());
    }
}

} // namespace bordereau::cli

extern "C" {
/// Writes the project's bordereau as a PDF to `path` (generate_bordereau_pdf), with a
/// graphical application of its own on the offscreen platform unless QT_QPA_PLATFORM says
/// otherwise, and says in `outcome` how it ended. Defined by the bordereau-pdf module, which
/// the CLI loads when a PDF is asked for.
__attribute__((visibility("default"))) void
bordereau_write_pdf(const std::filesystem::path& path, const bordereau::Project& project,
                    bordereau::DocumentKind kind,
                    bordereau::cli::DocumentOutcome& outcome) noexcept;

/// Writes the project's bordereau workbook to `path` (generate_bordereau) and says in
/// `outcome` how it ended. Defined by the bordereau-xlsx module, which the CLI loads when a
/// workbook is asked for.
__attribute__((visibility("default"))) void
bordereau_write_workbook(const std::filesystem::path& path, const bordereau::Project& project,
                         bordereau::DocumentKind kind,
                         bordereau::cli::DocumentOutcome& outcome) noexcept;

/// Write the attachement or décompte of statement `situation` (generate_statement_pdf,
/// generate_statement_workbook) and say in `outcome` how it ended: defined by the PDF and the
/// workbook modules.
__attribute__((visibility("default"))) void
bordereau_write_statement_pdf(const std::filesystem::path& path, const bordereau::Project& project,
                              bordereau::StatementDocument document, std::size_t situation,
                              bordereau::cli::DocumentOutcome& outcome) noexcept;
__attribute__((visibility("default"))) void
bordereau_write_statement_workbook(const std::filesystem::path& path,
                                   const bordereau::Project& project,
                                   bordereau::StatementDocument document, std::size_t situation,
                                   bordereau::cli::DocumentOutcome& outcome) noexcept;

/// Runs the module's command (bordereau-import: importer), which reads with Qt, so that
/// the other commands never load it.
__attribute__((visibility("default"))) void
bordereau_run_command(std::span<const std::string_view> args, int& status,
                      bordereau::cli::DocumentOutcome& outcome) noexcept;

/// Runs run_prix: defined by the bordereau-import module, whose readers read the prices.
__attribute__((visibility("default"))) void
bordereau_run_prices(std::span<const std::string_view> args, int& status,
                     bordereau::cli::DocumentOutcome& outcome) noexcept;

/// Runs run_buyer_check: defined by the bordereau-fill module, which controler loads when
/// the project names the buyer's file.
__attribute__((visibility("default"))) void
bordereau_run_buyer_check(std::span<const std::string_view> args, int& status,
                          bordereau::cli::DocumentOutcome& outcome) noexcept;
}

extern "C" {
/// The faults of the buyer's file: defined by the bordereau-fill module.
__attribute__((visibility("default"))) void
bordereau_check_buyer_file(const std::filesystem::path& buyer, const bordereau::Project& project,
                           std::vector<std::string>& lines,
                           bordereau::cli::DocumentOutcome& outcome) noexcept;

/// The buyer's file filled: defined by the bordereau-fill module.
__attribute__((visibility("default"))) void
bordereau_fill_buyer_file(const std::filesystem::path& buyer, const bordereau::Project& project,
                          const std::filesystem::path& output, std::vector<std::string>& lines,
                          bordereau::cli::DocumentOutcome& outcome) noexcept;
}
