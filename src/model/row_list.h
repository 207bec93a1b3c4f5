#pragma once

#include "json/json_value.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau {

/// The members a row shows, totals and checks: designation, unit, quantity, unit price.
const std::vector<std::string_view>& shown_row_members();

/// A row's designation, unit, quantity and unit price members as present, others left out,
/// from its compact JSON text; a row that is not an object comes back as its value.
JsonValue row_fields(std::string_view compact);

/// The price rows of a project, in order, each held as its compact JSON text in one
/// buffer with its amount beside it: a row costs about its size in the file, however
/// small or odd it is, and totals need no reading of numbers.
class RowList {
public:
    RowList() = default;
    /// The given rows in order. Throws NumberError as push_back.
    explicit RowList(const JsonArray& rows);

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }

    /// The row's compact JSON text, every member kept in order.
    std::string_view text(std::size_t i) const;
    /// The row's designation, unit, quantity and unit price members, as present; others are
    /// left out. A row that is not an object comes back as its value.
    JsonValue operator[](std::size_t i) const;
    /// Quantity × unit price, as row_amount gives it.
    double amount(std::size_t i) const { return amounts_[i]; }

    /// Adds a row at the end. Throws NumberError when its amount cannot be computed.
    void push_back(const JsonValue& row);
    /// Adds a row given as compact JSON text (as CompactJsonBuilder writes it) whose amount
    /// is known.
    void push_back_text(std::string_view compact, double amount);
    /// Inserts `row` before position `at`. Throws NumberError as push_back.
    void insert(std::size_t at, const JsonValue& row);
    /// Replaces row `i`. Throws NumberError as push_back.
    void replace(std::size_t i, const JsonValue& row);
    /// Removes the rows at the given positions (in any order, each once).
    void erase(std::vector<std::size_t> positions);
    void clear();
    /// Room for `rows` rows, touched only as rows come.
    void reserve(std::size_t rows);

    friend bool operator==(const RowList& a, const RowList& b);

private:
    std::size_t start(std::size_t i) const { return i == 0 ? 0 : ends_[i - 1]; }

    std::string text_;
    std::vector<std::size_t> ends_;
    std::vector<double> amounts_;
};

} // namespace bordereau
