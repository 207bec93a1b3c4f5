#include "progress/recap_lines.h"

#include "model/printed_number.h"

namespace bordereau {

std::vector<RecapLine> recap_lines(const StatementRecap& recap, const Project& project) {
    std::vector<RecapLine> lines;
    lines.push_back({"Travaux exécutés HT", recap.travaux_ht});
    for (std::size_t k = 0; k < recap.ajustements.size() && k < project.ajustements.size(); ++k)
        lines.push_back({project.ajustements[k].libelle, recap.ajustements[k]});
    lines.push_back({"TVA " + project.tva + " %", recap.tva});
    lines.push_back({"Total TTC", recap.ttc, true});
    lines.push_back({"Retenue de garantie", 0.0 - recap.retenue});
    lines.push_back({"Remboursement de l'avance", 0.0 - recap.avance_remboursee});
    lines.push_back({"Pénalités", 0.0 - recap.penalites});
    lines.push_back({"Net cumulé", recap.net_cumule, true});
    lines.push_back({"Situations précédentes", 0.0 - recap.precedent});
    lines.push_back({"Montant à payer", recap.a_payer, true});
    return lines;
}

std::string statement_title(const StatementRecap& recap) {
    std::string title = "Situation n\u00B0 " + std::to_string(recap.situation);
    if (!recap.date.empty())
        title += " du " + recap.date;
    return title;
}

std::string recap_json(const StatementRecap& recap) {
    const std::pair<const char*, double> amounts[] = {
        {"travaux_ht", recap.travaux_ht},
        {"tva", recap.tva},
        {"ttc", recap.ttc},
        {"retenue", recap.retenue},
        {"avance_remboursee", recap.avance_remboursee},
        {"penalites", recap.penalites},
        {"net_cumule", recap.net_cumule},
        {"precedent", recap.precedent},
        {"a_payer", recap.a_payer},
    };
    std::string json = "{\"situation\": " + std::to_string(recap.situation);
    for (const auto& [key, amount] : amounts) {
        json += ", \"";
        json += key;
        json += "\": ";
        json += printed_decimal(amount, 2);
    }
    json += '}';
    return json;
}

} // namespace bordereau
