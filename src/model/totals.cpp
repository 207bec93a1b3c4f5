#include "model/totals.h"

#include "model/number.h"
#include "model/price_row.h"
#include "model/printed_number.h"
#include "json/errors.h"

#include <algorithm>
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
RowAmount row_amount(const JsonValue& row) {
    return RowAmount{row_quantity(row), row_unit_price(row), !row_mention(row).empty()};
}

double tva_rate(std::string_view tva_text) {
    try {
        return read_number(tva_text) / 100;
    } catch (const NumberError&) {
        return 0.0;
    }
}

double round_to_centime(double amount) {
    return printed_centimes(amount);
}

double counted_amount(const RowAmount& amount, bool centimes) {
    if (!centimes || amount.mention) {
        return amount;
    }
    return round_to_centime(amount.quantity * round_to_centime(amount.unit_price));
}

Totals totals_from_ht(double ht, double rate) {
    return totals_from_ht(ht, rate, false);
}

Totals totals_from_ht(double ht, double rate, bool centimes) {
    Totals totals;
    totals.ht = ht;
    totals.tva = centimes ? round_to_centime(ht * rate) : ht * rate;
    totals.ttc = ht + totals.tva;
    return totals;
}

double Totals::adjusted_ht() const {
    double running = ht;
    for (const double amount : adjustments)
        running += amount;
    return running;
}

Totals totals_from_ht(double ht, double rate, bool centimes,
                      const std::vector<Adjustment>& adjustments) {
    if (adjustments.empty())
        return totals_from_ht(ht, rate, centimes);
    std::vector<double> amounts;
    amounts.reserve(adjustments.size());
    double running = ht;
    for (const Adjustment& adjustment : adjustments) {
        const double base = adjustment.base == AdjustmentBase::TotalHt ? ht : running;
        const double amount = base * adjustment.taux;
        amounts.push_back(adjustment.arrondi.value_or(centimes) ? round_to_centime(amount)
                                                                : amount);
        running += amounts.back();
    }
    Totals totals = totals_from_ht(running, rate, centimes);
    totals.ht = ht;
    totals.adjustments = std::move(amounts);
    return totals;
}

Totals project_totals(const Project& project) {
    const bool centimes = project.options.arrondi_centime;
    return totals_from_ht(compute_totals(project.rows, 0.0, centimes).ht, tva_rate(project.tva),
                          centimes, project.ajustements);
}

Totals compute_totals(const RowList& rows, double rate) {
    return compute_totals(rows, rate, false);
}

Totals compute_totals(const RowList& rows, double rate, bool centimes) {
    double ht = 0.0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        ht += rows.counted(i, centimes);
    return totals_from_ht(ht, rate, centimes);
}

bool is_unpriced(RowKind kind, const RowAmount& amount) {
    return kind == RowKind::Price && !amount.mention && amount.unit_price == 0.0;
}

std::vector<std::size_t> unpriced_rows(const RowList& rows) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (is_unpriced(rows.kind(i), rows.factors(i))) {
            found.push_back(i);
        }
    }
    return found;
}

std::size_t count_unpriced(const RowList& rows) {
    return rows.unpriced_count();
}

std::string unpriced_warning(std::size_t count, const std::vector<std::size_t>& first_rows) {
    const bool one = count == 1;
    std::string text = "Attention : " + std::to_string(count) +
                       (one ? " ligne sans prix (ligne " : " lignes sans prix (lignes ");
    const std::size_t named = std::min({count, first_rows.size(), kUnpricedNamedMax});
    for (std::size_t k = 0; k < named; ++k) {
        if (k > 0) {
            text += ", ";
        }
        text += std::to_string(first_rows[k] + 1);
    }
    if (count > named) {
        text += ", …";
    }
    text += ").";
    return text;
}

std::array<std::string, 3> totals_lines(const Totals& totals, std::string_view currency) {
    return totals_lines(totals, currency,
                        [](double amount) { return printed_amount(amount, Figures::English); });
}

std::vector<std::string> totals_lines(const Totals& totals,
                                      const std::vector<Adjustment>& adjustments,
                                      std::string_view currency) {
    const std::array<std::string, 3> three = totals_lines(totals, currency);
    std::vector<std::string> lines(three.begin(), three.end());
    for (std::size_t k = adjustments.size(); k-- > 0;) {
        std::string line = adjustments[k].libelle;
        line += " :  ";
        line += printed_amount(totals.adjustments[k], Figures::English);
        line += ' ';
        line += currency;
        lines.insert(lines.begin() + 1, std::move(line));
    }
    return lines;
}

std::array<std::string, 3> totals_lines(const Totals& totals, std::string_view currency,
                                        std::string (*amount_text)(double)) {
    const auto line = [currency, amount_text](std::string_view label, double amount) {
        std::string text(label);
        text += amount_text(amount);
        text += ' ';
        text += currency;
        return text;
    };
    return {line("Total HT :  ", totals.ht), line("TVA       :  ", totals.tva),
            line("Total TTC :  ", totals.ttc)};
}

} // namespace bordereau
