#pragma once

#include "export/document_format.h"
#include "model/project.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau {

/// The documents an offer's folder holds besides the buyer's filled file, and their format.
struct OfferRequest {
    std::vector<DocumentKind> kinds{DocumentKind::Bpu, DocumentKind::Dqe};
    DocumentFormat format = DocumentFormat::Pdf;
};

/// What the check before an offer found, as French lines.
struct OfferCheck {
    /// What a document of the request would refuse (export_findings): no offer is written.
    std::vector<std::string> refusals;
    /// What the bidder may hand in knowingly: project_findings, then header_findings when a BPU
    /// or a DQE is asked; the caller adds the buyer's file's own (buyer_file_findings).
    std::vector<std::string> warnings;
};

/// The check of `project` before the offer of `request` is written.
OfferCheck check_offer(const Project& project, const OfferRequest& request);

/// The name of the buyer's file once filled: "<its name>_offre.<its extension>".
std::string filled_buyer_name(const std::filesystem::path& buyer);

/// The name of the check's summary in the offer's folder: "controle_<project>.txt", by
/// proposed_file_name's rule.
std::string offer_summary_name(std::string_view project_name);

/// The check's summary, one page of text: the project, its totals, the files of the offer,
/// what the fill wrote (`fill_lines`, fill_summary_lines), and the warnings handed in with it.
std::string offer_summary(const Project& project, const OfferCheck& check,
                          const std::vector<std::string>& files,
                          const std::vector<std::string>& fill_lines);

} // namespace bordereau
