#pragma once

#include "model/project.h"

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau {

/// What is wrong with a project before its documents go to the buyer: one line with the row
/// it concerns and a French reason.
struct Finding {
    /// The row at fault, from 0; kNoRow for the totals.
    std::size_t row;
    /// "Ligne 4 : prix unitaire absent.", the row named by its "numero" when it has one
    /// ("N° 2.1 : quantité nulle."), the totals as "Totaux : …".
    std::string text;

    friend bool operator==(const Finding&, const Finding&) = default;
};

inline constexpr std::size_t kNoRow = std::numeric_limits<std::size_t>::max();

/// How a finding names row `row` (from 0) given as its compact JSON text: by its "numero" when
/// it has one (« N° « 2.1 » »), else by its position from 1 (« Ligne 4 »).
std::string finding_label(std::string_view compact_row, std::size_t row);

/// Every finding, in row order, the totals last: price rows without a mention whose unit
/// price is absent, 0 or negative, whose quantity is absent, 0 or negative, or whose printed
/// quantity × unit price is not the printed amount; a "numero" given to an earlier row; a lot or
/// chapter without a price row; price rows before the first lot when there are lots; a printed
/// subtotal, Total HT or Total TTC that is not the sum of the printed amounts it totals (the Total
/// TTC: of the Total HT, the adjustments and the TVA).
std::vector<Finding> project_findings(const Project& project);

/// Whether the project answers a buyer's tender, whose BPU and DQE go to the buyer: its rows
/// are the buyer's list (bordereau_impose) or were imported (a source), and one is a price row.
bool prints_tender_documents(const Project& project);

/// The header texts that the BPU and the DQE of a tender project (prints_tender_documents) would
/// leave out because they are blank: the client, the date and the bidder, each on the totals'
/// line (row kNoRow) as "En-tête : « Soumissionnaire » est vide." Empty for any other project.
std::vector<Finding> header_findings(const Project& project);

} // namespace bordereau
