#pragma once

#include "formula/formula_workbook.h"
#include "import/sheet_table.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace bordereau {

/// The cells of `table` put into sheet `sheet` of `workbook`: each with the value the file
/// stores for it and its formula.
void add_table_cells(FormulaWorkbook& workbook, std::uint32_t sheet, const SheetTable& table);

/// Every sheet of the workbook (.xlsx or .ods) whose bytes are `bytes`, in its order, each read
/// as the import reads a sheet, but the sheet named `read_name`, already read into `read`;
/// `label` names the file in messages. Throws ImportError.
FormulaWorkbook read_workbook_formulas(std::string_view bytes, const std::string& label,
                                       const std::string& read_name = {},
                                       const SheetTable* read = nullptr);

} // namespace bordereau
