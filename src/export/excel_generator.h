#pragma once

#include "row_list.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace bordereau {

/// Writes the bordereau workbook of the project to `path`. Every row is checked and every
/// amount computed before any file is made; an existing file is replaced only by a complete
/// workbook. Throws ExportError naming the row or the file, leaving `path` as it was.
void generate_bordereau(const std::filesystem::path& path, std::string_view project_name,
                        std::string_view client_name, std::string_view date,
                        std::string_view currency, double tva_rate, const RowList& rows);

/// The TVA totals label: "TVA (20%)", the percentage rounded to a whole number with ties
/// to even ("TVA (-0%)", "TVA (inf%)", "TVA (nan%)").
std::string tva_label(double tva_rate);

} // namespace bordereau
