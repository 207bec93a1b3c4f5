#pragma once

#include "offer/offer_check.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bordereau {

/// How the offer's files are written: the window links the writers in, the command line loads
/// them from its modules.
struct OfferWriters {
    /// Fills `buyer` into `output` and returns what it wrote (fill_summary_lines).
    std::function<std::vector<std::string>(const std::filesystem::path& buyer,
                                           const std::filesystem::path& output)>
        fill;
    /// Writes the document of `kind`, in the request's format, to `output`.
    std::function<void(const std::filesystem::path& output, DocumentKind kind)> document;
};

/// The files of an offer, in the order they are written: the filled buyer's file when there is
/// a `buyer` (filled_buyer_name), one document per kind asked (proposed_document_name), the
/// summary (offer_summary_name).
std::vector<std::string> offer_file_names(const Project& project, const OfferRequest& request,
                                          const std::optional<std::filesystem::path>& buyer);

/// Writes the offer into `folder` whole or not at all (OfferFolder): the buyer's file filled,
/// the documents and the summary of `check`, and returns the files written in that order.
/// Throws ExportError, before anything is written, when one of them would replace `project_file`
/// or the buyer's file (output_among_inputs); otherwise what the writers throw.
std::vector<std::filesystem::path> write_offer(const std::filesystem::path& folder,
                                               const Project& project,
                                               const std::filesystem::path& project_file,
                                               const OfferRequest& request, const OfferCheck& check,
                                               const std::optional<std::filesystem::path>& buyer,
                                               const OfferWriters& writers);

} // namespace bordereau
