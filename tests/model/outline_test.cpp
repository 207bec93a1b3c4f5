/*
 * Checks the outline computed over a list of price rows, lots and chapters: row numbers, section
 * subtotals and where each block starts and ends. Lists are built from a one-word shorthand per
 * row, and the first tests compare an outline with figures written by hand. The later ones change
 * prices in an existing list, call recount_subtotals with the changed positions, and compare the
 * result with an outline built afresh from the same rows.
 */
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
        // Any other word goes to std::stod, which throws when the text does not begin with a
        // number, so a mistyped letter ends the test instead of adding a row.
        if (row == "L")
            rows.push_back(make_section("Lot", RowKind::Lot));
        else if (row == "C")
            rows.push_back(make_section("Chapitre", RowKind::Chapter));
        else
            rows.push_back(make_row("Prix", "U", 1.0, std::stod(row)));
    }
    return rows;
}

// The four lists run in parallel: entry i of each describes row i, so they must be equally long.
// Price rows are numbered from 1 through the whole list without restarting, and sections have
// number 0. Subtotals are 0 for price rows, and a block end is the index just past the block, i +
// 1 for a price row.
struct OutlineCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<std::size_t> numbers;
    std::vector<double> subtotals;
    std::vector<std::size_t> block_ends;
    bool centimes = false;
};

TEST(RowOutline, NumbersSubtotalsAndBlocks) {
    // In the second case the lot at row 0 holds chapters of 1 + 2 = 3 and 4, so its subtotal is 7
    // and its block ends at 6, where the next lot begins. With centimes, 0.125 counts as 0.13
    // twice, giving 0.26 instead of 0.25.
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
        // The row list is a temporary that is gone after this statement, so the outline is read
        // below without its rows.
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
    // Row 0 has no section above it and starts its own block. The chapter at row 5 also starts its
    // own, though the lot at row 1 is still open.
    const std::vector<std::size_t> starts{0, 1, 2, 2, 2, 5, 5, 7, 7};
    for (std::size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ(starts[i], outline.block_start(i)) << "row " << i;
}

// Subtotals are compared exactly here, not within a few units in the last place, so a recount has
// to reach the same rounding as a fresh count.
void expect_same_outline(const RowOutline& actual, const RowOutline& wanted) {
    ASSERT_EQ(wanted.size(), actual.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        EXPECT_EQ(wanted.number(i), actual.number(i)) << "row " << i;
        EXPECT_EQ(wanted.subtotal(i), actual.subtotal(i)) << "row " << i;
        EXPECT_EQ(wanted.block_end(i), actual.block_end(i)) << "row " << i;
    }
}

// Prices changed in place, one row or several, are counted to the very figures of a fresh
// outline, in every kind of section and outside any.
TEST(RowOutline, SubtotalsCountedAgainAfterRowsChangeInPlace) {
    // Price rows stand before any section (0), in a chapter outside any lot (2), directly in a lot
    // (4 and 11) and in chapters of a lot; row 12 is an empty chapter.
    const std::vector<std::string> shorthand = {"0.105", "C",     "0.115", "L", "0.125",
                                                "C",     "0.135", "0.145", "C", "0.155",
                                                "L",     "0.165", "C",     "C", "0.175"};
    std::vector<std::size_t> price_rows;
    for (std::size_t i = 0; i < shorthand.size(); ++i) {
        if (shorthand[i] != "L" && shorthand[i] != "C")
            price_rows.push_back(i);
    }
    // Each entry is one batch of changed positions in ascending order: every price row alone, then
    // four rows from four different chapters, then all of them.
    std::vector<std::vector<std::size_t>> changes;
    changes.reserve(price_rows.size() + 2);
    for (const std::size_t i : price_rows)
        changes.push_back({i});
    changes.push_back({2, 6, 9, 14});
    changes.push_back(price_rows);
    for (const bool centimes : {false, true}) {
        for (const auto& positions : changes) {
            SCOPED_TRACE(testing::Message() << "centimes " << centimes << ", first row "
                                            << positions.front() << " of " << positions.size());
            // The list is rebuilt for each batch, so changes do not pile up from one to the next.
            RowList rows = rows_of(shorthand);
            rows.keep_centime_amounts(centimes);
            RowOutline outline(rows, centimes);
            // The price depends on the position, so each changed row gets an amount of its own and
            // a mix-up between rows would show in the subtotals.
            for (const std::size_t i : positions)
                rows.replace(i, make_row("Prix", "U", 3.0, 0.335 + static_cast<double>(i)));
            outline.recount_subtotals(rows, centimes, positions);
            expect_same_outline(outline, RowOutline(rows, centimes));
        }
    }
}

// Past a few rows the whole outline is counted again, to the same figures.
TEST(RowOutline, ManyRowsChangedInPlace) {
    std::vector<std::string> shorthand;
    std::vector<std::size_t> positions;
    // Every tenth row is a section, a lot at 0, 30, 60 and 90 and a chapter at the others, which
    // leaves 90 price rows to change at once.
    for (std::size_t i = 0; i < 100; ++i) {
        shorthand.push_back(i % 10 == 0 ? (i % 30 == 0 ? "L" : "C") : "0.005");
        if (i % 10 != 0)
            positions.push_back(i);
    }
    RowList rows = rows_of(shorthand);
    RowOutline outline(rows, true);
    for (const std::size_t i : positions)
        rows.replace(i, make_row("Prix", "U", 1.0, 0.015));
    outline.recount_subtotals(rows, true, positions);
    expect_same_outline(outline, RowOutline(rows, true));
}

} // namespace
} // namespace bordereau
