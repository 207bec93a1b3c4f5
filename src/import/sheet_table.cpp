#include "import/sheet_table.h"

#include "import/import_error.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace bordereau {

namespace {

// What a kept text costs beyond its characters: the string itself and its allocation.
constexpr std::size_t kTextOverhead = sizeof(std::string) + 16;

} // namespace

std::span<const SheetCell> SheetTable::cells(std::size_t i) const {
    return std::span<const SheetCell>(cells_).subspan(rows_[i].first, rows_[i].count);
}

const SheetCell* SheetTable::cell(std::size_t i, std::uint32_t column) const {
    const std::span<const SheetCell> row = cells(i);
    const auto found = std::lower_bound(
        row.begin(), row.end(), column,
        [](const SheetCell& cell, std::uint32_t wanted) { return cell.column < wanted; });
    return found != row.end() && found->column == column ? &*found : nullptr;
}

void SheetTable::hold(std::size_t bytes) {
    held_ += bytes;
    if (held_ > budget_)
        throw ImportError((described_.empty() ? std::string("La feuille") : described_) +
                          " est trop grande pour être importée : elle occuperait plus de " +
                          std::to_string(budget_ >> 20) + " Mo en mémoire.");
}

std::uint32_t SheetTable::keep_text(std::string text) {
    // Vectors double as they grow: counting the doubled room keeps the budget honest.
    hold(text.capacity() + kTextOverhead * 2);
    texts_.push_back(std::move(text));
    return static_cast<std::uint32_t>(texts_.size() - 1);
}

void SheetTable::start_row(std::uint32_t number, bool hidden) {
    pending_row_ = number;
    pending_hidden_ = hidden;
}

void SheetTable::add_cell(const SheetCell& cell) {
    if (cell.column >= kMaxColumns || (rows_.empty() && pending_row_ == 0))
        return;
    hold(sizeof(SheetCell) * 2);
    if (pending_row_ != 0) {
        // Rows take room only once they hold a cell: a million empty rows cost nothing.
        hold(sizeof(Row) * 2);
        rows_.push_back(Row{pending_row_, cells_.size(), 0, pending_hidden_});
        pending_row_ = 0;
    }
    Row& row = rows_.back();
    // Files list a row's cells in column order; a file that does not is put in order here.
    if (row.count > 0 && cells_.back().column >= cell.column) {
        const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(row.first);
        const auto at = std::lower_bound(
            first, cells_.end(), cell.column,
            [](const SheetCell& kept, std::uint32_t wanted) { return kept.column < wanted; });
        if (at != cells_.end() && at->column == cell.column) {
            *at = cell; // the last value given for a cell counts
            return;
        }
        cells_.insert(at, cell);
    } else {
        cells_.push_back(cell);
    }
    ++row.count;
}

void SheetTable::clear_cell(std::size_t i, std::uint32_t column) {
    Row& row = rows_[i];
    const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(row.first);
    const auto last = first + static_cast<std::ptrdiff_t>(row.count);
    const auto at =
        std::lower_bound(first, last, column, [](const SheetCell& kept, std::uint32_t wanted) {
            return kept.column < wanted;
        });
    if (at == last || at->column != column)
        return;
    // The cell stays in place as the empty text, so that no other row's cells move.
    *at = SheetCell{0.0, kEmptyText, at->column, SheetCell::Kind::Text, at->formula};
}

std::size_t SheetTable::lower_row(std::uint32_t number) const {
    const auto found =
        std::lower_bound(rows_.begin(), rows_.end(), number,
                         [](const Row& row, std::uint32_t wanted) { return row.number < wanted; });
    return static_cast<std::size_t>(found - rows_.begin());
}

std::string cell_text(const SheetTable& table, const SheetCell& cell) {
    switch (cell.kind) {
    case SheetCell::Kind::Text:
        return table.text(cell.text);
    case SheetCell::Kind::Bool:
        return cell.number != 0.0 ? "VRAI" : "FAUX";
    case SheetCell::Kind::Number:
        break;
    }
    const double value = cell.number;
    char buffer[64];
    // Whole numbers as a person types them (12, not 12.0); others in their shortest form.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        const auto [end, error] =
            std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
        return std::string(buffer, end);
    }
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

std::uint32_t column_from_letters(std::string_view letters) {
    if (letters.empty() || letters.size() > 3)
        return SheetTable::kMaxColumns;
    std::uint32_t column = 0;
    for (const char c : letters) {
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper < 'A' || upper > 'Z')
            return SheetTable::kMaxColumns;
        column = column * 26 + static_cast<std::uint32_t>(upper - 'A' + 1);
    }
    return std::min(column - 1, SheetTable::kMaxColumns);
}

} // namespace bordereau
