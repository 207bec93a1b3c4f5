#pragma once

#include "export/document_format.h"
#include "export/statement_sheet.h"
#include "model/project.h"

#include <cstddef>
#include <filesystem>

namespace bordereau {

/// Writes the project's document of `kind` in `format` to `path`: generate_bordereau or
/// generate_bordereau_pdf, with their checks, promises and failures (the PDF needs a running
/// QGuiApplication).
void generate_document(DocumentFormat format, const std::filesystem::path& path,
                       const Project& project, DocumentKind kind = DocumentKind::Bpde);

/// Writes the attachement or décompte of statement `n` of `project` in `format` to `path`:
/// generate_statement_workbook or generate_statement_pdf, with their checks, promises and
/// failures.
void generate_statement_document(DocumentFormat format, const std::filesystem::path& path,
                                 const Project& project, StatementDocument document, std::size_t n);

} // namespace bordereau
