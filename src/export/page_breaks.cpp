#include "export/page_breaks.h"

#include <algorithm>

namespace bordereau {

namespace {

// The first of the titles that end rows [first, end), or `end` when there are none; never
// `first`, so that a page keeps a row.
std::size_t titles_start(const std::vector<PrintedRow>& rows, std::size_t first, std::size_t end) {
    std::size_t start = end;
    while (start > first + 1 && rows[start - 1].role == PrintedRole::Title) {
        --start;
    }
    return start;
}

double height_of(const std::vector<PrintedRow>& rows, std::size_t first, std::size_t end) {
    double height = 0.0;
    for (std::size_t k = first; k < end; ++k) {
        height += rows[k].height;
    }
    return height;
}

} // namespace

std::vector<std::size_t> page_starts(const std::vector<PrintedRow>& rows, double room) {
    const auto end_block = static_cast<std::size_t>(
        std::find_if(rows.begin(), rows.end(),
                     [](const PrintedRow& row) { return row.role == PrintedRole::End; }) -
        rows.begin());
    std::vector<std::size_t> starts;
    std::size_t page_first = 0;
    double used = 0.0;
    for (std::size_t i = 0; i < end_block; ++i) {
        if (used + rows[i].height > room && i > page_first) {
            page_first = titles_start(rows, page_first, i);
            starts.push_back(page_first);
            used = height_of(rows, page_first, i);
        }
        used += rows[i].height;
    }
    const double end_height = height_of(rows, end_block, rows.size());
    if (end_block == rows.size() || end_block == page_first || used + end_height <= room) {
        return starts;
    }
    const std::size_t moved = titles_start(rows, page_first, end_block - 1);
    const bool fits = height_of(rows, moved, rows.size()) <= room;
    starts.push_back(moved > page_first && fits ? moved : end_block);
    return starts;
}

std::vector<std::size_t> block_page_starts(const std::vector<double>& heights,
                                           const std::vector<std::size_t>& block_firsts,
                                           double room) {
    std::vector<std::size_t> starts;
    std::size_t page_first = 0;
    double used = 0.0;
    std::size_t next_block = 0;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        if (next_block < block_firsts.size() && block_firsts[next_block] == i) {
            const std::size_t end = next_block + 1 < block_firsts.size()
                                        ? block_firsts[next_block + 1]
                                        : heights.size();
            double block = 0.0;
            for (std::size_t k = i; k < end; ++k) {
                block += heights[k];
            }
            ++next_block;
            if (used + block > room && i > page_first) {
                starts.push_back(i);
                page_first = i;
                used = 0.0;
            }
        }
        if (used + heights[i] > room && i > page_first) {
            starts.push_back(i);
            page_first = i;
            used = 0.0;
        }
        used += heights[i];
    }
    return starts;
}

} // namespace bordereau
