#pragma once

#include "model/project.h"
#include "model/totals.h"
#include "progress/progress_members.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace bordereau {

/// What a project's rows say of their execution, read once: how each row is billed, its
/// cumulative (a quantity or a fraction) and its cumulative amount in centimes at each
/// statement, and the sum of those amounts per statement, so that a changed cumulative costs
/// one row's worth of work.
class ProgressTable {
public:
    /// Reads every row's "executes" or "avancement". A missing entry (null, or past the end
    /// of the list) repeats the one before, 0 before the first. Throws ProgressError naming
    /// the row: both members on one row, either on a lot or chapter, an entry that is not a
    /// number 0 or more (a fraction: at most 1), more entries than the project has statements.
    explicit ProgressTable(const Project& project);

    /// How many statements the project has.
    std::size_t statements() const { return statements_; }
    /// How many rows the project has.
    std::size_t rows() const { return billing_.size(); }
    Billing billing(std::size_t row) const { return billing_[row]; }
    /// The cumulative at statement `n` (from 1); 0 at n = 0 and for a row not billed.
    double cumulative(std::size_t row, std::size_t n) const;
    /// Whether the row's own list gives its statement `n`, rather than repeating an earlier one.
    bool typed(std::size_t row, std::size_t n) const;
    /// The row's cumulative amount at statement `n`, in centimes: round(executed × price)
    /// for a quantity, round(fraction × round(quantity × price)) for a fraction, the price
    /// counted as printed (counted_amount); 0 at n = 0.
    std::int64_t amount(std::size_t row, std::size_t n) const;
    /// Σ amount(row, n) over the rows, in centimes.
    std::int64_t works(std::size_t n) const;
    /// The contract's totals: the project's own, on its quantities (project_totals).
    const Totals& contract() const { return contract_; }

    /// Gives row `row`'s statement `n` the cumulative `value` (a quantity, or a fraction for a
    /// row billed by percentage; a row not billed becomes billed by quantity), the later
    /// statements that repeated it following it, as the row's member would say after the same
    /// change. Throws ProgressError for a value the constructor would refuse.
    void set_cumulative(std::size_t row, std::size_t n, double value);

    /// Reads row `row` of `project` again, as the constructor reads it (after the row changed
    /// in place). Throws ProgressError as the constructor, the row then not billed.
    void reread_row(const Project& project, std::size_t row);

private:
    // Reads the row's member into its entries and resolves it.
    void read_row(const Project& project, std::size_t row);
    // Fills the row's resolved cumulatives and amounts from its entries and adds them in.
    void resolve(std::size_t row);

    std::vector<RowAmount> factors_; // per row, the contract's quantity and price
    std::size_t statements_;
    Totals contract_;
    std::vector<Billing> billing_;
    std::vector<std::optional<double>> entries_; // row × statement, as the member gives them
    std::vector<double> cumulative_;             // row × statement, resolved
    std::vector<std::int64_t> amounts_;          // row × statement, centimes
    std::vector<std::int64_t> works_;            // per statement, centimes
};

/// Row `row_text` (its compact JSON text) with `value` as its cumulative at statement `n`: in
/// its "avancement" when it has one, else in its "executes", made when absent; the entries
/// before n that the list lacks are null (they repeat the one before), every other member
/// kept in its place.
JsonValue with_cumulative(std::string_view row_text, std::size_t n, double value);

/// `amount` (a figure rounded to the centime) in whole centimes.
std::int64_t to_centimes(double amount);

} // namespace bordereau
