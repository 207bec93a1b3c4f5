#include "export/page_breaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bordereau {
namespace {

// Rows written as letters, each 10 points high: T a title, L a line, E a row of the end.
std::vector<PrintedRow> rows_of(const std::string& letters) {
    std::vector<PrintedRow> rows;
    for (const char letter : letters) {
        const PrintedRole role = letter == 'T'   ? PrintedRole::Title
                                 : letter == 'L' ? PrintedRole::Line
                                                 : PrintedRole::End;
        rows.push_back(PrintedRow{10.0, role});
    }
    return rows;
}

struct Case {
    const char* name;
    const char* rows;
    double room;
    std::vector<std::size_t> starts;
};

TEST(PageStarts, TitlesGoWithTheirRowAndTheEndWithTheLastLine) {
    const std::vector<Case> cases = {
        {"all on one page", "TLLLEE", 60, {}},
        {"lines over two pages", "LLLLLL", 40, {4}},
        {"a title at the foot opens the next page", "LLLTLL", 40, {3}},
        {"a lot and its chapter at the foot", "LLTTLL", 40, {2}},
        {"titles filling a page keep one of them", "TTTTLL", 40, {1, 5}},
        {"the end takes the last line along", "LLLLEE", 50, {3}},
        {"and the title above it", "LLTLEE", 50, {2}},
        {"a page of one line leaves the end alone", "LLLLLEEEE", 40, {4, 5}},
        {"the end fits beside the rows", "LLLEE", 50, {}},
        {"an end too tall for a page with a line goes alone", "LLEEEE", 40, {2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(page_starts(rows_of(c.rows), c.room), c.starts) << c.name;
    }
}

struct BlockCase {
    const char* name;
    std::vector<double> heights;
    std::vector<std::size_t> block_firsts;
    double room;
    std::vector<std::size_t> starts;
};

TEST(BlockPageStarts, ABlockStaysWholeUnlessTallerThanAPage) {
    const std::vector<BlockCase> cases = {
        {"all on one page", {10, 10, 10, 10}, {1, 3}, 40, {}},
        {"a block that does not fit begins the next page", {10, 10, 10, 10, 10}, {0, 2}, 40, {2}},
        {"the rows before the first block are lines", {10, 10, 10, 10, 10}, {3}, 30, {3}},
        {"blocks that fit share a page", {10, 10, 10, 10, 10, 10}, {0, 2, 4}, 40, {4}},
        {"a block taller than a page begins one and is cut",
         {10, 10, 10, 10, 10, 10, 10},
         {0, 1},
         30,
         {1, 4}},
        {"a tall block at the top of a page is cut only", {10, 10, 10, 10, 10}, {0}, 30, {3}},
        {"a block exactly a page high", {10, 10, 10, 10, 10}, {0, 2}, 30, {2}},
        {"a tall row alone on its page", {10, 50, 10}, {0, 1, 2}, 40, {1, 2}},
    };
    for (const BlockCase& c : cases) {
        EXPECT_EQ(block_page_starts(c.heights, c.block_firsts, c.room), c.starts) << c.name;
    }
}

} // namespace
} // namespace bordereau
