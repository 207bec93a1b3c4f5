#pragma once

#include "fill/line_matching.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau {

/// What the rewrite of the buyer's sheet wrote.
struct SheetFill {
    std::size_t prices = 0;
    std::size_t amounts = 0;
    /// Amount cells left as they were because they hold a formula.
    std::size_t amount_formulas = 0;
};

/// A worksheet part of an .xlsx (`xml`, named `part`) with `writes` made and the stored
/// results of its formulas dropped (the formulas kept), so that a spreadsheet shows them
/// recomputed; every other byte as it was. Nothing when there is nothing to change. Written
/// cells are numbers keeping their style; a cell that did not exist takes its row's or its
/// column's style. Throws FillError when a unit price cell holds a formula.
std::optional<std::string> rewritten_worksheet(std::string_view xml, const std::string& part,
                                               const std::vector<CellWrite>& writes,
                                               SheetFill& done);

/// The workbook part of an .xlsx with its calculation properties asking for a full
/// calculation on opening (fullCalcOnLoad), every other byte as it was.
std::string recalculated_workbook(std::string_view xml, const std::string& part);

/// The content part of an .ods with `writes` made in the table named `sheet`: numbers
/// (office:value, and their text in French form) keeping their cell's style, repeated cells
/// split around them; every other byte as it was. Throws FillError when a unit price cell
/// holds a formula or is covered by a merged cell, or when a written line is a row repeated
/// several times.
std::string filled_ods_content(std::string_view xml, const std::string& part,
                               const std::string& sheet, const std::vector<CellWrite>& writes,
                               SheetFill& done);

} // namespace bordereau
