#pragma once

#include "export/statement_sheet.h"
#include "model/project.h"

#include <cstddef>
#include <filesystem>

namespace bordereau {

/// Writes the attachement or décompte of statement `n` of `project` as an A4 landscape PDF:
/// the workbook's title, heading, table (its headings on every page, over-runs tinted), recap
/// and amount to pay in words. Needs a running QGuiApplication. Throws ExportError (or
/// ProgressError), leaving `path` as it was.
void generate_statement_pdf(const std::filesystem::path& path, const Project& project,
                            StatementDocument document, std::size_t n);

} // namespace bordereau
