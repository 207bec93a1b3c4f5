#pragma once

#include "export/bordereau_data.h"
#include "model/project.h"
#include "model/project_checks.h"

#include <span>
#include <vector>

namespace bordereau {

/// What a workbook cannot hold beyond what no document can: a text or a number's digits over
/// a cell's characters, a currency that the amounts' number format cannot hold, more listed
/// rows than a sheet has. generate_bordereau refuses by these, and so does export_findings.
const DocumentLimits& workbook_limits();

/// What a PDF cannot hold beyond what no document can: nothing, a PDF wrapping texts of any
/// length over as many lines and pages as they need.
const DocumentLimits& pdf_limits();

/// Each refusal that exporting the project would meet, for any document kind in either format,
/// as a finding on the totals' line (row kNoRow) that names the kinds refused: "Export bpde,
/// bpu, dqe : Ligne 2, unité : …, impossible de l'écrire dans le classeur." Empty when every
/// document can be written. A PDF holding whatever a workbook holds, the workbook's limits
/// give them all.
std::vector<Finding> export_findings(const Project& project);

/// The same for the documents of `kinds` only, within `limits` (pdf_limits for PDFs).
std::vector<Finding> export_findings(const Project& project, std::span<const DocumentKind> kinds,
                                     const DocumentLimits& limits);

/// What stands between the project and handing it in: project_findings, header_findings,
/// build_up_findings, then export_findings, since ready to be handed in means that every
/// document can be written.
std::vector<Finding> hand_in_findings(const Project& project);

} // namespace bordereau
