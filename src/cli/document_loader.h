#pragma once

#include "export/document_format.h"
#include "export/statement_sheet.h"
#include "model/project.h"

#include <filesystem>
#include <string>
#include <vector>

namespace bordereau::cli {

/// Writes the project's bordereau as a PDF to `path` with the bordereau-pdf module, loaded from
/// beside this program or from its installed place (../lib/bordereau from this program's
/// folder), never from a search path, as the document of `kind`. Throws what
/// generate_bordereau_pdf would throw, and ExportError when the module is missing or does not
/// load.
void write_pdf(const std::filesystem::path& path, const Project& project, DocumentKind kind);

/// As write_pdf, for the workbook (generate_bordereau) with the bordereau-xlsx module.
void write_workbook(const std::filesystem::path& path, const Project& project, DocumentKind kind);

/// The faults of the buyer's file `buyer` against the project (buyer_file_findings), found by
/// the bordereau-fill module. Throws what buyer_file_findings throws, as ExportError.
std::vector<std::string> buyer_file_faults(const std::filesystem::path& buyer,
                                           const Project& project);

/// Fills the buyer's file into `output` (fill_buyer_file) with the bordereau-fill module and
/// returns what it wrote (fill_summary_lines). Throws what fill_buyer_file throws, as
/// ExportError.
std::vector<std::string> fill_buyer_file_with_module(const std::filesystem::path& buyer,
                                                     const Project& project,
                                                     const std::filesystem::path& output);

/// As write_pdf and write_workbook, for the attachement or décompte of statement `situation`
/// (generate_statement_pdf, generate_statement_workbook).
void write_statement(const std::filesystem::path& path, const Project& project,
                     StatementDocument document, std::size_t situation, bool pdf);

} // namespace bordereau::cli
