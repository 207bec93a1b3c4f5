#include "offer/offer_check.h"

#include "export/document_limits.h"
#include "export/workbook_name.h"
#include "model/printed_number.h"
#include "model/project_checks.h"
#include "model/totals.h"

#include <algorithm>

namespace bordereau {

OfferCheck check_offer(const Project& project, const OfferRequest& request) {
    OfferCheck check;
    const DocumentLimits& limits =
        request.format == DocumentFormat::Pdf ? pdf_limits() : workbook_limits();
    for (Finding& refused : export_findings(project, request.kinds, limits)) {
        check.refusals.push_back(std::move(refused.text));
    }
    for (Finding& finding : project_findings(project)) {
        check.warnings.push_back(std::move(finding.text));
    }
    const bool tender_document =
        std::any_of(request.kinds.begin(), request.kinds.end(),
                    [](DocumentKind kind) { return kind != DocumentKind::Bpde; });
    if (tender_document) {
        for (Finding& blank : header_findings(project)) {
            check.warnings.push_back(std::move(blank.text));
        }
    }
    return check;
}

std::string filled_buyer_name(const std::filesystem::path& buyer) {
    return buyer.stem().string() + "_offre" + buyer.extension().string();
}

std::string offer_summary_name(std::string_view project_name) {
    return proposed_file_name("controle_", project_name, ".txt");
}

std::string offer_summary(const Project& project, const OfferCheck& check,
                          const std::vector<std::string>& files,
                          const std::vector<std::string>& fill_lines) {
    const Totals totals = project_totals(project);
    const auto money = [&project](double amount) {
        std::string text = printed_amount(amount, Figures::French);
        if (!project.currency.empty()) {
            text += ' ';
            text += project.currency;
        }
        return text;
    };
    std::string text = "Contrôle de l'offre";
    if (!project.project_name.empty()) {
        text += " : " + project.project_name;
    }
    text += "\n\n";
    for (const auto& [label, value] :
         {std::pair<std::string_view, const std::string&>{"Client", project.client_name},
          {"Soumissionnaire", project.soumissionnaire},
          {"Date", project.date}}) {
        if (!value.empty()) {
            text.append(label).append(" : ").append(value).append("\n");
        }
    }
    text += "Total HT : " + money(totals.ht) + "\n";
    text += "Total TTC : " + money(totals.ttc) + "\n\nFichiers de l'offre :\n";
    for (const std::string& file : files) {
        text += "  " + file + "\n";
    }
    if (!fill_lines.empty()) {
        text += "\nRemplissage du fichier de l'acheteur :\n";
        for (const std::string& line : fill_lines) {
            text += "  " + line + "\n";
        }
    }
    if (check.warnings.empty()) {
        text += "\nAucune anomalie.\n";
    } else {
        text += "\nAnomalies remises en connaissance de cause (" +
                std::to_string(check.warnings.size()) + ") :\n";
        for (const std::string& warning : check.warnings) {
            text += "  - " + warning + "\n";
        }
    }
    return text;
}

} // namespace bordereau
