#pragma once

#include "cli/commands.h"

namespace bordereau::cli {

/// `exporter PROJET.json [-o SORTIE.xlsx]`: writes the project's bordereau workbook and
/// prints "Fichier généré : " and its path. Failures throw, leaving no file behind.
int run_exporter(Arguments args);

} // namespace bordereau::cli
