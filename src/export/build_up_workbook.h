#pragma once

#include "model/project.h"

#include <filesystem>

namespace bordereau {

/// Writes the sous-détail des prix of `project` as a workbook: a sheet of one block per price
/// row with a build-up (its resources grouped by nature with their subtotals, the déboursé
/// sec, K, the selling price in figures and in words), and a sheet summing up every price row
/// ("—" for a row without build-up). An existing file is replaced only by a complete workbook.
/// Throws ExportError naming the row or the file, leaving `path` as it was.
void generate_build_up_workbook(const std::filesystem::path& path, const Project& project);

} // namespace bordereau
