#pragma once

#include "buildup/build_up_figures.h"
#include "buildup/resource_line.h"
#include "model/project.h"

#include <cstddef>
#include <string>
#include <vector>

namespace bordereau {

/// A price row's build-up with its figures, as the documents and the command line list it.
struct PricedBuildUp {
    std::size_t row = 0; ///< from 0
    std::string label;   ///< as findings name the row (finding_label)
    std::vector<ResourceLine> lines;
    BuildUpFigures figures;
    /// The stored unit price, which every total uses; nothing when the row has none.
    std::optional<double> prix_unit;
    /// The row holds a mention ("PM", "Inclus") in place of its price.
    bool mention = false;
};

/// Every price row that has a build-up, in order, with its figures at the project's K.
/// Throws BuildUpError for the first build-up that does not read.
std::vector<PricedBuildUp> project_build_ups(const Project& project);

/// The same for one row (from 0) at `k`: nothing for a section row or a row without
/// build-up. Throws BuildUpError.
std::optional<PricedBuildUp> row_build_up(const RowList& rows, std::size_t row, double k);

/// Gives every price row with a build-up and without a mention its derived price as
/// "prix_unit"; the rows' other members stay as they are. Returns the rows changed, from 0.
/// Throws BuildUpError as project_build_ups.
std::vector<std::size_t> apply_derived_prices(Project& project);

} // namespace bordereau
