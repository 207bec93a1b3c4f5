#pragma once

#include "model/project.h"

#include <filesystem>

namespace bordereau {

/// Writes the project's bordereau as an A4 landscape PDF with its fonts embedded, after the
/// workbook's checks; `arrete_en_lettres` adds the TTC amount spelled in words. Needs a running
/// QGuiApplication. Throws ExportError naming the row or the file, leaving `path` as it was.
void generate_bordereau_pdf(const std::filesystem::path& path, const Project& project,
                            bool arrete_en_lettres = false);

} // namespace bordereau
