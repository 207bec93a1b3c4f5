/*
 * Checks the formula texts and stored results that read_spreadsheet keeps, without computing
 * anything. The tests look cells up through cell_at and formula_at, by sheet row counted from 1
 * and column counted from 0, so (2, 3) is D2.
 */
#include "import/spreadsheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace bordereau {
namespace {

std::filesystem::path fixture(const std::string& name) {
    return std::filesystem::path(BORDEREAU_FORMULA_FIXTURES) / name;
}

// The cell at `column` (from 0) of sheet row `number`, or nullptr.
const SheetCell* cell_at(const SheetTable& table, std::uint32_t number, std::uint32_t column) {
    const std::size_t i = table.lower_row(number);
    // lower_row may give the end or a row with another number when the wanted row is absent, so
    // both are ruled out before the cell is read.
    if (i == table.row_count() || table.row(i).number != number)
        return nullptr;
    return table.cell(i, column);
}

std::string formula_at(const SheetTable& table, std::uint32_t number, std::uint32_t column) {
    const SheetCell* cell = cell_at(table, number, column);
    // A missing cell gives "(vide)", while a cell without a formula gives an empty text, so the
    // two cannot be confused in a failure.
    return cell ? table.formula(*cell) : std::string("(vide)");
}

TEST(SheetFormulas, SharedFormulasTakeEachCellsOwnReferences) {
    const ImportedSheet sheet = read_spreadsheet(fixture("shared.xlsx"));
    const SheetTable& table = sheet.table;
    EXPECT_EQ("B2*C2", formula_at(table, 2, 3));
    EXPECT_EQ("B5*C5", formula_at(table, 5, 3));
    // In E4 the parts fixed by $ stay on row 2 while the others follow the cell: C4 and the end of
    // the range, B4.
    EXPECT_EQ("$B$2*C4+SUM(B$2:B4)", formula_at(table, 4, 4));
    // A formula stored without its result is kept, as an empty cell that a formula computes.
    const SheetCell* unstored = cell_at(table, 3, 4);
    ASSERT_NE(nullptr, unstored);
    EXPECT_TRUE(SheetTable::has_formula(*unstored));
    EXPECT_EQ("", cell_text(table, *unstored));
    const SheetCell* plain = cell_at(table, 3, 1);
    ASSERT_NE(nullptr, plain);
    EXPECT_FALSE(SheetTable::has_formula(*plain));
    EXPECT_EQ("", table.formula(*plain));
}

TEST(SheetFormulas, EachFormatKeepsItsOwnSyntaxAndTheStoredResult) {
    const ImportedSheet xlsx = read_spreadsheet(fixture("formules-libreoffice.xlsx"));
    const ImportedSheet ods = read_spreadsheet(fixture("formules-libreoffice.ods"));
    EXPECT_EQ("B3*C3", formula_at(xlsx.table, 3, 3));
    EXPECT_EQ("of:=[.B3]*[.C3]", formula_at(ods.table, 3, 3));
    // Arguments are still separated by semicolons and references still bracketed: the text is not
    // translated to the .xlsx form.
    EXPECT_EQ("of:=SUBTOTAL(9;[.D2:.D6])", formula_at(ods.table, 7, 3));
    // Only the syntax differs between the formats: D3 holds the number 6.75 in both.
    for (const SheetTable* table : {&xlsx.table, &ods.table}) {
        const SheetCell* amount = cell_at(*table, 3, 3);
        ASSERT_NE(nullptr, amount);
        EXPECT_EQ(SheetCell::Kind::Number, amount->kind);
        EXPECT_DOUBLE_EQ(6.75, amount->number);
    }
}

} // namespace
} // namespace bordereau
