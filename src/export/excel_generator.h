#pragma once

#include "export/document_format.h"
#include "model/project.h"

#include <filesystem>

namespace bordereau {

/// Writes the bordereau workbook of `project` to `path`, with the "Arrêté …" line and the
/// amounts rounded to the centime as its options ask; section rows show as titles, each
/// followed by its subtotal, and two lots or more by a récapitulatif above the totals. Every row is
/// checked and the totals computed before any file is made; an existing file is replaced only by a
/// complete workbook. Throws ExportError naming the row or the file, leaving `path` as it was.
/// A bpu shows the unit prices in words and in figures and no amounts; a dqe the bpde's table
/// under its own title and arrêté.
void generate_bordereau(const std::filesystem::path& path, const Project& project,
                        DocumentKind kind = DocumentKind::Bpde);

} // namespace bordereau
