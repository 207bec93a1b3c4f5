/*
 * Compares computed formulas with the results LibreOffice saved in the same file, once for an
 * .xlsx copy and once for an .ods copy. Each file is read twice: read_workbook_formulas gives the
 * workbook that computes, and read_spreadsheet gives the stored results, sheet by sheet. For each
 * formula cell, the text in the cell to its right selects the check: equal results, an error, or
 * no result.
 */
#include "import/spreadsheet.h"
#include "import/workbook_formulas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace bordereau {
namespace {

std::filesystem::path fixture(const std::string& name) {
    return std::filesystem::path(BORDEREAU_FORMULA_FIXTURES) / name;
}

// Text for failure messages only. The default branch covers the kinds that carry a text, so an
// error and a text look alike here.
std::string shown(const FormulaValue& value) {
    switch (value.kind) {
    case FormulaValue::Kind::Empty:
        return "(vide)";
    case FormulaValue::Kind::Number:
        return std::to_string(value.number);
    case FormulaValue::Kind::Bool:
        return value.number != 0.0 ? "VRAI" : "FAUX";
    case FormulaValue::Kind::NotComputed:
        return "(non calculé)";
    default:
        return "« " + value.text + " »";
    }
}

// The cell holds only a reference to its text, so the table it came from is needed to resolve it.
FormulaValue stored_value(const SheetTable& table, const SheetCell& cell) {
    switch (cell.kind) {
    case SheetCell::Kind::Number:
        return FormulaValue::of_number(cell.number);
    case SheetCell::Kind::Bool:
        return FormulaValue::of_bool(cell.number != 0.0);
    case SheetCell::Kind::Text:
        break;
    }
    return FormulaValue::of_text(table.text(cell.text));
}

// LibreOffice stores a boolean result as the number 1 or 0 in an .ods.
bool agrees(const FormulaValue& ours, const FormulaValue& stored) {
    // The allowance goes one way: a computed TRUE matches a stored 1, but a computed 1 against a
    // stored boolean goes to same_result.
    if (ours.is(FormulaValue::Kind::Bool) && stored.is(FormulaValue::Kind::Number))
        return ours.number == stored.number;
    return same_result(ours, stored);
}

// Every formula of the table, computed from the cells' values alone, gives the result
// LibreOffice stored when it saved the file, or is an error, or is not computed, as the
// table says; so do the amounts and the other sheets' formulas.
class LibreOfficeOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(LibreOfficeOracle, ComputedFormulasGiveLibreOfficesResults) {
    const std::filesystem::path path = fixture(GetParam());
    const std::string bytes = spreadsheet_bytes(path, path.string());
    FormulaWorkbook computed = read_workbook_formulas(bytes, path.string());
    std::size_t checked = 0;
    for (const char* sheet_name : {"Formules", "Autre", "Feuille 2"}) {
        // The results as stored, read without computing anything.
        const ImportedSheet stored = read_spreadsheet(path, SheetChoice{sheet_name, 0});
        const std::uint32_t sheet = *computed.sheet_named(sheet_name);
        for (std::size_t i = 0; i < stored.table.row_count(); ++i) {
            // Cells are addressed by the sheet's own row number; i is only a position among the
            // rows the table holds.
            const std::uint32_t row = stored.table.row(i).number;
            for (const SheetCell& cell : stored.table.cells(i)) {
                if (!SheetTable::has_formula(cell))
                    continue;
                const SheetCell* label = stored.table.cell(i, cell.column + 1u);
                // Labels are read from row 10 down. Above it, or where there is no cell to the
                // right, the formula must give the stored result, so a neighbouring amount is not
                // mistaken for a label.
                const std::string expected =
                    row >= 10 && label ? cell_text(stored.table, *label) : "calculé";
                const FormulaCell at{sheet, row, cell.column};
                const FormulaValue ours = computed.value(at);
                SCOPED_TRACE(std::string(sheet_name) + " ligne " + std::to_string(row) + " : " +
                             stored.table.formula(cell) + " " + expected);
                if (expected == "calculé") {
                    const FormulaValue theirs = stored_value(stored.table, cell);
                    EXPECT_TRUE(agrees(ours, theirs)) << shown(ours) << " / " << shown(theirs);
                } else if (expected == "erreur") {
                    // The stored result is not compared here: being an error is enough, whichever
                    // one it is.
                    EXPECT_TRUE(ours.is(FormulaValue::Kind::Error)) << shown(ours);
                } else {
                    // Any label other than the two above ends here, so a misspelled one demands
                    // NotComputed.
                    EXPECT_TRUE(ours.is(FormulaValue::Kind::NotComputed)) << shown(ours);
                }
                ++checked;
            }
        }
    }
    // Without this count, the test would pass if no formula were found in the files. It applies to
    // each copy separately, over its three sheets.
    EXPECT_GT(checked, 55u);
}

INSTANTIATE_TEST_SUITE_P(Copies, LibreOfficeOracle,
                         ::testing::Values("formules-libreoffice.xlsx",
                                           "formules-libreoffice.ods"));

} // namespace
} // namespace bordereau
