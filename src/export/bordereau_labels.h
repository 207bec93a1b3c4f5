#pragma once

#include <array>
#include <string_view>

namespace bordereau {

// The words every rendering of the bordereau shows, the workbook and the PDF alike.

inline constexpr std::string_view kTitle = "BORDEREAU DES PRIX";
inline constexpr std::array<std::string_view, 3> kInformationLabels = {
    "Projet :", "Client :", "Date :"};
inline constexpr std::array<std::string_view, 6> kHeadings = {
    "N\u00B0", "Désignation", "Unité", "Quantité", "Prix Unitaire", "Montant HT"};
/// The workbook's column widths, in character widths; the PDF shares the page in these shares.
inline constexpr std::array<double, 6> kColumnWidths = {6, 45, 10, 14, 18, 20};
inline constexpr std::string_view kTotalHtLabel = "Total HT";
inline constexpr std::string_view kTotalTtcLabel = "Total TTC";
inline constexpr std::string_view kSubtotalPrefix = "Sous-total ";
inline constexpr std::string_view kRecapLabel = "Récapitulatif";

} // namespace bordereau
