/*
 * Keeps the cells of several sheets and computes their formulas only when value() asks. A cell
 * lives in entries_ and is found by its place through its sheet's `where` map; its formula sits in
 * formulas_, tied to it by index. Changing a cell or hiding a row recomputes nothing: it raises
 * round_, which makes earlier results stale at once, and a changed formula also clears linked_, so
 * that dependents() rebuilds its use lists first. The areas of the parsed formulas tell both
 * compute() and dependents() which cells a formula uses.
 */
#include "formula/formula_workbook.h"

#include <algorithm>
#include <deque>

namespace bordereau {

namespace {

// Folds A to Z only; other letters, accented ones included, must match byte for byte.
bool same_name(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return lower(x) == lower(y);
    });
}

// Packs a place into 64 bits: the column in the low 16, the row in the next 24, the sheet above.
// Columns up to 16383 and rows up to 1048576 fit without overlapping; row 2, column 3 on sheet 0
// gives 131072 + 3 = 131075.
std::uint64_t use_key(std::uint32_t sheet, std::uint32_t row, std::uint32_t column) {
    return (std::uint64_t{sheet} << 40) | (std::uint64_t{row} << 16) | column;
}

} // namespace

std::uint32_t FormulaWorkbook::add_sheet(std::string name) {
    sheets_.push_back(Sheet{std::move(name), {}, {}, true});
    return static_cast<std::uint32_t>(sheets_.size() - 1);
}

void FormulaWorkbook::hide_row(std::uint32_t sheet, std::uint32_t row) {
    sheets_.at(sheet).hidden_rows.insert(row);
    forget_results();
}

// When two names differ only in case, the sheet added first is found.
std::optional<std::uint32_t> FormulaWorkbook::sheet_named(std::string_view name) const {
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
        if (same_name(sheets_[i].name, name))
            return static_cast<std::uint32_t>(i);
    }
    return std::nullopt;
}

std::optional<std::uint32_t> FormulaWorkbook::find(const FormulaCell& at) const {
    if (at.sheet >= sheets_.size())
        return std::nullopt;
    const auto found = sheets_[at.sheet].where.find(key(at.row, at.column));
    if (found == sheets_[at.sheet].where.end())
        return std::nullopt;
    return found->second;
}

// A missing cell is created in three places that must agree: entries_, the sheet's map and its
// column list. This may move the entries in memory, so callers take a reference to an Entry only
// afterwards.
std::uint32_t FormulaWorkbook::entry_at(const FormulaCell& at) {
    if (const std::optional<std::uint32_t> found = find(at))
        return *found;
    // Throws for an unknown sheet before anything has been added.
    Sheet& sheet = sheets_.at(at.sheet);
    const auto entry = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back(Entry{at, {}, kNoFormula, false, false, 0});
    sheet.where.emplace(key(at.row, at.column), entry);
    if (sheet.columns.size() <= at.column)
        sheet.columns.resize(at.column + 1);
    auto& column = sheet.columns[at.column];
    // Rows that arrive in order keep the list sorted. After 1 and 5, a 3 clears the flag, and
    // sorted() later restores the order with one sort, however many cells came out of order.
    if (!column.empty() && column.back().first > at.row)
        sheet.sorted = false;
    column.emplace_back(at.row, entry);
    return entry;
}

void FormulaWorkbook::reserve(std::uint32_t sheet, std::size_t cells) {
    entries_.reserve(entries_.size() + cells);
    sheets_.at(sheet).where.reserve(sheets_[sheet].where.size() + cells);
}

void FormulaWorkbook::add_cell(const FormulaCell& at, FormulaValue stored, std::string formula) {
    const std::uint32_t entry = entry_at(at);
    Entry& cell = entries_[entry];
    cell.value = std::move(stored);
    if (!formula.empty()) {
        // A cell that already has a formula keeps its slot; the text is replaced and parsed again
        // when next needed.
        if (cell.formula == kNoFormula) {
            cell.formula = static_cast<std::uint32_t>(formulas_.size());
            formulas_.push_back(Formula{entry, {}, {}, false});
        }
        Formula& kept = formulas_[cell.formula];
        kept.text = std::move(formula);
        kept.parsed_done = false;
        linked_ = false;
    }
    forget_results();
}

