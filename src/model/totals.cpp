#include "model/totals.h"

#include "model/number.h"
#include "model/price_row.h"
#include "json/errors.h"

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

Totals totals_from_ht(double ht, double rate) {
    Totals totals;
    totals.ht = ht;
    totals.tva = ht * rate;
    totals.ttc = ht + totals.tva;
    return totals;
}

Totals compute_totals(const RowList& rows, double rate) {
    double ht = 0.0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        ht += rows.amount(i);
    return totals_from_ht(ht, rate);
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
