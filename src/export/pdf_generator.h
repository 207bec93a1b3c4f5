#pragma once

#include "export/document_format.h"
#include "model/project.h"

#include <filesystem>

namespace bordereau {

/// Writes the project's bordereau as an A4 landscape PDF with its fonts embedded, with the
/// "Arrêté …" line and amounts rounded to the centime as the project's options ask, and the
/// workbook's titles, subtotals and récapitulatif of sections; a lot begins a new page rather
/// than the last fifth of one. It refuses what no document can hold (invalid UTF-8, amounts
/// that are not finite) but no text for its length: a long one wraps over lines and pages.
/// Needs a running QGuiApplication. Throws ExportError naming the row or the file, leaving
/// `path` as it was.
/// The kinds' tables, titles and ends are the workbook's (generate_bordereau); the signature
/// block stays on one page with the last rows.
void generate_bordereau_pdf(const std::filesystem::path& path, const Project& project,
                            DocumentKind kind = DocumentKind::Bpde);

} // namespace bordereau
