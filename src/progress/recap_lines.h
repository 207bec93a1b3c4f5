#pragma once

#include "model/project.h"
#include "progress/statement_recap.h"

#include <string>
#include <string_view>
#include <vector>

namespace bordereau {

/// A line of a statement's recap: its label as every place prints it and its amount.
struct RecapLine {
    std::string label;
    double amount = 0.0;
    /// The line closes a group (TTC, net cumulative, amount to pay): printed in bold.
    bool total = false;
};

/// The recap's lines in order: works HT, each adjustment by its libelle, TVA, TTC, retention,
/// advance recovered, penalties, net cumulative, previous statements, amount to pay.
std::vector<RecapLine> recap_lines(const StatementRecap& recap, const Project& project);

/// "Situation n° 2 du 28/02/2027", or without " du …" when the statement has no date.
std::string statement_title(const StatementRecap& recap);

/// The JSON object bordereau-cli situation --json prints: situation, travaux_ht, tva, ttc,
/// retenue, avance_remboursee, penalites, net_cumule, precedent, a_payer, the amounts as
/// numbers with two decimals.
std::string recap_json(const StatementRecap& recap);

} // namespace bordereau
