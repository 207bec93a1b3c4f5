#pragma once

#include "import/sheet_readers.h"
#include "model/project.h"

#include <filesystem>
#include <string>
#include <vector>

namespace bordereau {

/// The faults of the buyer's own totals, found with the project's prices in its lines as the
/// fill would write them: each sub-total, total, TVA and TTC cell of the project's sheet of
/// `buyer` (or `choice`) against the lines it should add up, and the buyer's totals against
/// the project's. One French line per fault, naming the cell, its label, what it gives and
/// what the lines give: "Fichier de l'acheteur : F371 « TOTAL H.T. » donne 182 450,00, les
/// lignes font 196 320,00 (écart 13 870,00, le sous-total F187 n'y est pas)"; then each
/// "Arrêté … à la somme de" cell left for the bidder to complete in words. Throws
/// FillError or ImportError when the file cannot be read or no longer matches the project.
std::vector<std::string> buyer_file_findings(const std::filesystem::path& buyer,
                                             const Project& project, SheetChoice choice = {});

} // namespace bordereau
