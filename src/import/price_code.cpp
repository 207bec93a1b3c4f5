/*
 * Recognises item numbers by their written form, then applies that test to the cells left of the
 * designation to find the column that holds them.
 */
#include "import/price_code.h"

#include "import/import_text.h"

#include <regex>
#include <vector>

namespace bordereau {

bool is_price_code(std::string_view text) {
    // Longer texts are words or sentences, never a number of a price list.
    constexpr std::size_t kLongest = 24;
    if (text.empty() || text.size() > kLongest)
        return false;
    // "2.1.a" matches as 2, .1 and .a; "12345" fails because a part has at most four digits. The
    // whole text must match, so callers trim spaces first.
    static const std::regex code("^(\\d{1,4}|[A-Z]{1,2}|[IVXLC]{1,6})"
                                 "([.-](\\d{1,4}|[A-Za-z]{1,2}))*[.)]?$");
    return std::regex_match(text.begin(), text.end(), code);
}

std::optional<std::uint32_t> code_column(const SheetTable& table, std::size_t first,
                                         std::uint32_t designation) {
    struct Tally {
        std::size_t codes = 0;
        std::size_t others = 0;
    };
    std::vector<Tally> tallies(designation);
    for (std::size_t row = first; row < table.row_count(); ++row) {
        const SheetCell* named = table.cell(row, designation);
        if (named == nullptr || trimmed(cell_text(table, *named)).empty())
            continue;
        for (const SheetCell& cell : table.cells(row)) {
            // Cells come in column order, so the rest of the row lies further right; stopping here
            // also keeps the index into `tallies` within its size.
            if (cell.column >= designation)
                break;
            const std::string shown = cell_text(table, cell);
            const std::string_view text = trimmed(shown);
            if (text.empty())
                continue;
            ++(is_price_code(text) ? tallies[cell.column].codes : tallies[cell.column].others);
        }
    }
    std::optional<std::uint32_t> best;
    for (std::uint32_t column = 0; column < designation; ++column) {
        const Tally& tally = tallies[column];
        // With 2 other texts a column needs 6 codes. On a tie, >= lets the later column win, the
        // one nearer the designation.
        if (tally.codes >= 2 && tally.codes >= 3 * tally.others &&
            (!best || tally.codes >= tallies[*best].codes))
            best = column;
    }
    return best;
}

} // namespace bordereau
