/*
 * Checks the editing operations of RowList by comparing each edited list with one built by simpler
 * means, mostly row by row with push_back. Two generators supply the rows: numbered makes each row
 * distinct so that misplaced data shows, and priced mixes priced, unpriced and section rows for
 * the tests of kept figures. Results go through expect_same for content and expect_counts_follow
 * for the figures a list keeps beside its rows. An operation that changes rows has to satisfy
 * both.
 */
#include "model/price_row.h"
#include "model/row_list.h"
#include "model/totals.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace bordereau {
namespace {

// Rows of different lengths, amounts and kinds, so that a misplaced end, amount or kind
// shows.
RowList numbered(std::size_t count, const std::string& prefix = "L") {
    // Every third row from index 1 is a section, alternating in kind: index 1 is a Chapter, index
    // 4 a Lot. Other rows grow with their index, so index 2 gets three x's, 3 and 30.
    RowList rows;
    for (std::size_t i = 0; i < count; ++i) {
        std::string designation = prefix + std::string(i + 1, 'x');
        if (i % 3 == 1)
            rows.push_back(
                make_section(std::move(designation), i % 2 == 0 ? RowKind::Lot : RowKind::Chapter));
        else
            rows.push_back(make_row(std::move(designation), "U", static_cast<double>(i + 1),
                                    10.0 * static_cast<double>(i + 1)));
    }
    return rows;
}

// What a RowList must equal: the same rows pushed one by one, amounts recomputed.
RowList expected(const RowList& source, const std::vector<std::size_t>& order) {
    // The order lists source indices and may leave some out, so the same helper describes a
    // rotation, a selection or, when empty, an empty list.
    RowList rows;
    for (const std::size_t i : order)
        rows.push_back(source[i]);
    return rows;
}

void expect_same(const RowList& actual, const RowList& wanted) {
    // Stops this helper when the lists differ, so the loop cannot index past the end of a shorter
    // list. It returns only from here; the calling test goes on.
    ASSERT_TRUE(actual == wanted);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        EXPECT_EQ(actual.amount(i), wanted.amount(i)) << "row " << i;
        EXPECT_EQ(actual.kind(i), wanted.kind(i)) << "row " << i;
    }
}

// The bounds work as in std::rotate: the row at middle comes to first, and last is excluded. Each
// entry of order is the source index expected at that place, so 1, 2, 5 on five rows gives 0, 2,
// 3, 4, 1.
struct RotateCase {
    std::size_t first, middle, last;
    std::vector<std::size_t> order;
};

TEST(RowListEditing, RotateMovesTextEndsAndAmounts) {
    const RowList source = numbered(5);
    const RotateCase cases[] = {
        {0, 1, 2, {1, 0, 2, 3, 4}}, // swap at the top
        {3, 4, 5, {0, 1, 2, 4, 3}}, // swap at the bottom
        {1, 2, 5, {0, 2, 3, 4, 1}}, // one row down past a block
        {0, 3, 4, {3, 0, 1, 2, 4}}, // one row up past a block
        {2, 2, 4, {0, 1, 2, 3, 4}}, // nothing to move
    };
    for (const RotateCase& c : cases) {
        RowList rows = source;
        rows.rotate(c.first, c.middle, c.last);
        // Packs the bounds into one number, 1, 2, 5 becoming 125, which is unambiguous while the
        // indices stay below 10.
        SCOPED_TRACE(c.first * 100 + c.middle * 10 + c.last);
        expect_same(rows, expected(source, c.order));
    }
}

// Positions are ascending, and for insert_at they are indices in the finished list. With 1, 3, 5
// of seven rows, erase leaves 0, 2, 4, 6 and insert_at puts the taken rows back at exactly 1, 3
// and 5.
TEST(RowListEditing, PickEraseAndInsertAtRoundTrip) {
    const RowList source = numbered(7);
    const std::vector<std::vector<std::size_t>> selections = {
        {0}, {6}, {1, 3, 5}, {0, 1, 2, 3, 4, 5, 6}, {0, 6}, {}};
    for (const auto& positions : selections) {
        RowList rows = source;
        const RowList taken = rows.picked(positions);
        expect_same(taken, expected(source, positions));
        rows.erase(positions);
        EXPECT_EQ(rows.size(), source.size() - positions.size());
        rows.insert_at(positions, taken);
        expect_same(rows, source);
    }
}

TEST(RowListEditing, InsertBlockAndReplaceFromAnother) {
    const RowList source = numbered(3);
    const RowList block = numbered(2, "B");
    for (std::size_t at = 0; at <= source.size(); ++at) {
        RowList rows = source;
        rows.insert(at, block);
        RowList wanted;
        // Runs one step past the last row so that a block inserted at the end is also added to the
        // wanted list; the size check below keeps that extra step from reading a source row.
        for (std::size_t i = 0; i <= source.size(); ++i) {
            if (i == at) {
                wanted.push_back(block[0]);
                wanted.push_back(block[1]);
            }
            if (i < source.size())
                wanted.push_back(source[i]);
        }
        expect_same(rows, wanted);
    }
    RowList rows = source;
    // Overwrites row 1 with row 1 of the block, and must match the overload that takes a single
    // row.
    rows.replace(1, block, 1);
    RowList wanted = source;
    wanted.replace(1, block[1]);
    expect_same(rows, wanted);
}

