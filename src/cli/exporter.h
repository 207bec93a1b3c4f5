#pragma once

#include "cli/commands.h"

namespace bordereau::cli {

/// `exporter PROJET.json [-o SORTIE.xlsx] [--pdf]`: writes the project's bordereau workbook, or
/// its PDF with --pdf or an output name ending in .pdf, and prints "Fichier généré : " and its
/// path. Failures throw, leaving no file behind.
int run_exporter(Arguments args);

} // namespace bordereau::cli
