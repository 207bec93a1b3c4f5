#pragma once

#include "formula/column_letters.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bordereau {

/// One non-empty cell of a sheet: a text (kept once in its table, however many cells show it),
/// a number or a boolean, with its column counted from 0, and the formula that gives it if any.
/// A formula cell the file stores no result for is the empty text. A date is a text (the date it
/// shows, "2026-01-01") that keeps its day count from 1899-12-30 in `number`, for formulas.
struct SheetCell {
    enum class Kind : unsigned char { Text, Number, Bool };

    double number = 0.0;    ///< a number, or 1 and 0 for true and false
    std::uint32_t text = 0; ///< for a text: its index in SheetTable::text
    std::uint16_t column = 0;
    Kind kind = Kind::Text;
    /// The formula's index in SheetTable::text, kEmptyText when the cell holds none.
    std::uint32_t formula = 0;
    bool date = false; ///< a text that shows a date-formatted number
};

/// A sheet as read: its non-empty rows in order, each with its number in the sheet (from 1)
/// and its non-empty cells in column order. Empty rows and cells take no room, and everything
/// kept is counted against a memory budget fixed at the start, so that no file can make the
/// program hold more than that.
class SheetTable {
public:
    /// Columns beyond the first 256 (A to IV) are not read: a price list never needs them.
    static constexpr std::uint32_t kMaxColumns = 256;
    /// Rows beyond the spreadsheets' own limit are not read.
    static constexpr std::uint32_t kMaxRows = 1048576;

    /// A table that refuses to hold more than `memory_budget` bytes (see fits).
    explicit SheetTable(std::size_t memory_budget = std::size_t{64} << 20)
        : texts_(1), budget_(memory_budget) {}

    /// The index of the empty text, which a cell emptied by clear_cell shows.
    static constexpr std::uint32_t kEmptyText = 0;

    /// A kept row: its number in the sheet and where its cells lie.
    struct Row {
        std::uint32_t number = 0;
        std::size_t first = 0;
        std::size_t count = 0;
        bool hidden = false; ///< hidden in the sheet: a SUBTOTAL(109) leaves it out
    };

    std::size_t row_count() const { return rows_.size(); }
    const Row& row(std::size_t i) const { return rows_[i]; }
    /// The cells of row `i`, in column order.
    std::span<const SheetCell> cells(std::size_t i) const;
    /// The cell of row `i` in `column`, or nullptr when it is empty.
    const SheetCell* cell(std::size_t i, std::uint32_t column) const;
    const std::string& text(std::uint32_t index) const { return texts_[index]; }
    /// Whether the cell is computed by a formula.
    static bool has_formula(const SheetCell& cell) { return cell.formula != kEmptyText; }
    /// The cell's formula as the file writes it, empty when it holds none: A1 style without
    /// "=" in an .xlsx ("D10*E10", a shared formula with its own cell's references), OpenFormula
    /// in an .ods ("of:=[.D10]*[.E10]"). formula/formula_parser reads both.
    const std::string& formula(const SheetCell& cell) const { return texts_[cell.formula]; }

    /// Keeps a text for cells to show; returns its index. Throws ImportError past the budget.
    std::uint32_t keep_text(std::string text);
    /// Starts row `number` (from 1), after every row added so far; a row left without cells
    /// is not kept.
    void start_row(std::uint32_t number, bool hidden = false);
    /// Adds a cell to the row started last, after its cells so far; a column at or beyond
    /// kMaxColumns is ignored. Throws ImportError past the budget.
    void add_cell(const SheetCell& cell);
    /// Ends the reading: a last row started without cells is not kept.
    void finish() { pending_row_ = 0; }
    /// Empties the cell of `column` in row `i` (a merged area's covered cell): it then shows
    /// the empty text, its formula kept.
    void clear_cell(std::size_t i, std::uint32_t column);

    /// The index of the first kept row numbered `number` or more.
    std::size_t lower_row(std::uint32_t number) const;

    /// Bytes held so far by the table, as counted against its budget.
    std::size_t held() const { return held_; }

    /// What the message of a refusal calls the table: the sheet and the file.
    void name_for_messages(std::string described) { described_ = std::move(described); }

private:
    void hold(std::size_t bytes);

    std::vector<Row> rows_;
    std::vector<SheetCell> cells_;
    std::vector<std::string> texts_;
    std::size_t budget_;
    std::size_t held_ = 0;
    std::uint32_t pending_row_ = 0; // started, kept once it gets a cell
    bool pending_hidden_ = false;
    std::string described_;
};

/// A cell's text as a person reads it: a text as it is, a number in its shortest form (12,
/// 1.5, 1e+20), true and false as VRAI and FAUX.
std::string cell_text(const SheetTable& table, const SheetCell& cell);

/// The column that letters such as "B" or "aa" name; kMaxColumns when they name none
/// within the table's columns.
std::uint32_t column_from_letters(std::string_view letters);

} // namespace bordereau
