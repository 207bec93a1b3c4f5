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

/// A row field: its project file member (empty for the amount, which is computed), its label
/// as the documents print it, its alignment, its width in character widths (the workbook's
/// column width; the PDF and the window share their room in these shares) and its format.
struct RowField {
    RowFieldId id;
    std::string_view member;
    std::string_view label;
    FieldAlign align;
    double width;
    FieldFormat format;
};

/// The row fields, N° to Montant HT, in their order.
inline constexpr std::array<RowField, 6> kRowFields = {{
    {RowFieldId::Number, kNumero, "N\u00B0", FieldAlign::Center, 6, FieldFormat::Count},
    {RowFieldId::Designation, kDesignation, "Désignation", FieldAlign::Left, 45, FieldFormat::Text},
    {RowFieldId::Unit, kUnite, "Unité", FieldAlign::Center, 10, FieldFormat::Text},
    {RowFieldId::Quantity, kQuantite, "Quantité", FieldAlign::Center, 14, FieldFormat::Quantity},
    {RowFieldId::UnitPrice, kPrixUnit, "Prix Unitaire", FieldAlign::Right, 18, FieldFormat::Money},
    {RowFieldId::Amount, "", "Montant HT", FieldAlign::Right, 20, FieldFormat::Money},
}};

/// The field of `id`.
constexpr const RowField& row_field(RowFieldId id) {
    return kRowFields[static_cast<std::size_t>(id)];
}

} // namespace bordereau
