#pragma once

#include "model/project.h"
#include "progress/progress_table.h"

#include <cstddef>
#include <string>
#include <vector>

namespace bordereau {

/// What statement n bills, every amount rounded to the centime: the works done to date with
/// the project's adjustments and TVA as its totals count them, less the guarantee retention,
/// the advance recovered and the penalties to date, less what the statements before paid.
struct StatementRecap {
    std::size_t situation = 0; ///< n, from 1
    std::string date;          ///< the statement's date as written
    double travaux_ht = 0.0;   ///< Σ of the rows' cumulative amounts
    /// The project's adjustments counted on travaux_ht, in its order.
    std::vector<double> ajustements{};
    double tva = 0.0;
    double ttc = 0.0;
    /// min(round(retenue_garantie × TTC), round(plafond_retenue × the contract's TTC)).
    double retenue = 0.0;
    /// round(avance × clamp((travaux_ht / contract HT − avance_debut) /
    /// (avance_fin − avance_debut), 0, 1)).
    double avance_remboursee = 0.0;
    double penalites = 0.0;  ///< the statements' penalites added up to n
    double net_cumule = 0.0; ///< ttc − retenue − avance_remboursee − penalites
    double precedent = 0.0;  ///< the net cumulative of statement n − 1, 0 for the first
    double a_payer = 0.0;    ///< net_cumule − precedent
};

/// The recap of statement `n` (from 1) of `project`, whose rows `table` has read. Throws
/// ProgressError when the project has no statement n.
StatementRecap statement_recap(const Project& project, const ProgressTable& table, std::size_t n);

/// The share of the contract HT that `works_ht` stands for: 0 for a contract of 0.
double executed_share(double works_ht, const ProgressTable& table);

} // namespace bordereau
