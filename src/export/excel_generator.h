#pragma once

#include "model/project.h"
#include "model/row_list.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace bordereau {

/// Writes the bordereau workbook of `project` to `path`, with the "Arrêté …" line and the
/// amounts rounded to the centime as its options ask; section rows show as titles, each
/// followed by its subtotal, and two lots or more by a récapitulatif above the totals. Every row is
/// checked and the totals computed before any file is made; an existing file is replaced only by a
/// complete workbook. Throws ExportError naming the row or the file, leaving `path` as it was.
void generate_bordereau(const std::filesystem::path& path, const Project& project);

/// The TVA totals label: the percentage with the decimals it needs, at most two, rounded half
/// away from zero ("TVA (20%)", "TVA (5.5%)", "TVA (33.33%)", "TVA (0%)" for -0, "TVA (inf%)").
std::string tva_label(double tva_rate);

} // namespace bordereau
