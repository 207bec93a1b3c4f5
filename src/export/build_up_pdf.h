#pragma once

#include "model/project.h"

#include <filesystem>

namespace bordereau {

/// Writes the sous-détail des prix of `project` as an A4 portrait PDF: the blocks and the
/// summary of generate_build_up_workbook, a block never cut over two pages unless it is taller
/// than a page, the summary's headings repeated on each of its pages. Needs a running
/// QGuiApplication. Throws ExportError naming the row or the file, leaving `path` as it was.
void generate_build_up_pdf(const std::filesystem::path& path, const Project& project);

} // namespace bordereau
