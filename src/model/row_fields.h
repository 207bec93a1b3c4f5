#pragma once

#include "model/price_row.h"

#include <array>
#include <string_view>

namespace bordereau {

/// How a row field's cells align.
enum class FieldAlign : unsigned char { Left, Center, Right };

/// How a row field's value is written: a text as held, the rows' count (or their own price
/// number), a quantity (two decimals, three when it has them), an amount of money.
enum class FieldFormat : unsigned char { Text, Count, Quantity, Money };

/// What a row shows, in the order of the documents' and the window's columns.
enum class RowFieldId : unsigned char { Number, Designation, Unit, Quantity, UnitPrice, Amount };

/// A row field: its project file member (empty for the amount, which is computed) and its
/// name on the command line; its label in each place that shows it; how its cells align and
/// how wide they are in the documents (in character widths: the workbook's column width; the
/// PDF shares its room in these shares) and in the window's table (in pixels); its format.
/// Where two places spell a label otherwise, this table is the one place that says so.
struct RowField {
    RowFieldId id;
    std::string_view member;
    std::string_view name;         ///< as --colonnes spells it: numero … prix_unit, montant
    std::string_view label;        ///< the documents' column heading
    std::string_view heading;      ///< the window's column heading
    std::string_view entry_label;  ///< beside its entry in the row's dialog; empty: not typed
    std::string_view import_label; ///< the import preview's name for the sheet's column
    FieldAlign align;
    double width;
    FieldAlign table_align; ///< in the window's table
    int table_width;        ///< in the window's table, in pixels
    FieldFormat format;
};

/// The row fields, N° to Montant HT, in their order.
inline constexpr std::array<RowField, 6> kRowFields = {{
    {RowFieldId::Number, kNumero, kNumero, "N\u00B0", "#", "N\u00B0 prix", "N\u00B0",
     FieldAlign::Center, 6, FieldAlign::Center, 40, FieldFormat::Count},
    {RowFieldId::Designation, kDesignation, kDesignation, "Désignation", "Désignation",
     "Désignation", "Désignation", FieldAlign::Left, 45, FieldAlign::Left, 320, FieldFormat::Text},
    {RowFieldId::Unit, kUnite, kUnite, "Unité", "Unité", "Unité", "Unité", FieldAlign::Center, 10,
     FieldAlign::Center, 70, FieldFormat::Text},
    {RowFieldId::Quantity, kQuantite, kQuantite, "Quantité", "Quantité", "Quantité", "Quantité",
     FieldAlign::Center, 14, FieldAlign::Center, 90, FieldFormat::Quantity},
    {RowFieldId::UnitPrice, kPrixUnit, kPrixUnit, "Prix Unitaire", "Prix Unitaire", "Prix Unitaire",
     "Prix unitaire", FieldAlign::Right, 18, FieldAlign::Center, 110, FieldFormat::Money},
    {RowFieldId::Amount, "", "montant", "Montant HT", "Montant HT", "", "Montant",
     FieldAlign::Right, 20, FieldAlign::Center, 110, FieldFormat::Money},
}};

/// The field of `id`.
constexpr const RowField& row_field(RowFieldId id) {
    return kRowFields[static_cast<std::size_t>(id)];
}

} // namespace bordereau
