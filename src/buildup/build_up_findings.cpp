#include "buildup/build_up_findings.h"

#include "buildup/build_up_error.h"
#include "buildup/project_build_ups.h"
#include "model/printed_number.h"

namespace bordereau {

namespace {

std::string figures(double amount) {
    return printed_amount(amount, Figures::French);
}

std::string resource(const PricedBuildUp& build_up, std::size_t line) {
    std::string text = build_up.label + " : sous-détail, ressource " + std::to_string(line + 1);
    if (!build_up.lines[line].designation.empty())
        text += " « " + build_up.lines[line].designation + " »";
    return text;
}

void check_row(const PricedBuildUp& build_up, std::vector<Finding>& findings) {
    const BuildUpFigures& figured = build_up.figures;
    if (!build_up.mention && build_up.prix_unit != figured.prix_derive)
        findings.push_back(
            {build_up.row, build_up.label + " : prix unitaire " +
                               (build_up.prix_unit ? figures(*build_up.prix_unit) : "absent") +
                               " différent du prix du sous-détail " + figures(figured.prix_derive) +
                               " (déboursé sec " + figures(figured.debourse_sec) + " × K " +
                               coefficient_text(figured.k) + ")."});
    for (std::size_t line = 0; line < build_up.lines.size(); ++line) {
        const ResourceLine& resourced = build_up.lines[line];
        if (!resourced.prix)
            findings.push_back({build_up.row, resource(build_up, line) + " sans prix."});
        if (resourced.quantite < 0)
            findings.push_back(
                {build_up.row, resource(build_up, line) + " : quantité négative (" +
                                   printed_quantity(resourced.quantite, Figures::French) + ")."});
    }
}

} // namespace

std::vector<Finding> build_up_findings(const Project& project) {
    const double k = selling_coefficient(project.coefficient_vente);
    std::vector<Finding> findings;
    bool any = false;
    for (std::size_t i = 0; i < project.rows.size(); ++i) {
        try {
            if (const std::optional<PricedBuildUp> build_up = row_build_up(project.rows, i, k)) {
                any = true;
                check_row(*build_up, findings);
            }
        } catch (const BuildUpError& error) {
            any = true;
            findings.push_back({i, error.what()});
        }
    }
    if (any && k <= 1)
        findings.push_back({kNoRow, "Coefficient de vente : K = " + coefficient_text(k) +
                                        " ne dépasse pas 1, les prix du sous-détail ne couvrent "
                                        "pas leur déboursé sec."});
    return findings;
}

} // namespace bordereau
