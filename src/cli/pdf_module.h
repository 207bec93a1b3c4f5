#pragma once

#include "model/project.h"

#include <filesystem>
#include <string>

namespace bordereau::cli {

/// How a PDF written by the module ended. The CLI turns a failure back into the exception it
/// stands for, so that it prints the same message as any other failed export.
struct PdfOutcome {
    /// None: the PDF is written. User: a UserError, whose message is `message`. Memory: memory
    /// ran out. Internal: any other std::exception, whose what() is `message`.
    enum class Failure { None, User, Memory, Internal };

    Failure failure = Failure::None;
    std::string message;
};

/// The module's one entry, as the CLI finds it by name: the name below and the type of
/// bordereau_write_pdf.
using WritePdf = void(const std::filesystem::path& path, const Project& project,
                      PdfOutcome& outcome) noexcept;

/// The name under which the module shows its entry.
inline constexpr const char* kWritePdfEntry = "bordereau_write_pdf";

} // namespace bordereau::cli

extern "C" {
/// Writes the project's bordereau as a PDF to `path` (generate_bordereau_pdf), with a
/// graphical application of its own on the offscreen platform unless QT_QPA_PLATFORM says
/// otherwise, and says in `outcome` how it ended; no exception leaves it.
/// Defined by the bordereau-pdf module, which the CLI loads when a PDF is asked for.
__attribute__((visibility("default"))) void
bordereau_write_pdf(const std::filesystem::path& path, const bordereau::Project& project,
                    bordereau::cli::PdfOutcome& outcome) noexcept;
}
