#pragma once

#include "model/row_list.h"
#include "json/json_value.h"

#include <array>
#include <string>
#include <string_view>

namespace bordereau {

/// The row's quantity by number reading, 0 when absent. Throws NumberError.
double row_quantity(const JsonValue& row);
/// The row's unit price by number reading, 0 when absent. Throws NumberError.
double row_unit_price(const JsonValue& row);
/// Quantity × unit price. Throws NumberError.
double row_amount(const JsonValue& row);

/// The TVA text read as a number and divided by 100; 0 when it does not read.
double tva_rate(std::string_view tva_text);

struct Totals {
    double ht = 0.0;
    double tva = 0.0;
    double ttc = 0.0;
};

/// `amount` rounded to the centime from its exact value, halves away from zero; an infinity
/// or NaN unchanged.
double round_to_centime(double amount);

/// A row amount as the totals add it: rounded to the centime when `centimes`.
double counted_amount(double amount, bool centimes);

/// TVA = HT × rate, TTC = HT + TVA.
Totals totals_from_ht(double ht, double rate);
/// As above, with the TVA amount rounded to the centime when `centimes`.
Totals totals_from_ht(double ht, double rate, bool centimes);

/// Total HT (row amounts added in order from 0.0), TVA = HT × rate, TTC = HT + TVA.
Totals compute_totals(const RowList& rows, double rate);
/// As above; when `centimes` (the arrondi_centime option), each row amount and the TVA
/// amount are rounded to the centime first, so that the printed amounts add up.
Totals compute_totals(const RowList& rows, double rate, bool centimes);

/// The three totals lines as the window and the command line show them, amounts in the
/// amount format: "Total HT :  1,234.50 MAD", "TVA       :  246.90 MAD", "Total TTC :  …".
std::array<std::string, 3> totals_lines(const Totals& totals, std::string_view currency);

} // namespace bordereau
