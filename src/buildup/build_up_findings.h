#pragma once

#include "model/project.h"
#include "model/project_checks.h"

#include <vector>

namespace bordereau {

/// What is wrong with the project's build-ups, in row order, the coefficient last: a price row
/// without a mention whose unit price is not its build-up's derived price, a resource line
/// without price or with a negative quantity, a build-up that does not read (its reason), and
/// a K of 1 or less when some row has a build-up (sold at or under cost).
std::vector<Finding> build_up_findings(const Project& project);

} // namespace bordereau
