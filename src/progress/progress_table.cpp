#include "progress/progress_table.h"

#include "model/number.h"
#include "model/price_row.h"
#include "progress/progress_error.h"
#include "json/json_reader.h"

#include <cmath>
#include <string>

namespace bordereau {

namespace {

std::string row_name(std::size_t row) {
    return "Ligne " + std::to_string(row + 1);
}

// The member's entries; a refusal names the row, the member and the statement.
std::vector<std::optional<double>> read_entries(const JsonValue& list, std::size_t row,
                                                std::string_view member, bool fraction,
                                                std::size_t statements) {
    const std::string where = row_name(row) + " : « " + std::string(member) + " »";
    if (!list.is_array())
        throw ProgressError(where + " doit être une liste, une valeur par situation.");
    const JsonValue values =
        list.kind() == JsonValue::Kind::Raw ? parse_json(list.as_raw().text) : list;
    const JsonArray& array = values.as_array();
    if (array.size() > statements)
        throw ProgressError(where + " a " + std::to_string(array.size()) + " valeurs pour " +
                            std::to_string(statements) +
                            (statements > 1 ? " situations." : " situation."));
    std::vector<std::optional<double>> entries;
    entries.reserve(array.size());
    for (const JsonValue& value : array) {
        if (value.is_null()) {
            entries.emplace_back();
            continue;
        }
        double number = -1.0;
        if (value.kind() == JsonValue::Kind::Whole || value.kind() == JsonValue::Kind::Double) {
            try {
                number = read_number(value);
            } catch (const NumberError&) {
            }
        }
        if (!std::isfinite(number) || number < 0.0 || (fraction && number > 1.0))
            throw ProgressError(where + ", situation " + std::to_string(entries.size() + 1) +
                                " : « " + quoted_in_message(value) + " » n'est pas " +
                                (fraction ? "une fraction entre 0 et 1 (0.35 pour 35 %)."
                                          : "une quantité (nombre positif ou nul)."));
        entries.emplace_back(number);
    }
    return entries;
}

void check_value(std::size_t row, std::size_t n, Billing billing, double value) {
    const bool fraction = billing == Billing::Percentage;
    if (!std::isfinite(value) || value < 0.0 || (fraction && value > 1.0))
        throw ProgressError(row_name(row) + ", situation " + std::to_string(n) + " : " +
                            (fraction ? "une fraction entre 0 et 1 est attendue."
                                      : "une quantité positive ou nulle est attendue."));
}

} // namespace

std::int64_t to_centimes(double amount) {
    return std::llround(amount * 100.0);
}

ProgressTable::ProgressTable(const Project& project)
    : statements_(project.situations.size()), contract_(project_totals(project)) {
    const std::size_t count = project.rows.size();
    billing_.assign(count, Billing::None);
    factors_.reserve(count);
    entries_.assign(count * statements_, std::nullopt);
    cumulative_.assign(count * statements_, 0.0);
    amounts_.assign(count * statements_, 0);
    works_.assign(statements_ + 1, 0);
    for (std::size_t row = 0; row < count; ++row) {
        factors_.push_back(project.rows.factors(row));
        read_row(project, row);
    }
}

void ProgressTable::reread_row(const Project& project, std::size_t row) {
    const RowAmount& now = project.rows.factors(row);
    const RowAmount& before = factors_[row];
    // Only a new quantity or price changes the contract; a typed cumulative leaves it be.
    if (now.quantity != before.quantity || now.unit_price != before.unit_price ||
        now.mention != before.mention)
        contract_ = project_totals(project);
    factors_[row] = now;
    billing_[row] = Billing::None;
    for (std::size_t k = 0; k < statements_; ++k)
        entries_[row * statements_ + k].reset();
    resolve(row);
    read_row(project, row);
}

void ProgressTable::read_row(const Project& project, std::size_t row) {
    const std::string_view text = project.rows.text(row);
    // Most rows of a large project are never executed: they are not parsed again.
    if (text.find("\"executes\"") == std::string_view::npos &&
        text.find("\"avancement\"") == std::string_view::npos)
        return;
    const JsonValue members = parse_json(text);
    const JsonValue* executes = members.find(kExecutes);
    const JsonValue* avancement = members.find(kAvancement);
    if (executes == nullptr && avancement == nullptr)
        return;
    if (executes != nullptr && avancement != nullptr)
        throw ProgressError(row_name(row) +
                            " : « executes » et « avancement » ne vont pas ensemble ; une "
                            "ligne se facture soit en quantité, soit en pourcentage.");
    if (project.rows.kind(row) != RowKind::Price)
        throw ProgressError(row_name(row) + " : un lot ou un chapitre ne s'exécute pas (« " +
                            std::string(executes ? kExecutes : kAvancement) + " »).");
    const std::vector<std::optional<double>> entries =
        executes ? read_entries(*executes, row, kExecutes, false, statements_)
                 : read_entries(*avancement, row, kAvancement, true, statements_);
    billing_[row] = executes ? Billing::Quantity : Billing::Percentage;
    for (std::size_t k = 0; k < entries.size(); ++k)
        entries_[row * statements_ + k] = entries[k];
    resolve(row);
}

void ProgressTable::resolve(std::size_t row) {
    const std::size_t first = row * statements_;
    const RowAmount& factors = factors_[row];
    const double line_amount = counted_amount(factors, true);
    double previous = 0.0;
    for (std::size_t k = 0; k < statements_; ++k) {
        const double value = entries_[first + k].value_or(previous);
        previous = value;
        cumulative_[first + k] = value;
        double amount = 0.0;
        if (billing_[row] == Billing::Quantity)
            amount = counted_amount(RowAmount{value, factors.unit_price, factors.mention}, true);
        else if (billing_[row] == Billing::Percentage)
            amount = round_to_centime(value * line_amount);
        const std::int64_t centimes = to_centimes(amount);
        works_[k + 1] += centimes - amounts_[first + k];
        amounts_[first + k] = centimes;
    }
}

double ProgressTable::cumulative(std::size_t row, std::size_t n) const {
    return n == 0 ? 0.0 : cumulative_[row * statements_ + n - 1];
}

bool ProgressTable::typed(std::size_t row, std::size_t n) const {
    return n > 0 && entries_[row * statements_ + n - 1].has_value();
}

std::int64_t ProgressTable::amount(std::size_t row, std::size_t n) const {
    return n == 0 ? 0 : amounts_[row * statements_ + n - 1];
}

std::int64_t ProgressTable::works(std::size_t n) const {
    return works_[n];
}

void ProgressTable::set_cumulative(std::size_t row, std::size_t n, double value) {
    if (billing_[row] == Billing::None)
        billing_[row] = Billing::Quantity;
    check_value(row, n, billing_[row], value);
    entries_[row * statements_ + n - 1] = value;
    resolve(row);
}

} // namespace bordereau

namespace bordereau {

JsonValue with_cumulative(std::string_view row_text, std::size_t n, double value) {
    JsonValue row = parse_json(row_text);
    const std::string_view member = row.find(kAvancement) ? kAvancement : kExecutes;
    JsonArray entries;
    if (const JsonValue* held = row.find(member); held && held->is_array())
        entries = (held->kind() == JsonValue::Kind::Raw ? parse_json(held->as_raw().text) : *held)
                      .as_array();
    if (entries.size() < n)
        entries.resize(n);
    entries[n - 1] = JsonValue(value);
    set_member(row, member, JsonValue(std::move(entries)));
    return row;
}

} // namespace bordereau
