#pragma once

#include "formula/formula_parser.h"
#include "formula/formula_value.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace bordereau {

/// A cell of a FormulaWorkbook: its sheet's index, its row from 1 and its column from 0.
struct FormulaCell {
    std::uint32_t sheet = 0;
    std::uint32_t row = 0;
    std::uint32_t column = 0;

    friend bool operator==(const FormulaCell&, const FormulaCell&) = default;
};

/// The cells of a workbook with their values and formulas, computed as a spreadsheet computes
/// them: a formula's result comes from its cells' current values, never from the result the
/// file stored for it. A formula that cannot be computed, or that depends on itself, gives
/// FormulaValue::NotComputed, as does every formula that uses its result.
class FormulaWorkbook {
public:
    /// Adds a sheet after those added so far; returns its index.
    std::uint32_t add_sheet(std::string name);
    /// The index of the sheet of that name (compared without regard to ASCII case).
    std::optional<std::uint32_t> sheet_named(std::string_view name) const;
    std::size_t sheet_count() const { return sheets_.size(); }
    const std::string& sheet_name(std::uint32_t sheet) const { return sheets_.at(sheet).name; }

    /// Marks row `row` of sheet `sheet` hidden, which SUBTOTAL(109) leaves out.
    void hide_row(std::uint32_t sheet, std::uint32_t row);

    /// Makes room for `cells` more cells on sheet `sheet`.
    void reserve(std::uint32_t sheet, std::size_t cells);
    /// Puts a cell: the value the file stores for it and its formula (empty for none), in
    /// either file format's syntax (see parse_formula).
    void add_cell(const FormulaCell& at, FormulaValue stored, std::string formula);
    /// Gives a cell a new value and takes its formula away, as when a number is typed over it.
    void set_value(const FormulaCell& at, FormulaValue value);

    /// Whether the cell holds a formula.
    bool has_formula(const FormulaCell& at) const;
    /// What the cell shows: its formula's result, or its value; Empty where there is no cell.
    const FormulaValue& value(const FormulaCell& at);

    /// The formula cells whose results depend on any of `changed`, directly or through other
    /// formulas, each once, in the order of sheets, rows and columns.
    std::vector<FormulaCell> dependents(const std::vector<FormulaCell>& changed);

private:
    static constexpr std::uint32_t kNoFormula = 0xFFFFFFFF;
    struct Entry {
        FormulaCell at;
        FormulaValue value; // the stored value, then the formula's result once computed
        std::uint32_t formula = kNoFormula; // its index in formulas_
        bool subtotal = false; // its formula calls SUBTOTAL, which SUBTOTAL then leaves out
        bool cyclic = false;
        unsigned char state = 0; // 0 to compute, 1 being computed, 2 computed, in round `round`
        std::uint32_t round = 0;
    };
    // A formula, read the first time it is needed; a formula typed over stays as an unused slot.
    struct Formula {
        std::uint32_t entry = 0;
        std::string text;
        ParsedFormula parsed;
        bool parsed_done = false;
    };
    struct Sheet {
        std::string name;
        std::unordered_map<std::uint64_t, std::uint32_t> where;
        // Per column, its cells as (row, entry), sorted by row when `sorted`.
        std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> columns;
        bool sorted = true;
        std::unordered_set<std::uint32_t> hidden_rows{};
    };
    struct RangeUse {
        FormulaArea area; // its sheet resolved into `sheet`
        std::uint32_t sheet = 0;
        std::uint32_t formula = 0;
    };

    static std::uint64_t key(std::uint32_t row, std::uint32_t column) {
        return (std::uint64_t{row} << 16) | column;
    }
    std::optional<std::uint32_t> find(const FormulaCell& at) const;
    std::uint32_t entry_at(const FormulaCell& at);
    Formula& parsed(std::uint32_t entry);
    bool live(const Formula& formula) const {
        return entries_[formula.entry].formula != kNoFormula &&
               &formulas_[entries_[formula.entry].formula] == &formula;
    }
    std::optional<std::uint32_t> area_sheet(const FormulaArea& area, std::uint32_t own) const;
    /// Calls `visit(entry)` for each cell of `area` on sheet `sheet`, row by row.
    template <typename Visit>
    void each_cell(std::uint32_t sheet, const FormulaArea& area, Visit&& visit);
    Sheet& sorted(std::uint32_t sheet);
    void compute(std::uint32_t entry);
    /// The result of the entry's formula, the formulas it uses being computed
    /// (formula_evaluation.cpp).
    FormulaValue evaluate(std::uint32_t entry);
    void forget_results();
    unsigned char state(std::uint32_t entry) const;
    void set_state(std::uint32_t entry, unsigned char state);
    void link();

    std::vector<Sheet> sheets_;
    std::vector<Entry> entries_;
    std::vector<Formula> formulas_;
    std::uint32_t round_ = 1; // a change starts a new round of results
    bool linked_ = false;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> single_uses_; // by sheet+cell
    std::vector<RangeUse> range_uses_;
};

template <typename Visit>
void FormulaWorkbook::each_cell(std::uint32_t sheet_index, const FormulaArea& area, Visit&& visit) {
    Sheet& sheet = sorted(sheet_index);
    const std::size_t last =
        std::min<std::size_t>(area.last_column + std::size_t{1}, sheet.columns.size());
    for (std::size_t c = area.first_column; c < last; ++c) {
        const auto& column = sheet.columns[c];
        auto at = std::lower_bound(column.begin(), column.end(),
                                   std::pair<std::uint32_t, std::uint32_t>(area.first_row, 0));
        for (; at != column.end() && at->first <= area.last_row; ++at)
            visit(at->second);
    }
}

} // namespace bordereau
