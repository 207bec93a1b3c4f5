#include "offer/offer_writing.h"

#include "export/export_error.h"
#include "model/atomic_file.h"
#include "model/output_among_inputs.h"
#include "offer/offer_folder.h"

namespace bordereau {

std::vector<std::string> offer_file_names(const Project& project, const OfferRequest& request,
                                          const std::optional<std::filesystem::path>& buyer) {
    std::vector<std::string> names;
    if (buyer) {
        names.push_back(filled_buyer_name(*buyer));
    }
    for (const DocumentKind kind : request.kinds) {
        names.push_back(proposed_document_name(request.format, project.project_name, kind));
    }
    names.push_back(offer_summary_name(project.project_name));
    return names;
}

std::vector<std::filesystem::path> write_offer(const std::filesystem::path& folder,
                                               const Project& project,
                                               const std::filesystem::path& project_file,
                                               const OfferRequest& request, const OfferCheck& check,
                                               const std::optional<std::filesystem::path>& buyer,
                                               const OfferWriters& writers) {
    const std::vector<std::string> names = offer_file_names(project, request, buyer);
    std::vector<std::filesystem::path> inputs{project_file};
    if (buyer) {
        inputs.push_back(*buyer);
    }
    for (const std::string& name : names) {
        if (const std::optional<std::string> refusal = output_among_inputs(folder / name, inputs)) {
            throw ExportError(*refusal);
        }
    }
    OfferFolder offer(folder);
    std::size_t next = 0;
    std::vector<std::string> fill_lines;
    if (buyer) {
        fill_lines = writers.fill(*buyer, offer.staged(names[next++]));
    }
    for (const DocumentKind kind : request.kinds) {
        writers.document(offer.staged(names[next++]), kind);
    }
    write_file_atomically(offer.staged(names[next]),
                          offer_summary(project, check, names, fill_lines));
    return offer.commit();
}

} // namespace bordereau
