#include "export/build_up_sheet.h"

#include "buildup/build_up_error.h"
#include "buildup/project_build_ups.h"
#include "export/export_error.h"
#include "model/price_number.h"
#include "model/price_row.h"
#include "model/price_words.h"
#include "model/printed_number.h"

namespace bordereau {

namespace {

std::string percent(double rate) {
    std::string text = printed_decimal(rate * 100, 2);
    if (const std::size_t point = text.find('.'); point != std::string::npos)
        text[point] = ',';
    return text + " %";
}

// "Coefficient de vente K (frais de chantier 8,00 %, frais généraux 12,00 %, bénéfice et aléas
// 8,00 %)", or "(donné)" for a K given as such.
std::string coefficient_label(const std::optional<SellingCoefficient>& coefficient) {
    std::string label = "Coefficient de vente K";
    if (!coefficient)
        return label + " (non renseigné)";
    if (coefficient->k)
        return label + " (donné)";
    return label + " (frais de chantier " + percent(coefficient->frais_chantier) +
           ", frais généraux " + percent(coefficient->frais_generaux) + ", bénéfice et aléas " +
           percent(coefficient->benefice_aleas) + ")";
}

std::vector<BlockLine> block_lines(const PricedBuildUp& build_up, const Project& project,
                                   std::string_view unite) {
    std::vector<BlockLine> lines;
    for (const NatureName& nature : kNatureNames) {
        bool titled = false;
        for (const ResourceLine& resource : build_up.lines) {
            if (resource.nature != nature.nature)
                continue;
            if (!titled)
                lines.push_back({BlockLineKind::Nature, std::string(nature.label)});
            titled = true;
            lines.push_back({BlockLineKind::Resource, resource.designation, resource.unite,
                             resource.quantite, resource.perte, resource.prix,
                             line_cost(resource)});
        }
        if (titled)
            lines.push_back({BlockLineKind::Subtotal,
                             "Sous-total " + std::string(nature.label),
                             {},
                             0,
                             0,
                             std::nullopt,
                             build_up.figures.subtotals[static_cast<std::size_t>(nature.nature)]});
    }
    const BuildUpFigures& figures = build_up.figures;
    lines.push_back({BlockLineKind::DebourseSec,
                     "Déboursé sec (DS)",
                     {},
                     0,
                     0,
                     std::nullopt,
                     figures.debourse_sec});
    lines.push_back({BlockLineKind::Coefficient,
                     coefficient_label(project.coefficient_vente),
                     {},
                     0,
                     0,
                     std::nullopt,
                     figures.k});
    lines.push_back({BlockLineKind::Price,
                     "Prix de vente HT (DS × K)",
                     {},
                     0,
                     0,
                     std::nullopt,
                     figures.prix_derive});
    try {
        lines.push_back({BlockLineKind::Words,
                         unit_price_in_words(unite, figures.prix_derive, project.currency)});
    } catch (const NumberError& error) {
        throw ExportError(build_up.label + " : " + error.what());
    }
    return lines;
}

} // namespace

BuildUpSheet prepare_build_up_sheet(const Project& project) {
    BuildUpSheet sheet;
    sheet.currency = project.currency;
    for (const HeaderField& field : kHeaderFields)
        if (!field.printed.empty() && !(project.*field.text).empty())
            sheet.information.emplace_back(field.printed, project.*field.text);
    const double k = selling_coefficient(project.coefficient_vente);
    const RowList& rows = project.rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows.kind(i) != RowKind::Price)
            continue;
        const JsonValue fields = rows[i];
        std::string numero = price_number(rows.text(i));
        SummaryLine line{numero.empty() ? std::to_string(i + 1) : std::move(numero),
                         ShownMember(fields, kDesignation).text(),
                         ShownMember(fields, kUnite).text(), std::nullopt};
        std::optional<PricedBuildUp> build_up;
        try {
            build_up = row_build_up(rows, i, k);
        } catch (const BuildUpError& error) {
            throw ExportError(error.what());
        }
        if (build_up) {
            line.figures = build_up->figures;
            sheet.blocks.push_back({i, line.numero, line.designation, line.unite,
                                    block_lines(*build_up, project, line.unite)});
        }
        sheet.summary.push_back(std::move(line));
    }
    return sheet;
}

} // namespace bordereau
