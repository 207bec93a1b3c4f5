#include "model/project_checks.h"

#include "model/outline.h"
#include "model/price_row.h"
#include "model/printed_number.h"
#include "model/totals.h"
#include "json/compact_json.h"
#include "json/utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace bordereau {

namespace {

const std::vector<std::string_view> kCheckedMembers = {kNumero, kDesignation, kQuantite, kPrixUnit};
// Beyond this the centimes no longer add up exactly as doubles.
constexpr double kLargestAddedAmount = 1e13;
constexpr std::string_view kRoundingHint = " ; l'option « Arrondi au centime » les fait concorder.";

std::string figures(double amount) {
    return printed_amount(amount, Figures::French);
}

// A member with nothing in it: absent, null or blank text.
bool is_blank(const JsonValue* value) {
    return value == nullptr || value->is_null() ||
           (value->is_text() && detail::trim_unicode_space(value->as_text()).empty());
}

// The row's "numero" as the documents print it, spaces around it dropped; empty when none.
std::string numero_of(const JsonValue& fields) {
    const JsonValue* numero = fields.find(kNumero);
    if (is_blank(numero)) {
        return {};
    }
    return std::string(detail::trim_unicode_space(value_text(*numero)));
}

std::string row_label(const std::string& numero, std::size_t row) {
    if (numero.empty()) {
        return "Ligne " + std::to_string(row + 1);
    }
    return "N° " + quoted_in_message(JsonValue(numero));
}

// An amount's printed centimes as a whole number, so that printed amounts add exactly.
long long printed_centime_count(double amount) {
    return std::llround(printed_centimes(amount) * 100.0);
}

bool can_add(double amount) {
    return std::isfinite(amount) && std::fabs(amount) < kLargestAddedAmount;
}

// The quantity as the documents print it, to three decimals at most.
double printed_quantity_value(double quantity) {
    const std::string text = printed_decimal(quantity, 3);
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

class Checker {
public:
    explicit Checker(const Project& project)
        : project_(project), rows_(project.rows), centimes_(project.options.arrondi_centime),
          outline_(project.rows, project.options.arrondi_centime) {}

    std::vector<Finding> run() {
        const std::size_t first_lot = first_of_kind(RowKind::Lot);
        count_prices();
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const JsonValue fields = decode_compact_members(rows_.text(i), kCheckedMembers);
            const std::string numero = numero_of(fields);
            label_ = row_label(numero, i);
            row_ = i;
            if (rows_.kind(i) == RowKind::Price) {
                if (i < first_lot && first_lot < rows_.size()) {
                    add("ligne de prix avant le premier lot.");
                }
                // A mention ("PM", "Inclus") is the buyer's own word for the price: the row
                // asks for neither a price nor a quantity.
                if (!rows_.factors(i).mention) {
                    check_price(fields);
                    check_quantity(fields);
                    check_product(i);
                }
            }
            check_numero(numero, i);
            if (rows_.kind(i) != RowKind::Price) {
                check_section(fields, i);
            }
        }
        check_totals();
        return std::move(findings_);
    }

private:
    std::size_t first_of_kind(RowKind kind) const {
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (rows_.kind(i) == kind) {
                return i;
            }
        }
        return rows_.size();
    }

