#pragma once

#include "fill/line_matching.h"
#include "import/import_plan.h"
#include "model/project.h"

#include <optional>
#include <string>
#include <vector>

namespace bordereau {

/// What a total line of the buyer's sheet is.
enum class TotalKind : unsigned char { Subtotal, Ht, Tva, Ttc };

/// What a total line's label says it is; nothing for a line carried forward or unknown.
std::optional<TotalKind> total_kind(const std::string& label);

/// The label of a line: its designation, else its first text.
std::string line_label(const SheetTable& table, std::size_t row, const ColumnMapping& mapping);

/// The project's figures for the buyer's totals that are plain numbers in the amount column
/// (no formula computes them): each sub-total gets the amounts of `lines` (the price lines'
/// writes) since the previous total, or since its lot's title when none (a lot's sub-total
/// after its chapters'); a summary line labelled as a lot title, that lot's amounts; the last
/// total HT before the taxes the project's total HT, each adjustment line the amount of the
/// project's adjustment of that label, the TVA and the TTC the project's. Any other total is
/// left as it is.
std::vector<CellWrite> plain_total_writes(const ImportPlan& plan, const Project& project,
                                          const std::vector<CellWrite>& lines);

} // namespace bordereau
