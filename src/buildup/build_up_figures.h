#pragma once

#include "buildup/resource_line.h"
#include "model/project.h"

#include <array>
#include <string>
#include <vector>

namespace bordereau {

/// A resource line's cost per unit of its price row: quantite × (1 + perte) × prix rounded to
/// the centime as the documents round (round_to_centime); 0 for a line without price.
double line_cost(const ResourceLine& line);

/// K as the documents print it, to four decimals (halves away from zero), and as the derived
/// price uses it, so that the printed déboursé sec times the printed K gives the printed
/// price: the project's K given as such, or (1 + frais_chantier) / (1 − frais_generaux −
/// benefice_aleas); 1 for a project without a selling coefficient.
double selling_coefficient(const std::optional<SellingCoefficient>& coefficient);

/// K as printed, with four decimals and a decimal comma: "1,3500".
std::string coefficient_text(double k);

/// The figures of a build-up, each as printed, so that they add up as printed.
struct BuildUpFigures {
    /// The sum of the line costs of each nature, in the order of Nature.
    std::array<double, kNatureCount> subtotals{};
    /// The déboursé sec: the sum of the line costs.
    double debourse_sec = 0.0;
    double k = 1.0;
    /// DS × K rounded to the centime.
    double prix_derive = 0.0;
    /// The labour (MO) subtotal's share of the déboursé sec, 0 to 1; 0 when DS is 0.
    double labour_share = 0.0;
};

/// The figures of `lines` sold with the coefficient `k` (as selling_coefficient gives it).
BuildUpFigures build_up_figures(const std::vector<ResourceLine>& lines, double k);

} // namespace bordereau