void FormulaWorkbook::set_value(const FormulaCell& at, FormulaValue value) {
    const std::uint32_t entry = entry_at(at);
    Entry& cell = entries_[entry];
    if (cell.formula != kNoFormula) {
        // The slot is emptied and not erased, because erasing would shift the formula indexes that
        // other entries hold.
        formulas_[cell.formula] = Formula{entry, {}, {}, false};
        cell.formula = kNoFormula;
        cell.subtotal = false;
        linked_ = false;
    }
    cell.value = std::move(value);
    forget_results();
}

bool FormulaWorkbook::has_formula(const FormulaCell& at) const {
    const std::optional<std::uint32_t> entry = find(at);
    return entry && entries_[*entry].formula != kNoFormula;
}

const FormulaValue& FormulaWorkbook::value(const FormulaCell& at) {
    // Static, so that the reference returned for a cell that does not exist stays valid.
    static const FormulaValue kEmpty;
    const std::optional<std::uint32_t> entry = find(at);
    if (!entry)
        return kEmpty;
    if (entries_[*entry].formula != kNoFormula)
        compute(*entry);
    return entries_[*entry].value;
}

void FormulaWorkbook::forget_results() {
    // Results of an older round count as not computed: forgetting them all costs nothing.
    ++round_;
}

// 0 is not yet visited in this round, 1 is waiting for the formulas it uses, 2 is done. An entry
// last touched in an older round reads as 0.
unsigned char FormulaWorkbook::state(std::uint32_t entry) const {
    return entries_[entry].round == round_ ? entries_[entry].state : 0;
}

void FormulaWorkbook::set_state(std::uint32_t entry, unsigned char state) {
    Entry& cell = entries_[entry];
    // The first touch in a new round also drops the cycle mark, which would otherwise outlive the
    // edit that broke the cycle.
    if (cell.round != round_) {
        cell.round = round_;
        cell.cyclic = false;
    }
    cell.state = state;
}

// Parses on first use and keeps the result until the formula is replaced. It also notes on the
// entry whether SUBTOTAL is called anywhere in the formula, nested calls included.
FormulaWorkbook::Formula& FormulaWorkbook::parsed(std::uint32_t entry) {
    Formula& found = formulas_[entries_[entry].formula];
    if (!found.parsed_done) {
        found.parsed = parse_formula(found.text);
        found.parsed_done = true;
        bool subtotal = false;
        for (const FormulaNode& node : found.parsed.nodes)
            subtotal = subtotal || (node.kind == FormulaNode::Kind::Call &&
                                    node.function == FormulaFunction::Subtotal);
        entries_[entry].subtotal = subtotal;
    }
    return found;
}

// Gives nothing when the formula names a sheet the workbook does not have.
std::optional<std::uint32_t> FormulaWorkbook::area_sheet(const FormulaArea& area,
                                                         std::uint32_t own) const {
    return area.sheet.empty() ? std::optional<std::uint32_t>(own) : sheet_named(area.sheet);
}

FormulaWorkbook::Sheet& FormulaWorkbook::sorted(std::uint32_t sheet_index) {
    Sheet& sheet = sheets_[sheet_index];
    if (!sheet.sorted) {
        // Pairs of row and entry sort by row, as no row occurs twice in a column.
        for (auto& column : sheet.columns)
            std::sort(column.begin(), column.end());
        sheet.sorted = true;
    }
    return sheet;
}

