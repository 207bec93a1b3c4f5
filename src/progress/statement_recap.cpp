#include "progress/statement_recap.h"

#include "model/totals.h"
#include "progress/progress_error.h"

#include <algorithm>

namespace bordereau {

namespace {

// The net cumulative and its parts at statement n, which the next statement subtracts.
void fill_cumulative(StatementRecap& recap, const Project& project, const ProgressTable& table,
                     std::size_t n) {
    const ContractTerms terms = project.marche.value_or(ContractTerms{});
    recap.travaux_ht = static_cast<double>(table.works(n)) / 100.0;
    // Counted as the documents count: to the centime, whatever the project's option.
    const Totals totals =
        totals_from_ht(recap.travaux_ht, tva_rate(project.tva), true, project.ajustements);
    recap.ajustements = totals.adjustments;
    recap.tva = totals.tva;
    recap.ttc = round_to_centime(totals.ttc);
    recap.retenue = round_to_centime(terms.retenue_garantie.value_or(0.0) * recap.ttc);
    if (terms.plafond_retenue)
        recap.retenue = std::min(recap.retenue,
                                 round_to_centime(*terms.plafond_retenue * table.contract().ttc));
    if (terms.avance) {
        const double start = terms.avance_debut.value_or(0.0);
        const double end = terms.avance_fin.value_or(kAdvanceEndDefault);
        const double recovered =
            std::clamp((executed_share(recap.travaux_ht, table) - start) / (end - start), 0.0, 1.0);
        recap.avance_remboursee = round_to_centime(*terms.avance * recovered);
    }
    double penalties = 0.0;
    for (std::size_t k = 0; k < n; ++k)
        penalties += project.situations[k].penalites;
    recap.penalites = round_to_centime(penalties);
    recap.net_cumule =
        round_to_centime(recap.ttc - recap.retenue - recap.avance_remboursee - recap.penalites);
}

} // namespace

double executed_share(double works_ht, const ProgressTable& table) {
    const double contract_ht = table.contract().ht;
    return contract_ht == 0.0 ? 0.0 : works_ht / contract_ht;
}

StatementRecap statement_recap(const Project& project, const ProgressTable& table, std::size_t n) {
    const std::size_t count = project.situations.size();
    if (count == 0)
        throw ProgressError("Le projet n'a aucune situation (membre « situations »).");
    if (n < 1 || n > count)
        throw ProgressError("La situation " + std::to_string(n) + " n'existe pas : le projet en " +
                            "compte " + std::to_string(count) + ".");
    StatementRecap recap;
    recap.situation = n;
    recap.date = project.situations[n - 1].date;
    fill_cumulative(recap, project, table, n);
    if (n > 1) {
        StatementRecap previous;
        fill_cumulative(previous, project, table, n - 1);
        recap.precedent = previous.net_cumule;
    }
    recap.a_payer = round_to_centime(recap.net_cumule - recap.precedent);
    return recap;
}

} // namespace bordereau
