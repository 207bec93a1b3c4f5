#include "model/outline.h"
#include "model/price_row.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace bordereau {
namespace {

// A row of the table below: "L" a lot, "C" a chapter, anything else a price row of that
// amount (quantity 1).
RowList rows_of(const std::vector<std::string>& shorthand) {
    RowList rows;
    for (const std::string& row : shorthand) {
        if (row == "L")
            rows.push_back(make_section("Lot", RowKind::Lot));
        else if (row == "C")
            rows.push_back(make_section("Chapitre", RowKind::Chapter));
        else
            rows.push_back(make_row("Prix", "U", 1.0, std::stod(row)));
    }
    return rows;
}

struct OutlineCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<std::size_t> numbers;
    std::vector<double> subtotals;
    std::vector<std::size_t> block_ends;
    bool centimes = false;
};

TEST(RowOutline, NumbersSubtotalsAndBlocks) {
    const OutlineCase cases[] = {
        {"no_section", {"1", "2"}, {1, 2}, {0, 0}, {1, 2}},
        {"lots_hold_their_chapters",
         {"L", "C", "1", "2", "C", "4", "L", "8"},
         {0, 0, 1, 2, 0, 3, 0, 4},
         {7, 3, 0, 0, 4, 0, 8, 0},
         {6, 4, 3, 4, 6, 6, 8, 8}},
        {"price_row_before_any_section", {"5", "L", "1"}, {1, 0, 2}, {0, 1, 0}, {1, 3, 3}},
        {"chapter_outside_any_lot",
         {"C", "2", "L", "C", "3"},
         {0, 1, 0, 0, 2},
         {2, 0, 3, 3, 0},
         {2, 2, 5, 5, 5}},
        {"empty_sections_and_a_section_last",
         {"L", "C", "L", "1", "C"},
         {0, 0, 0, 1, 0},
         {0, 0, 1, 0, 0},
         {2, 2, 5, 4, 5}},
        {"only_sections", {"L", "L"}, {0, 0}, {0, 0}, {1, 2}},
        // Each amount counts to the centime when the project rounds, as in the totals.
        {"centimes", {"L", "0.125", "0.125"}, {0, 1, 2}, {0.26, 0, 0}, {3, 2, 3}, true},
        {"exact", {"L", "0.125", "0.125"}, {0, 1, 2}, {0.25, 0, 0}, {3, 2, 3}, false},
    };
    for (const OutlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RowOutline outline(rows_of(c.rows), c.centimes);
        ASSERT_EQ(c.rows.size(), outline.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(c.numbers[i], outline.number(i)) << "row " << i;
            EXPECT_DOUBLE_EQ(c.subtotals[i], outline.subtotal(i)) << "row " << i;
            EXPECT_EQ(c.block_ends[i], outline.block_end(i)) << "row " << i;
        }
    }
}

// A price row's block is that of the nearest section row above it: the innermost one open there.
TEST(RowOutline, BlockStartIsTheInnermostSectionAbove) {
    const RowOutline outline(rows_of({"5", "L", "C", "1", "2", "C", "4", "L", "8"}), false);
    const std::vector<std::size_t> starts{0, 1, 2, 2, 2, 5, 5, 7, 7};
    for (std::size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ(starts[i], outline.block_start(i)) << "row " << i;
}

} // namespace
} // namespace bordereau
