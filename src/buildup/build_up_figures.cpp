#include "buildup/build_up_figures.h"

#include "model/printed_number.h"
#include "model/totals.h"

#include <charconv>

namespace bordereau {

namespace {

constexpr int kCoefficientDecimals = 4;

double printed_value(double value, int decimals) {
    const std::string text = printed_decimal(value, decimals);
    double read = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), read);
    return read;
}

} // namespace

double line_cost(const ResourceLine& line) {
    if (!line.prix)
        return 0.0;
    return round_to_centime(line.quantite * (1.0 + line.perte) * *line.prix);
}

double selling_coefficient(const std::optional<SellingCoefficient>& coefficient) {
    if (!coefficient)
        return 1.0;
    const double k = coefficient->k
                         ? *coefficient->k
                         : (1.0 + coefficient->frais_chantier) /
                               (1.0 - coefficient->frais_generaux - coefficient->benefice_aleas);
    return printed_value(k, kCoefficientDecimals);
}

std::string coefficient_text(double k) {
    std::string text = printed_decimal(k, kCoefficientDecimals);
    if (const std::size_t point = text.find('.'); point != std::string::npos)
        text[point] = ',';
    return text;
}

BuildUpFigures build_up_figures(const std::vector<ResourceLine>& lines, double k) {
    BuildUpFigures figures;
    figures.k = k;
    for (const ResourceLine& line : lines)
        figures.subtotals[static_cast<std::size_t>(line.nature)] += line_cost(line);
    // Sums of centimes drift by a few units of the last bit: brought back to the centime,
    // they are the sums the printed figures make.
    for (double& subtotal : figures.subtotals) {
        subtotal = round_to_centime(subtotal);
        figures.debourse_sec += subtotal;
    }
    figures.debourse_sec = round_to_centime(figures.debourse_sec);
    figures.prix_derive = round_to_centime(figures.debourse_sec * k);
    const double labour = figures.subtotals[static_cast<std::size_t>(Nature::MO)];
    if (figures.debourse_sec != 0.0)
        figures.labour_share = labour / figures.debourse_sec;
    return figures;
}

} // namespace bordereau
