#pragma once

#include "model/project.h"

#include <filesystem>

namespace bordereau {

/// Writes the project's bordereau as an A4 landscape PDF with its fonts embedded, after the
/// workbook's checks, with the "Arrêté …" line and amounts rounded to the centime as the
/// project's options ask, and the workbook's titles, subtotals and récapitulatif of sections;
/// a lot begins a new page rather than the last fifth of one. Needs a running
/// QGuiApplication. Throws ExportError naming the row or the file, leaving `path` as it was.
void generate_bordereau_pdf(const std::filesystem::path& path, const Project& project);

} // namespace bordereau
