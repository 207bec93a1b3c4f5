#pragma once

#include "fill/line_matching.h"
#include "fill/xlsx_number_styles.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau {

/// What the rewrite of the buyer's sheet wrote.
struct SheetFill {
    std::size_t prices = 0;
    std::size_t amounts = 0;
    std::size_t quantities = 0;
    std::size_t totals = 0;

    void count(const CellWrite& write) {
        ++(write.quantity ? quantities : write.total ? totals : write.amount ? amounts : prices);
    }
};

/// A worksheet part of an .xlsx (`xml`, named `part`) with `writes` made: numbers keeping
/// their cell's style (a cell that did not exist takes its row's or its column's style; one
/// written over a date takes the copy of its style that `number_styles` gives), and
/// the new stored results of formula cells, their formulas kept; every other byte as it was.
/// Nothing when there is nothing to change. Throws FillError when a number is to be written
/// over a formula.
std::optional<std::string> rewritten_worksheet(std::string_view xml, const std::string& part,
                                               const std::vector<CellWrite>& writes,
                                               XlsxNumberStyles& number_styles, SheetFill& done);

/// The workbook part of an .xlsx with its calculation properties asking for a full
/// calculation on opening (fullCalcOnLoad), every other byte as it was.
std::string recalculated_workbook(std::string_view xml, const std::string& part);

/// The content part of an .ods with the writes of each table made (`sheets`, by table name):
/// numbers (office:value, and their text in French form) keeping their cell's style, comment
/// and validation, repeated cells split around them, and the new stored results of formula
/// cells, their formulas kept; every other byte as it was. A result due in a row repeated
/// several times is left to the spreadsheet. Throws FillError when a number is to be written
/// over a formula, under a merged cell or in a repeated row, or in a table the file lacks.
std::string filled_ods_content(std::string_view xml, const std::string& part,
                               const std::map<std::string, std::vector<CellWrite>>& sheets,
                               SheetFill& done);

} // namespace bordereau