    // How many price rows and how many printed centimes come before each row, so that any
    // section's share is a difference.
    void count_prices() {
        prices_before_.assign(rows_.size() + 1, 0);
        centimes_before_.assign(rows_.size() + 1, 0);
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const bool price = rows_.kind(i) == RowKind::Price;
            const double amount = counted_amount(rows_.factors(i), centimes_);
            addable_ = addable_ && (!price || can_add(amount));
            prices_before_[i + 1] = prices_before_[i] + (price ? 1 : 0);
            centimes_before_[i + 1] =
                centimes_before_[i] + (price && addable_ ? printed_centime_count(amount) : 0);
        }
    }

    void add(const std::string& reason) { findings_.push_back({row_, label_ + " : " + reason}); }

    void check_price(const JsonValue& fields) {
        const double price = rows_.factors(row_).unit_price;
        if (price == 0.0) {
            add(is_blank(fields.find(kPrixUnit)) ? "prix unitaire absent."
                                                 : "prix unitaire à zéro.");
        } else if (price < 0.0) {
            add("prix unitaire négatif (" + figures(price) + ").");
        }
    }

    void check_quantity(const JsonValue& fields) {
        const double quantity = rows_.factors(row_).quantity;
        if (quantity == 0.0) {
            add(is_blank(fields.find(kQuantite)) ? "quantité absente." : "quantité nulle.");
        } else if (quantity < 0.0) {
            add("quantité négative (" + printed_quantity(quantity, Figures::French) + ").");
        }
    }

    // The row as printed must multiply out: printed quantity × printed unit price, to the
    // centime, is the printed amount.
    void check_product(std::size_t i) {
        const RowAmount& factors = rows_.factors(i);
        const double printed = printed_centimes(counted_amount(factors, centimes_));
        const double quantity = printed_quantity_value(factors.quantity);
        const double product = counted_amount(RowAmount{quantity, factors.unit_price}, true);
        if (!can_add(printed) || !can_add(product) || printed == product) {
            return;
        }
        add(printed_quantity(quantity, Figures::French) + " × " + figures(factors.unit_price) +
            " font " + figures(product) + ", le montant imprimé est " + figures(printed) + hint());
    }

    void check_numero(const std::string& numero, std::size_t i) {
        if (numero.empty()) {
            return;
        }
        const auto [first, added] = numeros_.try_emplace(numero, i);
        if (!added) {
            add("numéro déjà donné à la ligne " + std::to_string(first->second + 1) + ".");
        }
    }

    void check_section(const JsonValue& fields, std::size_t i) {
        const bool lot = rows_.kind(i) == RowKind::Lot;
        const std::string title =
            "« " + quoted_in_message(JsonValue(table_text(fields, kDesignation))) + " »";
        const std::size_t end = outline_.block_end(i);
        if (prices_before_[end] == prices_before_[i + 1]) {
            add((lot ? "le lot " : "le chapitre ") + title + " n'a aucune ligne de prix.");
            return;
        }
        const double subtotal = outline_.subtotal(i);
        if (!addable_ || !can_add(subtotal)) {
            return;
        }
        const long long added = centimes_before_[end] - centimes_before_[i + 1];
        if (printed_centime_count(subtotal) != added) {
            add((lot ? "le sous-total imprimé du lot " : "le sous-total imprimé du chapitre ") +
                title + " (" + figures(subtotal) +
                ") n'est pas la somme de ses montants imprimés (" +
                figures(static_cast<double>(added) / 100.0) + ")" + hint());
        }
    }

    void check_totals() {
        const Totals totals = project_totals(project_);
        if (!addable_ || !can_add(totals.ht) || !can_add(totals.tva) || !can_add(totals.ttc) ||
            !std::all_of(totals.adjustments.begin(), totals.adjustments.end(), can_add)) {
            return;
        }
        row_ = kNoRow;
        label_ = "Totaux";
        const long long added = centimes_before_.back();
        if (printed_centime_count(totals.ht) != added) {
            add("le Total HT imprimé (" + figures(totals.ht) +
                ") n'est pas la somme des montants imprimés (" +
                figures(static_cast<double>(added) / 100.0) + ")" + hint());
        }
        // The TTC line adds every line printed above it.
        long long ht_and_tva = printed_centime_count(totals.ht);
        std::string sum = figures(totals.ht);
        for (const double adjustment : totals.adjustments) {
            ht_and_tva += printed_centime_count(adjustment);
            sum += " + " + figures(adjustment);
        }
        ht_and_tva += printed_centime_count(totals.tva);
        sum += " + " + figures(totals.tva);
        if (printed_centime_count(totals.ttc) != ht_and_tva) {
            add("le Total TTC imprimé (" + figures(totals.ttc) + ") n'est pas Total HT + " +
                (totals.adjustments.empty() ? "" : "ajustements + ") + "TVA (" + sum + " = " +
                figures(static_cast<double>(ht_and_tva) / 100.0) + ")" + hint());
        }
    }

    // The end of a line about amounts that do not add up: the option that makes them add up,
    // when it is not set.
    std::string hint() const { return centimes_ ? "." : std::string(kRoundingHint); }

    const Project& project_;
    const RowList& rows_;
    bool centimes_;
    RowOutline outline_;
    std::vector<std::size_t> prices_before_;
    std::vector<long long> centimes_before_;
    bool addable_ = true;
    std::unordered_map<std::string, std::size_t> numeros_;
    std::vector<Finding> findings_;
    std::size_t row_ = kNoRow;
    std::string label_;
};

} // namespace

std::string finding_label(std::string_view compact_row, std::size_t row) {
    if (compact_row.empty() || compact_row.front() != '{') {
        return row_label({}, row);
    }
    return row_label(numero_of(decode_compact_members(compact_row, {kNumero})), row);
}

std::vector<Finding> project_findings(const Project& project) {
    return Checker(project).run();
}

bool prints_tender_documents(const Project& project) {
    if (!project.imposed && !project.source) {
        return false;
    }
    for (std::size_t i = 0; i < project.rows.size(); ++i) {
        if (project.rows.kind(i) == RowKind::Price) {
            return true;
        }
    }
    return false;
}

std::vector<Finding> header_findings(const Project& project) {
    std::vector<Finding> findings;
    if (!prints_tender_documents(project)) {
        return findings;
    }
    // The buyer reads who offers, to whom and when from these three; an import fills none.
    for (const HeaderField& field : kHeaderFields) {
        const bool asked =
            field.key == "client_name" || field.key == "date" || field.key == "soumissionnaire";
        if (asked && detail::trim_unicode_space(project.*field.text).empty()) {
            findings.push_back(
                {kNoRow, "En-tête : « " + std::string(field.label) + " » est vide."});
        }
    }
    return findings;
}

} // namespace bordereau
