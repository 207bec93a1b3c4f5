/*
 * Builds small workbooks in memory and checks what FormulaWorkbook computes, which formulas a
 * change reaches and what is reported as not computed. Sheets are added first, since add_sheet
 * gives the index their cells are addressed by. A cell is {sheet, row, column}, with rows counted
 * from 1 and columns from 0, so {0, 5, 3} is D5 of the first sheet. Each cell is added with a
 * stored value and a formula text, left empty for a constant; value() then gives a result whose
 * kind tells numbers, errors and uncomputed formulas apart.
 */
#include "formula/formula_workbook.h"

#include <gtest/gtest.h>

#include <string>

namespace bordereau {
namespace {

// Pieces put end to end (GCC 12 warns wrongly about chains of + on short strings).
std::string joined(std::initializer_list<std::string> pieces) {
    std::string text;
    for (const std::string& piece : pieces)
        text += piece;
    return text;
}

// A sheet "Lignes" with 3 lines (quantity B, price C, amount D = B*C), their total in D5 and
// a TVA in D6, and a sheet "Récap" that takes the total.
FormulaWorkbook bordereau() {
    FormulaWorkbook workbook;
    // The tests address these two sheets as 0 and 1, so the order of the calls matters.
    const std::uint32_t lines = workbook.add_sheet("Lignes");
    const std::uint32_t recap = workbook.add_sheet("Récap");
    for (std::uint32_t row = 2; row <= 4; ++row) {
        workbook.add_cell({lines, row, 1}, FormulaValue::of_number(row), "");
        workbook.add_cell({lines, row, 2}, FormulaValue::of_number(10.5), "");
        // The stored 0 differs from the real product (2 × 10.5 = 21 in row 2), so a total taken
        // from stored results would show 0.
        workbook.add_cell({lines, row, 3}, FormulaValue::of_number(0.0),
                          joined({"B", std::to_string(row), "*C", std::to_string(row)}));
    }
    // This total is in OpenDocument syntax and the next formulas in plain A1 syntax: one workbook
    // takes both.
    workbook.add_cell({lines, 5, 3}, {}, "of:=SUM([.D2:.D4])");
    workbook.add_cell({lines, 6, 3}, {}, "ROUND(D5*20%,2)");
    workbook.add_cell({recap, 1, 0}, {}, "'Lignes'!D5+Lignes!$D$6");
    return workbook;
}

TEST(FormulaEvaluator, ComputesFromTheCellsNotFromStoredResults) {
    FormulaWorkbook workbook = bordereau();
    // 21 + 31.5 + 42 = 94.5; 20 % of that is 18.9, and the other sheet adds the two.
    EXPECT_DOUBLE_EQ(94.5, workbook.value({0, 5, 3}).number);
    EXPECT_DOUBLE_EQ(18.9, workbook.value({0, 6, 3}).number);
    EXPECT_DOUBLE_EQ(113.4, workbook.value({1, 1, 0}).number);
    workbook.set_value({0, 3, 2}, FormulaValue::of_number(100.0));
    // The total was already read once, so a result kept from before the change would still give
    // 94.5. Row 3 now counts 3 × 100 instead of 31.5.
    EXPECT_DOUBLE_EQ(21.0 + 300.0 + 42.0, workbook.value({0, 5, 3}).number);
}

TEST(FormulaEvaluator, DependentsAreTheFormulasAChangeReaches) {
    FormulaWorkbook workbook = bordereau();
    const std::vector<FormulaCell> reached = workbook.dependents({{0, 3, 2}});
    // C3 feeds D3, then the total, the TVA and the other sheet. The changed cell is not in the
    // list, and the comparison also fixes the order: sheet, row, column.
    const std::vector<FormulaCell> expected = {{0, 3, 3}, {0, 5, 3}, {0, 6, 3}, {1, 1, 0}};
    EXPECT_EQ(expected, reached);
    EXPECT_TRUE(workbook.dependents({{0, 9, 9}}).empty());
}

TEST(FormulaEvaluator, WhatItCannotComputeIsNotComputed) {
    struct Case {
        const char* formula;
        FormulaValue::Kind kind;
    };
    // An Error is a result in its own right, as when text that is no number is added to 1;
    // NotComputed means that no result is claimed.
    const Case cases[] = {
        {"VLOOKUP(1,A1:B2,2)", FormulaValue::Kind::NotComputed},
        {"Prix_HT*2", FormulaValue::Kind::NotComputed},
        {"[1]Feuil1!A1", FormulaValue::Kind::NotComputed},
        {"Inconnue!A1", FormulaValue::Kind::NotComputed},
        {"SUM(A1:B2)*(1", FormulaValue::Kind::NotComputed},
        {"A1:B2+1", FormulaValue::Kind::NotComputed},
        {"\"1,5\"+1", FormulaValue::Kind::NotComputed},
        {"\"é\"<\"f\"", FormulaValue::Kind::NotComputed},
        {"TRUE&\"x\"", FormulaValue::Kind::NotComputed},
        {"SUBTOTAL(9,5)", FormulaValue::Kind::NotComputed},
        {"\"abc\"+1", FormulaValue::Kind::Error},
        {"#N/A+1", FormulaValue::Kind::Error},
    };
    for (const Case& test : cases) {
        FormulaWorkbook workbook;
        workbook.add_sheet("Feuil1");
        workbook.add_cell({0, 1, 0}, FormulaValue::of_number(1.0), "");
        // The formula sits in F5, outside A1:B2, so no case fails merely because a range includes
        // its own cell.
        workbook.add_cell({0, 5, 5}, {}, test.formula);
        SCOPED_TRACE(test.formula);
        EXPECT_EQ(test.kind, workbook.value({0, 5, 5}).kind);
    }
}

TEST(FormulaEvaluator, CyclesAreNotComputedAndSpreadNoFurther) {
    FormulaWorkbook workbook;
    workbook.add_sheet("F");
    workbook.add_cell({0, 1, 0}, {}, "B1+1");
    workbook.add_cell({0, 1, 1}, {}, "A1*2");
    workbook.add_cell({0, 2, 0}, {}, "SUM(A1:A3)"); // includes itself
    workbook.add_cell({0, 3, 1}, {}, "C9+1");
    // B4 is not part of the A1–B1 loop but reads B1, so it has no result either. B3 reads only the
    // empty C9, which counts as 0, and gives 1.
    workbook.add_cell({0, 4, 1}, {}, "B1+7");
    for (const FormulaCell at :
         {FormulaCell{0, 1, 0}, FormulaCell{0, 1, 1}, FormulaCell{0, 2, 0}, FormulaCell{0, 4, 1}})
        EXPECT_TRUE(workbook.value(at).is(FormulaValue::Kind::NotComputed));
    EXPECT_DOUBLE_EQ(1.0, workbook.value({0, 3, 1}).number);
}

TEST(FormulaEvaluator, HostileFormulasStayBounded) {
    FormulaWorkbook workbook;
    workbook.add_sheet("F");
    // Nesting past the bound is not computed; a long chain of running totals is.
    workbook.add_cell({0, 1, 0}, {}, std::string(5000, '(') + "1" + std::string(5000, ')'));
    workbook.add_cell({0, 1, 1}, {}, std::string(5000, '-') + "1");
    std::string long_sum = "1";
    for (int i = 0; i < 20000; ++i)
        long_sum += "+1";
    workbook.add_cell({0, 1, 2}, {}, long_sum);
    workbook.add_cell({0, 2, 3}, FormulaValue::of_number(1.0), "");
    // D2 holds 1 and each row adds 1, so row n holds n - 1. The last row is the first one asked
    // for below, which makes a single call resolve all 49,998 formulas.
    for (std::uint32_t row = 3; row <= 50000; ++row)
        workbook.add_cell({0, row, 3}, {}, joined({"D", std::to_string(row - 1), "+1"}));
    EXPECT_TRUE(workbook.value({0, 1, 0}).is(FormulaValue::Kind::NotComputed));
    EXPECT_TRUE(workbook.value({0, 1, 1}).is(FormulaValue::Kind::NotComputed));
    EXPECT_DOUBLE_EQ(20001.0, workbook.value({0, 1, 2}).number);
    EXPECT_DOUBLE_EQ(49999.0, workbook.value({0, 50000, 3}).number);

    // Random pieces of formulas, put together without rule, are read without harm.
    const char* pieces[] = {"SUM(", "IF(", "A1",    ":", "B2",    "[.C3", "]", "'F'!",
                            "\"",   ";",   ",",     ")", "(",     "-",    "^", "%",
                            "&",    "<>",  "1e308", "*", "#REF!", "of:="};
    // A fixed seed gives the same 2000 formulas on every run, so a failure can be reproduced.
    std::uint32_t seed = 12345;
    for (std::uint32_t row = 1; row <= 2000; ++row) {
        std::string formula;
        for (int k = 0; k < 12; ++k) {
            // The unsigned product wraps around by definition. The piece is picked from the high
            // bits, because the low bits of such a generator repeat after short periods.
            seed = seed * 1103515245u + 12345u;
            formula += pieces[(seed >> 16) % std::size(pieces)];
        }
        workbook.add_cell({0, row, 7}, {}, formula);
        const FormulaValue::Kind kind = workbook.value({0, row, 7}).kind;
        EXPECT_NE(FormulaValue::Kind::Empty, kind) << formula;
    }

    // Whole-sheet ranges cost what the sheet holds, not what they span.
    const std::uint32_t totals = workbook.add_sheet("Totaux");
    // The first two sums cancel out, as E to G are empty and the random formulas sit in H, outside
    // the range. D2 + D3 = 1 + 2 remains.
    workbook.add_cell({totals, 1, 0}, {}, "SUM(F!D1:G1048576)-SUM(F!D:D)+SUM(F!D2:D3)");
    EXPECT_DOUBLE_EQ(3.0, workbook.value({totals, 1, 0}).number);
}

} // namespace
} // namespace bordereau