// Rows whose amounts round differently to the centime, some without a price, some sections;
// `keep` as keep_centime_amounts.
RowList priced(std::size_t count, const std::string& prefix, bool keep = false) {
    RowList rows;
    // Set before the first push, so the rows are added to a list that already keeps its amounts.
    rows.keep_centime_amounts(keep);
    for (std::size_t i = 0; i < count; ++i) {
        std::string designation = prefix + std::string(i % 4 + 1, 'x');
        // Sections fall at indices 3 and 8, zero prices at 2 and 5. Index 0 has 10.5 at 79.375,
        // which makes 833.4375 and so differs once rounded to the centime.
        if (i % 5 == 3)
            rows.push_back(make_section(std::move(designation), RowKind::Chapter));
        else
            rows.push_back(make_row(std::move(designation), "U", 10.5,
                                    i % 3 == 2 ? 0.0 : 79.375 + static_cast<double>(i)));
    }
    return rows;
}

// The numbers kept for each row are those its factors give now, and the unpriced rows counted
// are those there are.
void expect_counts_follow(const RowList& rows) {
    // Both values of the flag are checked, and the helper is also run on lists that do not keep
    // centime amounts: the answers must be the same either way.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(counted_amount(rows.factors(i), true), rows.counted(i, true)) << "row " << i;
        EXPECT_EQ(counted_amount(rows.factors(i), false), rows.counted(i, false)) << "row " << i;
    }
    EXPECT_EQ(unpriced_rows(rows).size(), rows.unpriced_count());
}

// Row k of the second list trades places with the row at positions[k], so that list must hold one
// row per position and ends up with the rows taken out. Only the first list keeps centime amounts,
// which makes rows cross between the two settings.
TEST(RowListEditing, SwapAtExchangesRowsInPlace) {
    const RowList source = priced(9, "S", true);
    const std::vector<std::vector<std::size_t>> selections = {
        {0}, {4}, {8}, {1, 2}, {0, 8}, {1, 3, 7}, {0, 1, 2, 3, 4, 5, 6, 7, 8}};
    for (const auto& positions : selections) {
        SCOPED_TRACE(testing::Message()
                     << "first " << positions.front() << " of " << positions.size());
        // Longer and shorter texts than the rows they replace.
        for (const char* prefix : {"A", "Longer replacement "}) {
            RowList rows = source;
            RowList from = priced(positions.size(), prefix);
            // swap_at overwrites its second argument, so the replacements are copied first to
            // build the wanted list.
            const RowList replacements = from;
            rows.swap_at(positions, from);
            RowList wanted;
            for (std::size_t i = 0, next = 0; i < source.size(); ++i) {
                // Walks both lists in step, which relies on ascending positions: for 1, 3, 7 the
                // replacements 0, 1, 2 are used in turn. The bound is tested first so that
                // positions is not read past its end.
                const bool swapped = next < positions.size() && positions[next] == i;
                wanted.push_back(swapped ? replacements[next++] : source[i]);
            }
            expect_same(rows, wanted);
            expect_same(from, expected(source, positions));
            expect_counts_follow(rows);
            expect_counts_follow(from);
        }
    }
}

TEST(RowListEditing, KeptCountsFollowEveryChange) {
    const RowList source = priced(10, "R", true);
    const RowList block = priced(4, "B");
    // The first row, two neighbours and the last of ten.
    const std::vector<std::size_t> positions = {0, 2, 3, 9};
    const auto check = [](const char* change, const RowList& rows) {
        SCOPED_TRACE(change);
        expect_counts_follow(rows);
    };
    RowList rows = source;
    rows.rotate(1, 3, 8);
    check("rotate", rows);
    rows = source;
    rows.erase(positions);
    check("erase", rows);
    rows.insert_at(positions, source.picked(positions));
    check("insert_at", rows);
    check("picked", source.picked(positions));
    rows = source;
    rows.insert(4, block);
    check("insert block", rows);
    // Row 2 of the source has a zero price, so adding it, or putting it over a priced row as
    // below, must change the unpriced count.
    rows.insert(0, source[2]);
    check("insert row", rows);
    rows.replace(1, source[2]);
    check("replace with a row", rows);
    rows.replace(3, block, 2);
    check("replace from another list", rows);
    rows.clear();
    check("clear", rows);
    // A count left over from before the clear would show here as too high.
    rows.push_back(source[2]);
    check("push_back after clear", rows);
    rows = block;
    // Turned on when the list already has rows, so the figures must be right for those as well as
    // for later ones.
    rows.keep_centime_amounts(true);
    check("kept from then on", rows);
    rows.insert(1, block);
    check("insert block that keeps none", rows);
}

} // namespace
} // namespace bordereau
