#pragma once

#include "formula/formula_workbook.h"
#include "import/sheet_table.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace bordereau {

/// The formulas of a sheet as read, to compute those whose result the file does not store
/// (a workbook written by a program that computes nothing). References to other sheets are
/// not computed.
class SheetFormulas {
public:
    /// Takes every cell of `table`, the sheet named `sheet_name`; `table` must outlive this.
    SheetFormulas(const SheetTable& table, std::string sheet_name);

    /// The number the cell of row `row` (an index into the table) in `column` gives when its
    /// formula computes to a finite number; nothing otherwise.
    std::optional<double> number(std::size_t row, std::uint32_t column);

private:
    const SheetTable& table_;
    FormulaWorkbook workbook_;
};

} // namespace bordereau
