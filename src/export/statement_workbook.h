#pragma once

#include "export/statement_sheet.h"
#include "model/project.h"

#include <cstddef>
#include <filesystem>

namespace bordereau {

/// Writes the attachement or décompte of statement `n` of `project` as a workbook: the title,
/// the statement's number and date, the header's texts, the table with the numbers as numbers
/// (quantities, amounts in the currency, percentages), the décompte's recap and its amount to
/// pay in words. Throws ExportError (or ProgressError), leaving `path` as it was.
void generate_statement_workbook(const std::filesystem::path& path, const Project& project,
                                 StatementDocument document, std::size_t n);

} // namespace bordereau
