#pragma once

#include "buildup/build_up_figures.h"
#include "export/bordereau_look.h"
#include "model/project.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau {

// What the sous-détail des prix shows, the workbook and the PDF alike: each price row's
// build-up as a block, then a summary of every price row. Both writers draw these lines only.

/// The summary table's heading.
inline constexpr std::string_view kBuildUpSummaryTitle = "Récapitulatif des prix";
/// What a summary row without build-up shows in place of each figure.
inline constexpr std::string_view kNoFigure = "\u2014";

/// The columns of a block and of the summary: heading and width in character widths.
struct BuildUpColumn {
    std::string_view heading;
    double width;
};

inline constexpr BuildUpColumn kBlockColumns[] = {{"Désignation", 44},   {"Unité", 8},
                                                  {"Quantité", 11},      {"Perte", 9},
                                                  {"Coût unitaire", 14}, {"Montant", 14}};
inline constexpr BuildUpColumn kSummaryColumns[] = {
    {"N°", 8}, {"Désignation", 40},   {"Unité", 8},  {"Déboursé sec", 14},
    {"K", 9},  {"Prix de vente", 14}, {"Part MO", 9}};

/// What a line of a block is.
enum class BlockLineKind { Nature, Resource, Subtotal, DebourseSec, Coefficient, Price, Words };

/// A line of a block: a nature's title, a resource with its figures, a nature's subtotal,
/// the déboursé sec, K with its parts, the selling price and the price in words.
struct BlockLine {
    BlockLineKind kind;
    /// The resource's designation, or the line's label ("Sous-total Matériaux", "Déboursé
    /// sec", "Coefficient de vente K (…)", "Prix de vente HT", the price in words).
    std::string label;
    std::string unite{};          ///< a resource's
    double quantite = 0.0;        ///< a resource's
    double perte = 0.0;           ///< a resource's, a fraction
    std::optional<double> prix{}; ///< a resource's unit cost, absent when not priced
    /// A resource's cost, a subtotal, the déboursé sec, K or the selling price.
    std::optional<double> value{};
};

/// A price row's block: its heading (N°, designation, unit) and lines.
struct BuildUpBlock {
    std::size_t row = 0;
    std::string numero; ///< the row's price number, else its position from 1
    std::string designation;
    std::string unite;
    std::vector<BlockLine> lines;
};

/// A line of the summary: every price row, with its build-up's figures when it has one.
struct SummaryLine {
    std::string numero;
    std::string designation;
    std::string unite;
    std::optional<BuildUpFigures> figures;
};

struct BuildUpSheet {
    std::string currency;
    /// Label and value of the information lines (project, client, date, …), as the bordereau.
    std::vector<std::pair<std::string_view, std::string_view>> information;
    std::vector<BuildUpBlock> blocks;
    std::vector<SummaryLine> summary;
};

/// The sous-détail of `project`, which must outlive it. Throws ExportError for a build-up
/// that does not read or a price that cannot be spelled, naming the row.
BuildUpSheet prepare_build_up_sheet(const Project& project);

} // namespace bordereau
