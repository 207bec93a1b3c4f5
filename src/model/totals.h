#pragma once

#include "model/project.h"
#include "model/row_list.h"
#include "json/json_value.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau {

/// The row's quantity by number reading, 0 when absent. Throws NumberError.
double row_quantity(const JsonValue& row);
/// The row's unit price by number reading, 0 when absent. Throws NumberError.
double row_unit_price(const JsonValue& row);
/// The row's quantity and unit price; as a double, quantity × unit price. Throws NumberError.
RowAmount row_amount(const JsonValue& row);

/// The TVA text read as a number and divided by 100; 0 when it does not read.
double tva_rate(std::string_view tva_text);

/// The totals of a project. With adjustments, the TVA is counted on the total HT after them:
/// TTC = HT + each adjustment + TVA.
struct Totals {
    double ht = 0.0; ///< the rows' amounts added in order
    double tva = 0.0;
    double ttc = 0.0;
    /// Each adjustment's amount, in the project's order (see apply_adjustments).
    std::vector<double> adjustments{};

    /// The total HT after the adjustments, which the TVA is counted on.
    double adjusted_ht() const;
};

/// `amount` rounded to the centime as a spreadsheet shows it (printed_decimal: its 15
/// significant digits, then halves away from zero, so 1.005 gives 1.01); an infinity or NaN
/// unchanged.
double round_to_centime(double amount);

/// A row amount as the totals add it. When `centimes`, the unit price is first rounded to the
/// centime as it is printed, and the product rounded again, so that every printed row
/// multiplies out: 10.5 × 79.375 counts 10.5 × 79.38 = 833.49. A row with a mention counts 0.
double counted_amount(const RowAmount& amount, bool centimes);

/// TVA = HT × rate, TTC = HT + TVA.
Totals totals_from_ht(double ht, double rate);
/// As above, with the TVA amount rounded to the centime when `centimes`.
Totals totals_from_ht(double ht, double rate, bool centimes);

/// As above, the adjustments applied in order first: each adds its base (the running total, or
/// the total HT alone) × taux, rounded to the centime as its arrondi says (else when
/// `centimes`), to the running total HT, and the TVA is counted on the last.
Totals totals_from_ht(double ht, double rate, bool centimes,
                      const std::vector<Adjustment>& adjustments);

/// The project's totals: its rows, its TVA text, its centime rounding and its adjustments.
Totals project_totals(const Project& project);

/// Total HT (row amounts added in order from 0.0), TVA = HT × rate, TTC = HT + TVA.
Totals compute_totals(const RowList& rows, double rate);
/// As above; when `centimes` (the arrondi_centime option), each row counts as counted_amount
/// gives it and the TVA amount is rounded to the centime, so that the printed amounts add up.
Totals compute_totals(const RowList& rows, double rate, bool centimes);

/// The price rows (sections left out) whose unit price is absent or reads as 0, by position
/// from 0, in order.
std::vector<std::size_t> unpriced_rows(const RowList& rows);

/// How many rows unpriced_rows finds, without listing them.
std::size_t count_unpriced(const RowList& rows);

/// True for a price row, of this kind and these numbers, that has no price (absent or 0) and
/// no mention in its place.
bool is_unpriced(RowKind kind, const RowAmount& amount);

/// The warning for `count` rows without a price, the first of which are at `first_rows`
/// (positions from 0, at most kUnpricedNamedMax named, shown counting from 1 as every
/// message counts rows): "Attention : 3 lignes sans prix (lignes 4, 9, 12).", "Attention :
/// 1 ligne sans prix (ligne 4).", more than ten ending "…".
std::string unpriced_warning(std::size_t count, const std::vector<std::size_t>& first_rows);

/// How many rows an unpriced_warning names.
inline constexpr std::size_t kUnpricedNamedMax = 10;

/// The three totals lines as the window and the command line show them, amounts as the
/// workbook shows them (printed_amount, English): "Total HT :  1,234.50 MAD", "TVA       :
/// 246.90 MAD", "Total TTC :  …".
std::array<std::string, 3> totals_lines(const Totals& totals, std::string_view currency);

/// The totals lines with each adjustment's line after Total HT, labelled with its libelle:
/// "Total HT :  1,000.00 MAD", "Prorata 1,5 % :  15.00 MAD", "TVA       :  …", "Total TTC :  …".
std::vector<std::string> totals_lines(const Totals& totals,
                                      const std::vector<Adjustment>& adjustments,
                                      std::string_view currency);

/// The same lines with the amounts written by `amount_text`.
std::array<std::string, 3> totals_lines(const Totals& totals, std::string_view currency,
                                        std::string (*amount_text)(double));

} // namespace bordereau
