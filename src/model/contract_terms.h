#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau {

/// The payment terms of the contract once awarded ("marche"). Every member is optional:
/// no retention, no cap, no advance when absent.
struct ContractTerms {
    /// The share of each statement's TTC held as guarantee: 0.10 for one tenth.
    std::optional<double> retenue_garantie{};
    /// The retention's cap, as a share of the contract's TTC: 0.07 for 7 %.
    std::optional<double> plafond_retenue{};
    /// The advance paid to the contractor, an amount in the project's currency.
    std::optional<double> avance{};
    /// The share of the contract HT executed at which the advance's recovery starts (0 when
    /// absent) and at which it is complete (kAdvanceEndDefault when absent).
    std::optional<double> avance_debut{};
    std::optional<double> avance_fin{};

    friend bool operator==(const ContractTerms&, const ContractTerms&) = default;
};

/// Where the advance is fully recovered when the terms do not say: at 80 % executed, as both
/// Moroccan and French public works rules have it.
inline constexpr double kAdvanceEndDefault = 0.80;

/// One progress statement ("situations"): its date as written and the penalties it applies.
struct Situation {
    std::string date{};
    double penalites = 0.0;

    friend bool operator==(const Situation&, const Situation&) = default;
};

/// The project file keys of the terms and statements, and of a statement's members.
inline constexpr std::string_view kContractTermsKey = "marche";
inline constexpr std::string_view kSituationsKey = "situations";
inline constexpr std::string_view kSituationDateKey = "date";
inline constexpr std::string_view kSituationPenaltiesKey = "penalites";

/// A term: its project file key, where ContractTerms holds it, and whether it is a share
/// (between 0 and 1) rather than an amount.
struct ContractTermField {
    std::string_view key;
    std::optional<double> ContractTerms::*value;
    bool share;
};

/// The terms, in the order the project file writes them.
inline constexpr ContractTermField kContractTermFields[] = {
    {"retenue_garantie", &ContractTerms::retenue_garantie, true},
    {"plafond_retenue", &ContractTerms::plafond_retenue, true},
    {"avance", &ContractTerms::avance, false},
    {"avance_debut", &ContractTerms::avance_debut, true},
    {"avance_fin", &ContractTerms::avance_fin, true},
};

} // namespace bordereau