void FormulaWorkbook::compute(std::uint32_t root) {
    if (state(root) == 2)
        return;
    // Depth first with a stack of its own: a column of running totals can chain thousands of
    // formulas, too many for the call stack.
    std::vector<std::pair<std::uint32_t, bool>> stack{{root, false}};
    while (!stack.empty()) {
        const std::uint32_t entry = stack.back().first;
        const bool expanded = stack.back().second;
        // A formula used by two others can be on the stack twice; once one copy is computed, the
        // other is dropped here.
        if (state(entry) == 2) {
            stack.pop_back();
            continue;
        }
        if (!expanded) {
            // On the first visit the entry stays on the stack, below the formulas it needs, and is
            // evaluated on the second. With A3 = A2+1 and A2 = A1+1, A3 waits until A2 has its
            // value.
            stack.back().second = true;
            // Set before the areas are scanned, so that a formula using its own cell finds state
            // 1, and before a cycle mark is made, which set_state could clear.
            set_state(entry, 1);
            const Formula& formula = parsed(entry);
            const std::uint32_t own = entries_[entry].at.sheet;
            for (const FormulaArea& area : formula.parsed.areas) {
                const std::optional<std::uint32_t> sheet = area_sheet(area, own);
                if (!sheet)
                    continue;
                each_cell(*sheet, area, [&](std::uint32_t used) {
                    if (entries_[used].formula == kNoFormula)
                        return;
                    const unsigned char reached = state(used);
                    // State 1 means that cell is itself waiting for this formula, directly or
                    // through others: a cycle.
                    if (reached == 1) {
                        entries_[used].cyclic = true;
                        entries_[entry].cyclic = true;
                    } else if (reached == 0) {
                        stack.emplace_back(used, false);
                    }
                });
            }
            continue;
        }
        stack.pop_back();
        entries_[entry].value =
            entries_[entry].cyclic ? FormulaValue::not_computed() : evaluate(entry);
        set_state(entry, 2);
    }
}

void FormulaWorkbook::link() {
    single_uses_.clear();
    range_uses_.clear();
    for (std::size_t f = 0; f < formulas_.size(); ++f) {
        if (!live(formulas_[f]))
            continue;
        const std::uint32_t entry = formulas_[f].entry;
        const Formula& formula = parsed(entry);
        const std::uint32_t own = entries_[entry].at.sheet;
        for (const FormulaArea& area : formula.parsed.areas) {
            const std::optional<std::uint32_t> sheet = area_sheet(area, own);
            if (!sheet)
                continue;
            // Single cells go into a map, one lookup per visited cell; ranges go into a list that
            // dependents() scans in full for each of them.
            if (area.single())
                single_uses_[use_key(*sheet, area.first_row, area.first_column)].push_back(entry);
            else
                range_uses_.push_back(RangeUse{area, *sheet, entry});
        }
    }
    linked_ = true;
}

// Walks outward from the changed cells. If B1 is A1*2 and C1 is SUM(B1:B9), a change of A1 finds
// B1 through the map and then C1 through the range. A changed cell is itself in the result only
// when a formula there is reached this way.
std::vector<FormulaCell> FormulaWorkbook::dependents(const std::vector<FormulaCell>& changed) {
    if (!linked_)
        link();
    std::vector<bool> reached(entries_.size(), false);
    std::vector<std::uint32_t> found;
    std::deque<FormulaCell> waiting(changed.begin(), changed.end());
    while (!waiting.empty()) {
        // Copied, because pop_front() destroys the element.
        const FormulaCell cell = waiting.front();
        waiting.pop_front();
        const auto reach = [&](std::uint32_t entry) {
            // Taking each formula once keeps it from being listed twice and ends the walk on a
            // cycle.
            if (reached[entry])
                return;
            reached[entry] = true;
            found.push_back(entry);
            waiting.push_back(entries_[entry].at);
        };
        // Uses are looked up by place, so a changed cell needs no entry of its own.
        const auto singles = single_uses_.find(use_key(cell.sheet, cell.row, cell.column));
        if (singles != single_uses_.end()) {
            for (const std::uint32_t entry : singles->second)
                reach(entry);
        }
        for (const RangeUse& use : range_uses_) {
            if (use.sheet == cell.sheet && cell.row >= use.area.first_row &&
                cell.row <= use.area.last_row && cell.column >= use.area.first_column &&
                cell.column <= use.area.last_column)
                reach(use.formula);
        }
    }
    std::vector<FormulaCell> cells;
    cells.reserve(found.size());
    for (const std::uint32_t entry : found)
        cells.push_back(entries_[entry].at);
    // The result is ordered by place, not by which formula needs which.
    std::sort(cells.begin(), cells.end(), [](const FormulaCell& a, const FormulaCell& b) {
        return std::tie(a.sheet, a.row, a.column) < std::tie(b.sheet, b.row, b.column);
    });
    return cells;
}

} // namespace bordereau
