#pragma once

#include <string>
#include <string_view>

namespace bordereau {

/// An .xlsx shared formula as a cell `rows` below and `columns` right of the cell that
/// writes it holds it: its relative references moved by as much, absolute ones kept; a
/// reference moved off the sheet becomes #REF!, as in a spreadsheet.
std::string shifted_formula(std::string_view formula, int rows, int columns);

} // namespace bordereau
