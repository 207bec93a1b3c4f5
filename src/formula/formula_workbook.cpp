#include "formula/formula_workbook.h"

#include <algorithm>
#include <deque>

namespace bordereau {

namespace {

bool same_name(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return lower(x) == lower(y);
    });
}

std::uint64_t use_key(std::uint32_t sheet, std::uint32_t row, std::uint32_t column) {
    return (std::uint64_t{sheet} << 40) | (std::uint64_t{row} << 16) | column;
}

} // namespace

std::uint32_t FormulaWorkbook::add_sheet(std::string name) {
    sheets_.push_back(Sheet{std::move(name), {}, {}, true});
    return static_cast<std::uint32_t>(sheets_.size() - 1);
}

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

std::uint32_t FormulaWorkbook::entry_at(const FormulaCell& at) {
    if (const std::optional<std::uint32_t> found = find(at))
        return *found;
    Sheet& sheet = sheets_.at(at.sheet);
    const auto entry = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back(Entry{at, {}, {}, {}, false, false, false, 0});
    sheet.where.emplace(key(at.row, at.column), entry);
    if (sheet.columns.size() <= at.column)
        sheet.columns.resize(at.column + 1);
    auto& column = sheet.columns[at.column];
    if (!column.empty() && column.back().first > at.row)
        sheet.sorted = false;
    column.emplace_back(at.row, entry);
    return entry;
}

void FormulaWorkbook::add_cell(const FormulaCell& at, FormulaValue stored, std::string formula) {
    const std::uint32_t entry = entry_at(at);
    if (!formula.empty() && entries_[entry].formula.empty())
        formulas_.push_back(entry);
    entries_[entry].value = std::move(stored);
    entries_[entry].formula = std::move(formula);
    entries_[entry].parsed_done = false;
    forget_results();
    linked_ = false;
}

void FormulaWorkbook::set_value(const FormulaCell& at, FormulaValue value) {
    const std::uint32_t entry = entry_at(at);
    if (!entries_[entry].formula.empty()) {
        entries_[entry].formula.clear();
        entries_[entry].parsed = {};
        formulas_.erase(std::find(formulas_.begin(), formulas_.end(), entry));
        linked_ = false;
    }
    entries_[entry].value = std::move(value);
    forget_results();
}

bool FormulaWorkbook::has_formula(const FormulaCell& at) const {
    const std::optional<std::uint32_t> entry = find(at);
    return entry && !entries_[*entry].formula.empty();
}

const FormulaValue& FormulaWorkbook::value(const FormulaCell& at) {
    static const FormulaValue kEmpty;
    const std::optional<std::uint32_t> entry = find(at);
    if (!entry)
        return kEmpty;
    if (!entries_[*entry].formula.empty())
        compute(*entry);
    return entries_[*entry].value;
}

void FormulaWorkbook::forget_results() {
    if (!computed_)
        return;
    for (const std::uint32_t entry : formulas_) {
        entries_[entry].state = 0;
        entries_[entry].cyclic = false;
    }
    computed_ = false;
}

FormulaWorkbook::Entry& FormulaWorkbook::parsed(std::uint32_t entry) {
    Entry& found = entries_[entry];
    if (!found.parsed_done) {
        found.parsed = parse_formula(found.formula);
        found.parsed_done = true;
        found.subtotal = false;
        for (const FormulaNode& node : found.parsed.nodes)
            found.subtotal = found.subtotal || (node.kind == FormulaNode::Kind::Call &&
                                                node.function == FormulaFunction::Subtotal);
    }
    return found;
}

std::optional<std::uint32_t> FormulaWorkbook::area_sheet(const FormulaArea& area,
                                                         std::uint32_t own) const {
    return area.sheet.empty() ? std::optional<std::uint32_t>(own) : sheet_named(area.sheet);
}

FormulaWorkbook::Sheet& FormulaWorkbook::sorted(std::uint32_t sheet_index) {
    Sheet& sheet = sheets_[sheet_index];
    if (!sheet.sorted) {
        for (auto& column : sheet.columns)
            std::sort(column.begin(), column.end());
        sheet.sorted = true;
    }
    return sheet;
}

void FormulaWorkbook::compute(std::uint32_t root) {
    if (entries_[root].state == 2)
        return;
    computed_ = true;
    // Depth first with a stack of its own: a column of running totals can chain thousands of
    // formulas, too many for the call stack.
    std::vector<std::pair<std::uint32_t, bool>> stack{{root, false}};
    while (!stack.empty()) {
        const auto [entry, expanded] = stack.back();
        if (entries_[entry].state == 2) {
            stack.pop_back();
            continue;
        }
        if (!expanded) {
            stack.back().second = true;
            entries_[entry].state = 1;
            const Entry& formula = parsed(entry);
            const std::uint32_t own = formula.at.sheet;
            for (const FormulaArea& area : formula.parsed.areas) {
                const std::optional<std::uint32_t> sheet = area_sheet(area, own);
                if (!sheet)
                    continue;
                each_cell(*sheet, area, [&](std::uint32_t used) {
                    Entry& precedent = entries_[used];
                    if (precedent.formula.empty())
                        return;
                    if (precedent.state == 1) {
                        precedent.cyclic = true;
                        entries_[entry].cyclic = true;
                    } else if (precedent.state == 0) {
                        stack.emplace_back(used, false);
                    }
                });
            }
            continue;
        }
        stack.pop_back();
        entries_[entry].value =
            entries_[entry].cyclic ? FormulaValue::not_computed() : evaluate(entry);
        entries_[entry].state = 2;
    }
}

void FormulaWorkbook::link() {
    single_uses_.clear();
    range_uses_.clear();
    for (const std::uint32_t entry : formulas_) {
        const Entry& formula = parsed(entry);
        for (const FormulaArea& area : formula.parsed.areas) {
            const std::optional<std::uint32_t> sheet = area_sheet(area, formula.at.sheet);
            if (!sheet)
                continue;
            if (area.single())
                single_uses_[use_key(*sheet, area.first_row, area.first_column)].push_back(entry);
            else
                range_uses_.push_back(RangeUse{area, *sheet, entry});
        }
    }
    linked_ = true;
}

std::vector<FormulaCell> FormulaWorkbook::dependents(const std::vector<FormulaCell>& changed) {
    if (!linked_)
        link();
    std::vector<bool> reached(entries_.size(), false);
    std::vector<std::uint32_t> found;
    std::deque<FormulaCell> waiting(changed.begin(), changed.end());
    while (!waiting.empty()) {
        const FormulaCell cell = waiting.front();
        waiting.pop_front();
        const auto reach = [&](std::uint32_t entry) {
            if (reached[entry])
                return;
            reached[entry] = true;
            found.push_back(entry);
            waiting.push_back(entries_[entry].at);
        };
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
    std::sort(cells.begin(), cells.end(), [](const FormulaCell& a, const FormulaCell& b) {
        return std::tie(a.sheet, a.row, a.column) < std::tie(b.sheet, b.row, b.column);
    });
    return cells;
}

} // namespace bordereau
