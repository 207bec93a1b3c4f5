#include "model/totals.h"

#include "model/number.h"
#include "model/price_row.h"
#include "json/errors.h"

#include <cmath>

namespace bordereau {

namespace {

double member_number(const JsonValue& row, std::string_view member) {
    const JsonValue* value = row.find(member);
    return value ? read_number(*value) : 0.0;
}

} // namespace

double row_quantity(const JsonValue& row) {
    return member_number(row, kQuantite);
}
double row_unit_price(const JsonValue& row) {
    return member_number(row, kPrixUnit);
}
double row_amount(const JsonValue& row) {
    return row_quantity(row) * row_unit_price(row);
}

double tva_rate(std::string_view tva_text) {
    try {
        return read_number(tva_text) / 100;
    } catch (const NumberError&) {
        return 0.0;
    }
}

double round_to_centime(double amount) {
    const double magnitude = std::fabs(amount);
    const double hundredths = magnitude * 100;
    // From 2^52 hundredths (45 thousand billion) on, a double's step is near a centime: the
    // amount is kept as it is. So are infinities and NaN.
    if (!(hundredths < 0x1p52))
        return amount;
    // The product is rounded; fma gives exactly what it lost, so that the decision follows
    // the exact value of amount × 100: 1.005, held just below itself, goes down, and 0.125,
    // a true half, goes up. The fraction is exact and a multiple of the product's step, so
    // the loss, at most half a step, decides only a fraction of exactly one half.
    const double lost = std::fma(magnitude, 100, -hundredths);
    const double whole = std::floor(hundredths);
    const double fraction = hundredths - whole;
    const bool up = fraction > 0.5 || (fraction == 0.5 && lost >= 0);
    return std::copysign((up ? whole + 1 : whole) / 100, amount);
}

double counted_amount(double amount, bool centimes) {
    return centimes ? round_to_centime(amount) : amount;
}

Totals totals_from_ht(double ht, double rate) {
    return totals_from_ht(ht, rate, false);
}

Totals totals_from_ht(double ht, double rate, bool centimes) {
    Totals totals;
    totals.ht = ht;
    totals.tva = counted_amount(ht * rate, centimes);
    totals.ttc = ht + totals.tva;
    return totals;
}

Totals compute_totals(const RowList& rows, double rate) {
    return compute_totals(rows, rate, false);
}

Totals compute_totals(const RowList& rows, double rate, bool centimes) {
    double ht = 0.0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        ht += counted_amount(rows.amount(i), centimes);
    return totals_from_ht(ht, rate, centimes);
}

std::array<std::string, 3> totals_lines(const Totals& totals, std::string_view currency) {
    const auto line = [currency](std::string_view label, double amount) {
        std::string text(label);
        text += format_amount(amount);
        text += ' ';
        text += currency;
        return text;
    };
    return {line("Total HT :  ", totals.ht), line("TVA       :  ", totals.tva),
            line("Total TTC :  ", totals.ttc)};
}

} // namespace bordereau
