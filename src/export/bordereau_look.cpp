#include "export/bordereau_look.h"

#include "model/number.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace bordereau {

namespace {

// The TVA label's percentage: at most two decimals, trailing zeros dropped, never an exponent.
constexpr int kPercentDecimals = 2;

std::string percent_text(double percent) {
    if (!std::isfinite(percent)) {
        return format_whole(percent);
    }
    // The product rate × 100 carries binary noise (0.07 × 100 = 7.000000000000001, and 5.555
    // is held just below itself): at the 15 significant digits that a double always keeps
    // faithfully, it is the decimal that was meant, which is then rounded half away from zero.
    constexpr int kSignificant = 15;
    std::array<char, 32> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), percent,
                                       std::chars_format::scientific, kSignificant - 1);
    const std::string_view sci(buffer.data(),
                               static_cast<std::size_t>(written.ptr - buffer.data()));
    const bool negative = sci.front() == '-';
    const std::size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
        if (c != '.') {
            digits += c;
        }
    }
    int exponent = 0;
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                    exponent);

    // The digits down to the hundredths, as a count of hundredths.
    const int kept = exponent + 1 + kPercentDecimals;
    const auto decimals = static_cast<std::size_t>(kPercentDecimals);
    std::string hundredths;
    if (kept >= kSignificant) {
        hundredths = digits + std::string(static_cast<std::size_t>(kept - kSignificant), '0');
    } else if (kept >= 0) {
        hundredths = digits.substr(0, static_cast<std::size_t>(kept));
        if (digits[static_cast<std::size_t>(kept)] >= '5') {
            std::size_t i = hundredths.size();
            while (i > 0 && hundredths[i - 1] == '9') {
                hundredths[--i] = '0';
            }
            if (i == 0) {
                hundredths.insert(hundredths.begin(), '1');
            } else {
                ++hundredths[i - 1];
            }
        }
    }
    const std::size_t first = hundredths.find_first_not_of('0');
    if (first == std::string::npos) {
        return "0";
    }
    hundredths.erase(0, first);
    if (hundredths.size() <= decimals) {
        hundredths.insert(0, decimals + 1 - hundredths.size(), '0');
    }
    std::string text = negative ? "-" : "";
    text.append(hundredths, 0, hundredths.size() - decimals);
    std::string fraction = hundredths.substr(hundredths.size() - decimals);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    if (!fraction.empty()) {
        text += '.';
        text += fraction;
    }
    return text;
}

} // namespace

std::string tva_label(double tva_rate) {
    return "TVA (" + percent_text(tva_rate * 100) + "%)";
}

std::vector<TotalLine> total_lines(const Totals& totals, double tva_rate,
                                   const std::vector<Adjustment>& adjustments) {
    auto bold = [](Rgb color) { return Font{true, 11, color, false}; };
    std::vector<TotalLine> lines;
    lines.reserve(3 + adjustments.size());
    lines.push_back({std::string(kTotalHtLabel), totals.ht, C_TOTAL_BG, bold(C_TOTAL_FG)});
    for (std::size_t k = 0; k < adjustments.size(); ++k)
        lines.push_back({adjustments[k].libelle, totals.adjustments[k], C_TVA_BG, bold(C_TVA_FG)});
    lines.push_back({tva_label(tva_rate), totals.tva, C_TVA_BG, bold(C_TVA_FG)});
    lines.push_back({std::string(kTotalTtcLabel), totals.ttc, C_TTC_BG, bold(C_TTC_FG)});
    return lines;
}

namespace {

ColumnLook field_column(ColumnRole role, RowFieldId id) {
    const RowField& field = row_field(id);
    return ColumnLook{role, field.label, field.width, field.align};
}

} // namespace

std::vector<ColumnLook> document_columns(DocumentKind kind, bool words, bool numbered) {
    // A price number such as "1.1.01" takes about nine digits' width.
    ColumnLook number = field_column(ColumnRole::Number, RowFieldId::Number);
    if (numbered) {
        number.width = 9;
    }
    if (kind == DocumentKind::Bpu) {
        // The bpu's own headings, as a buyer's bordereau des prix unitaires words them.
        return {{ColumnRole::Number, "N\u00B0 prix", std::max(number.width, 8.0), number.align},
                {ColumnRole::Designation, "Désignation des ouvrages",
                 row_field(RowFieldId::Designation).width, FieldAlign::Left},
                field_column(ColumnRole::Unit, RowFieldId::Unit),
                {ColumnRole::PriceWords, "Prix unitaire HT en lettres", 50, FieldAlign::Left},
                {ColumnRole::UnitPrice, "Prix unitaire HT en chiffres",
                 row_field(RowFieldId::UnitPrice).width, FieldAlign::Right}};
    }
    std::vector<ColumnLook> columns = {
        number,
        field_column(ColumnRole::Designation, RowFieldId::Designation),
        field_column(ColumnRole::Unit, RowFieldId::Unit),
        field_column(ColumnRole::Quantity, RowFieldId::Quantity),
        field_column(ColumnRole::UnitPrice, RowFieldId::UnitPrice),
        field_column(ColumnRole::Amount, RowFieldId::Amount)};
    if (words && kind == DocumentKind::Bpde) {
        columns.insert(
            columns.begin() + 4,
            ColumnLook{ColumnRole::PriceWords, "Prix unitaire en lettres", 40, FieldAlign::Left});
    }
    return columns;
}

std::string_view kind_title(DocumentKind kind) {
    switch (kind) {
    case DocumentKind::Bpu:
        return kBpuTitle;
    case DocumentKind::Dqe:
        return kDqeTitle;
    case DocumentKind::SousDetail:
        return kBuildUpTitle;
    case DocumentKind::Bpde:
        break;
    }
    return kTitle;
}

} // namespace bordereau
