#include "model/outline.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace bordereau {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kFewRows = 32;

} // namespace

RowOutline::RowOutline(const RowList& rows, bool centimes) : size_(rows.size()) {
    // At most one lot and one chapter are open at a time; a section row closes those it
    // does not belong to. Both are indices into sections_.
    std::size_t lot = kNone;
    std::size_t chapter = kNone;
    auto close = [this](std::size_t& open, std::size_t end) {
        if (open != kNone)
            sections_[open].end = end;
        open = kNone;
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Price rows outside any section count for nothing here: skipped at once.
        if (lot == kNone && chapter == kNone) {
            i = rows.next_section(i);
            if (i == rows.size())
                break;
        }
        switch (rows.kind(i)) {
        case RowKind::Lot:
            close(chapter, i);
            close(lot, i);
            lot = sections_.size();
            sections_.push_back({i, i + 1, 0.0});
            break;
        case RowKind::Chapter:
            close(chapter, i);
            chapter = sections_.size();
            sections_.push_back({i, i + 1, 0.0});
            break;
        case RowKind::Price: {
            const double amount = rows.counted(i, centimes);
            if (lot != kNone)
                sections_[lot].subtotal += amount;
            if (chapter != kNone)
                sections_[chapter].subtotal += amount;
            break;
        }
        }
    }
    close(chapter, rows.size());
    close(lot, rows.size());
}

void RowOutline::add_up(Section& section, const RowList& rows, bool centimes) const {
    section.subtotal = 0.0;
    for (std::size_t i = section.row + 1; i < section.end; ++i) {
        if (rows.kind(i) == RowKind::Price)
            section.subtotal += rows.counted(i, centimes);
    }
}

void RowOutline::recount_subtotals(const RowList& rows, bool centimes,
                                   const std::vector<std::size_t>& positions) {
    // Finding a row's lot may walk back over many chapters: past a few rows, counting
    // everything again costs less.
    if (positions.size() > kFewRows) {
        *this = RowOutline(rows, centimes);
        return;
    }
    // The sections holding a row are the nearest chapter and the nearest lot above it that
    // are still open there; each is added up once, however many of its rows changed.
    std::vector<std::size_t> holding;
    for (const std::size_t i : positions) {
        bool chapter_seen = false;
        for (std::size_t k = sections_before(i); k-- > 0;) {
            const Section& section = sections_[k];
            const bool lot = rows.kind(section.row) == RowKind::Lot;
            if (!lot && chapter_seen)
                continue;
            if (section.end > i)
                holding.push_back(k);
            if (lot)
                break;
            chapter_seen = true;
        }
    }
    std::sort(holding.begin(), holding.end());
    holding.erase(std::unique(holding.begin(), holding.end()), holding.end());
    for (const std::size_t k : holding)
        add_up(sections_[k], rows, centimes);
}

std::vector<RowOutline::Section>::const_iterator RowOutline::first_from(std::size_t i) const {
    return std::partition_point(sections_.begin(), sections_.end(),
                                [i](const Section& section) { return section.row < i; });
}

const RowOutline::Section* RowOutline::section_at(std::size_t i) const {
    const auto found = first_from(i);
    return found != sections_.end() && found->row == i ? &*found : nullptr;
}

std::size_t RowOutline::sections_before(std::size_t i) const {
    return static_cast<std::size_t>(first_from(i) - sections_.begin());
}

std::size_t RowOutline::block_start(std::size_t i) const {
    const auto found = first_from(i);
    if (found != sections_.end() && found->row == i)
        return i;
    return found == sections_.begin() ? i : std::prev(found)->row;
}

std::size_t RowOutline::number(std::size_t i) const {
    const auto found = first_from(i);
    if (found != sections_.end() && found->row == i)
        return 0;
    return i + 1 - static_cast<std::size_t>(found - sections_.begin());
}

double RowOutline::subtotal(std::size_t i) const {
    const Section* section = section_at(i);
    return section != nullptr ? section->subtotal : 0.0;
}

std::size_t RowOutline::block_end(std::size_t i) const {
    const Section* section = section_at(i);
    return section != nullptr ? section->end : i + 1;
}

} // namespace bordereau
