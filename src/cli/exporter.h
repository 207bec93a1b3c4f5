#pragma once

#include "commands.h"

#include <string>
#include <string_view>

namespace bordereau::cli {

/// `exporter PROJET.json [-o SORTIE.xlsx]`: writes the project's bordereau workbook and
/// prints "Fichier généré : " and its path. Failures throw, leaving no file behind.
int run_exporter(Arguments args);

/// The file name the window proposes for a project, bordereau_<name, spaces as _>.xlsx,
/// with folder separators and control characters also turned into _ so that it always
/// names that file of the current folder.
std::string proposed_workbook_name(std::string_view project_name);

} // namespace bordereau::cli
