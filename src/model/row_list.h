#pragma once

#include "model/price_row.h"
#include "json/json_value.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau {

/// The members a row shows, totals and checks: designation, unit, quantity, unit price,
/// section and mention.
const std::vector<std::string_view>& shown_row_members();

/// A row's shown members as present, others left out, from its compact JSON text; a row
/// that is not an object comes back as its value.
JsonValue row_fields(std::string_view compact);

/// The rows of a project, in order, each held as its compact JSON text in one buffer with
/// its amount and kind beside it: a row costs about its size in the file, however small or
/// odd it is, and totals need no reading of numbers nor rounding to the centime.
class RowList {
public:
    RowList() = default;
    /// The given rows in order. Throws NumberError as push_back.
    explicit RowList(const JsonArray& rows);

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }

    /// The row's compact JSON text, every member kept in order.
    std::string_view text(std::size_t i) const;
    /// The row's shown members (row_fields), as present; others are left out. A row that is
    /// not an object comes back as its value.
    JsonValue operator[](std::size_t i) const;
    /// Quantity × unit price, as row_amount gives it; 0 for a section row.
    double amount(std::size_t i) const { return amounts_[i]; }
    /// The amount as the totals count it: counted_amount(factors(i), centimes); kept ready
    /// when keep_centime_amounts is on.
    double counted(std::size_t i, bool centimes) const {
        if (!centimes)
            return amount(i);
        return keeps_centimes_ ? centime_amounts_[i] : counted_centimes(i);
    }
    /// Keeps every row's amount rounded as centime rounding counts it, worked out as rows come,
    /// so that totals and subtotals after each edit only add numbers (8 bytes a row); off, the
    /// rounding is done each time it is asked for. Off by default.
    void keep_centime_amounts(bool keep);
    /// The quantity and unit price the amount is made of (both 0 for a section row).
    const RowAmount& factors(std::size_t i) const { return amounts_[i]; }
    /// Whether the row is a price row or a section row, as row_kind gives it.
    RowKind kind(std::size_t i) const { return kinds_[i]; }
    /// How many price rows have no price or a price of 0 (is_unpriced), kept as rows change.
    std::size_t unpriced_count() const { return unpriced_; }
    /// True when at least one row is a section row.
    bool has_sections() const;
    /// The first section row at or after `from`; size() when there is none.
    std::size_t next_section(std::size_t from) const;

    /// Adds a row at the end. Throws NumberError when its amount cannot be computed.
    void push_back(const JsonValue& row);
    /// Adds a row given as compact JSON text (as CompactJsonBuilder writes it) whose amount
    /// and kind are known.
    void push_back_text(std::string_view compact, const RowAmount& amount, RowKind kind);
    /// Inserts `row` before position `at`. Throws NumberError as push_back.
    void insert(std::size_t at, const JsonValue& row);
    /// Replaces row `i`. Throws NumberError as push_back.
    void replace(std::size_t i, const JsonValue& row);
    /// Replaces row `i` with row `j` of `from`, its amount with it.
    void replace(std::size_t i, const RowList& from, std::size_t j);
    /// Removes the rows at the given positions (in any order, each once).
    void erase(std::vector<std::size_t> positions);

    /// The rows at `positions` (ascending, each once), in that order, amounts with them.
    RowList picked(const std::vector<std::size_t>& positions) const;
    /// Inserts all of `block`, in order, before position `at`.
    void insert(std::size_t at, const RowList& block);
    /// Inserts the rows of `block` so that they end at `positions` (ascending, one per row of
    /// `block`): the inverse of picked and erase over the same positions.
    void insert_at(const std::vector<std::size_t>& positions, const RowList& block);
    /// Exchanges the rows at `positions` (ascending, one per row of `from`) with the rows of
    /// `from`, in order, in one pass over the list however spread the positions are.
    void swap_at(const std::vector<std::size_t>& positions, RowList& from);
    /// Reorders rows [first, last) so that row `middle` comes first, as std::rotate does;
    /// costs the size of that range only.
    void rotate(std::size_t first, std::size_t middle, std::size_t last);
    void clear();
    /// Room for `rows` rows, touched only as rows come.
    void reserve(std::size_t rows);

    friend bool operator==(const RowList& a, const RowList& b);

private:
    std::size_t start(std::size_t i) const { return i == 0 ? 0 : ends_[i - 1]; }
    // Adds row `j` of `from` at the end.
    void append(const RowList& from, std::size_t j);
    double counted_centimes(std::size_t i) const;

    std::string text_;
    std::vector<std::size_t> ends_;
    std::vector<RowAmount> amounts_;
    std::vector<double> centime_amounts_; // empty unless keeps_centimes_
    bool keeps_centimes_ = false;
    std::vector<RowKind> kinds_;
    std::size_t unpriced_ = 0; // rows is_unpriced finds
};

} // namespace bordereau
