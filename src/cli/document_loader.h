#pragma once

#include "export/document_format.h"
#include "export/statement_sheet.h"
#include "model/project.h"

#include <filesystem>

namespace bordereau::cli {

/// Writes the project's bordereau as a PDF to `path` with the bordereau-pdf module, loaded from
/// beside this program or from its installed place (../lib/bordereau from this program's
/// folder), never from a search path, as the document of `kind`. Throws what
/// generate_bordereau_pdf would throw, and ExportError when the module is missing or does not
/// load.
void write_pdf(const std::filesystem::path& path, const Project& project, DocumentKind kind);

/// As write_pdf, for the workbook (generate_bordereau) with the bordereau-xlsx module.
void write_workbook(const std::filesystem::path& path, const Project& project, DocumentKind kind);

/// As write_pdf and write_workbook, for the attachement or décompte of statement `situation`
/// (generate_statement_pdf, generate_statement_workbook).
void write_statement(const std::filesystem::path& path, const Project& project,
                     StatementDocument document, std::size_t situation, bool pdf);

} // namespace bordereau::cli
