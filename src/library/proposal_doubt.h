#pragma once

#include <string_view>

namespace bordereau::library {

/// Why a proposed price is not taken unless the user says so.
enum class Doubt {
    None,     ///< taken at first
    LowScore, ///< the designations share too few words (below kSureScore)
    Numbers,  ///< a number or dimension of one designation is not in the other (2,40 / 2,00 m)
    Opposed,  ///< one says what the other denies (creux / pleins, intérieur / extérieur)
    Close,    ///< another article scores about as well at another price
};

/// The score from which a proposal is taken at first, when nothing else casts a doubt.
inline constexpr double kSureScore = 0.75;

/// How far below the best score another article still counts as close to it.
inline constexpr double kCloseScore = 0.05;

/// The doubt that a row designated `line` takes the price of the article designated
/// `article` at `score`, apart from a close rival: LowScore, then Numbers, then Opposed.
Doubt designation_doubt(std::string_view line, std::string_view article, double score);

/// A score in whole percent, as the review and the command line show it.
long score_percent(double score);

/// The doubt in a few French words for the user ("ressemblance faible"); empty for None.
std::string_view doubt_text(Doubt doubt);

} // namespace bordereau::library
