#pragma once

#include "model/project.h"
#include "model/project_checks.h"

#include <vector>

namespace bordereau {

/// What is wrong with a project's progress statements: faults, which controler fails on, and
/// warnings, which it only prints.
struct ProgressFindings {
    /// A row's or statement's member that cannot be read (the ProgressError), a cumulative
    /// that goes down from one statement to the next, a statement dated before the one
    /// before it, a date that does not read as JJ/MM/AAAA.
    std::vector<Finding> faults;
    /// A cumulative quantity above the contract's, once per row, at the first statement
    /// where it is.
    std::vector<Finding> warnings;
};

/// The project's progress findings; none for a project without statements.
ProgressFindings progress_findings(const Project& project);

} // namespace bordereau
