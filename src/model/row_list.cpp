#include "model/row_list.h"

#include "model/price_row.h"
#include "model/row_fields.h"
#include "model/totals.h"
#include "json/compact_json.h"
#include "json/json_writer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace bordereau {

namespace {

// The row fields' members (the price number is read apart, only from rows that have one), the
// section level and the mention.
const std::vector<std::string_view> kShownMembers = [] {
    std::vector<std::string_view> members;
    for (const RowField& field : kRowFields) {
        if (field.format != FieldFormat::Count && !field.member.empty())
            members.push_back(field.member);
    }
    members.push_back(kSection);
    members.push_back(kMention);
    return members;
}();

std::size_t unpriced(RowKind kind, const RowAmount& amount) {
    return is_unpriced(kind, amount) ? 1 : 0;
}

} // namespace

std::string_view RowList::text(std::size_t i) const {
    return std::string_view(text_).substr(start(i), ends_[i] - start(i));
}

const std::vector<std::string_view>& shown_row_members() {
    return kShownMembers;
}

JsonValue row_fields(std::string_view compact) {
    if (compact.empty() || compact.front() != '{')
        return decode_compact_value(compact);
    return decode_compact_members(compact, kShownMembers);
}

RowList::RowList(const JsonArray& rows) {
    reserve(rows.size());
    for (const JsonValue& row : rows)
        push_back(row);
}

JsonValue RowList::operator[](std::size_t i) const {
    return row_fields(text(i));
}

bool RowList::has_sections() const {
    return next_section(0) != size();
}

std::size_t RowList::next_section(std::size_t from) const {
    const auto found =
        std::find_if(kinds_.begin() + static_cast<std::ptrdiff_t>(from), kinds_.end(),
                     [](RowKind kind) { return kind != RowKind::Price; });
    return static_cast<std::size_t>(found - kinds_.begin());
}

void RowList::push_back(const JsonValue& row) {
    const RowAmount amount = row_amount(row);
    push_back_text(to_json(row, ""), amount, row_kind(row));
}

double RowList::counted_centimes(std::size_t i) const {
    return counted_amount(amounts_[i], true);
}

void RowList::keep_centime_amounts(bool keep) {
    if (keep == keeps_centimes_)
        return;
    keeps_centimes_ = keep;
    centime_amounts_.clear();
    if (!keep) {
        centime_amounts_.shrink_to_fit();
        return;
    }
    centime_amounts_.reserve(amounts_.capacity());
    for (const RowAmount& amount : amounts_)
        centime_amounts_.push_back(counted_amount(amount, true));
}

void RowList::push_back_text(std::string_view compact, const RowAmount& amount, RowKind kind) {
    text_ += compact;
    ends_.push_back(text_.size());
    amounts_.push_back(amount);
    if (keeps_centimes_)
        centime_amounts_.push_back(counted_amount(amount, true));
    kinds_.push_back(kind);
    unpriced_ += unpriced(kind, amount);
}

void RowList::append(const RowList& from, std::size_t j) {
    text_ += from.text(j);
    ends_.push_back(text_.size());
    amounts_.push_back(from.amounts_[j]);
    if (keeps_centimes_)
        centime_amounts_.push_back(from.counted(j, true));
    kinds_.push_back(from.kinds_[j]);
    unpriced_ += unpriced(from.kinds_[j], from.amounts_[j]);
}

void RowList::insert(std::size_t at, const JsonValue& row) {
    const RowAmount amount = row_amount(row);
    const RowKind kind = row_kind(row);
    const std::string compact = to_json(row, "");
    text_.insert(start(at), compact);
    ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(at), start(at));
    amounts_.insert(amounts_.begin() + static_cast<std::ptrdiff_t>(at), amount);
    if (keeps_centimes_)
        centime_amounts_.insert(centime_amounts_.begin() + static_cast<std::ptrdiff_t>(at),
                                counted_amount(amount, true));
    kinds_.insert(kinds_.begin() + static_cast<std::ptrdiff_t>(at), kind);
    unpriced_ += unpriced(kind, amount);
    for (std::size_t k = at; k < ends_.size(); ++k)
        ends_[k] += compact.size();
}

void RowList::replace(std::size_t i, const JsonValue& row) {
    const RowAmount amount = row_amount(row);
    const std::string compact = to_json(row, "");
    const std::size_t old_size = ends_[i] - start(i);
    text_.replace(start(i), old_size, compact);
    for (std::size_t k = i; k < ends_.size(); ++k)
        ends_[k] = ends_[k] - old_size + compact.size();
    unpriced_ -= unpriced(kinds_[i], amounts_[i]);
    amounts_[i] = amount;
    if (keeps_centimes_)
        centime_amounts_[i] = counted_amount(amount, true);
    kinds_[i] = row_kind(row);
    unpriced_ += unpriced(kinds_[i], amounts_[i]);
}

void RowList::replace(std::size_t i, const RowList& from, std::size_t j) {
    const std::string_view compact = from.text(j);
    const std::size_t old_size = ends_[i] - start(i);
    text_.replace(start(i), old_size, compact);
    for (std::size_t k = i; k < ends_.size(); ++k)
        ends_[k] = ends_[k] - old_size + compact.size();
    unpriced_ -= unpriced(kinds_[i], amounts_[i]);
    amounts_[i] = from.amounts_[j];
    if (keeps_centimes_)
        centime_amounts_[i] = from.counted(j, true);
    kinds_[i] = from.kinds_[j];
    unpriced_ += unpriced(kinds_[i], amounts_[i]);
}

RowList RowList::picked(const std::vector<std::size_t>& positions) const {
    RowList result;
    result.reserve(positions.size());
    for (const std::size_t i : positions)
        result.append(*this, i);
    return result;
}

void RowList::insert(std::size_t at, const RowList& block) {
    const std::size_t offset = start(at);
    const std::size_t added = block.text_.size();
    text_.insert(offset, block.text_);
    for (std::size_t k = at; k < ends_.size(); ++k)
        ends_[k] += added;
    std::vector<std::size_t> block_ends(block.ends_);
    for (std::size_t& end : block_ends)
        end += offset;
    ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(at), block_ends.begin(),
                 block_ends.end());
    amounts_.insert(amounts_.begin() + static_cast<std::ptrdiff_t>(at), block.amounts_.begin(),
                    block.amounts_.end());
    if (keeps_centimes_) {
        std::vector<double> counted;
        counted.reserve(block.size());
        for (std::size_t j = 0; j < block.size(); ++j)
            counted.push_back(block.counted(j, true));
        centime_amounts_.insert(centime_amounts_.begin() + static_cast<std::ptrdiff_t>(at),
                                counted.begin(), counted.end());
    }
    kinds_.insert(kinds_.begin() + static_cast<std::ptrdiff_t>(at), block.kinds_.begin(),
                  block.kinds_.end());
    unpriced_ += block.unpriced_;
}

void RowList::insert_at(const std::vector<std::size_t>& positions, const RowList& block) {
    // One merge into fresh buffers: the kept rows keep their order, the block's rows land at
    // their positions, whatever their number or spread.
    RowList merged;
    merged.keeps_centimes_ = keeps_centimes_;
    merged.reserve(size() + block.size());
    merged.text_.reserve(text_.size() + block.text_.size());
    std::size_t kept = 0;
    std::size_t next = 0;
    while (kept < size() || next < block.size()) {
        if (next < block.size() && positions[next] == merged.size()) {
            merged.append(block, next);
            ++next;
        } else {
            merged.append(*this, kept);
            ++kept;
        }
    }
    *this = std::move(merged);
}

void RowList::swap_at(const std::vector<std::size_t>& positions, RowList& from) {
    if (positions.empty())
        return;
    RowList replaced = picked(positions);
    // Only the text from the first position to the last is written again, and what follows
    // moved once: one row changed in a long list costs that row and a copy of the text after it.
    const std::size_t first = positions.front();
    const std::size_t last = positions.back() + 1;
    const std::size_t base = start(first);
    std::string span;
    std::size_t old_start = base;
    std::size_t next = 0;
    for (std::size_t i = first; i < last; ++i) {
        const std::size_t old_end = ends_[i];
        if (positions[next] == i) {
            span += from.text(next);
            unpriced_ -= unpriced(kinds_[i], amounts_[i]);
            amounts_[i] = from.amounts_[next];
            if (keeps_centimes_)
                centime_amounts_[i] = from.counted(next, true);
            kinds_[i] = from.kinds_[next];
            unpriced_ += unpriced(kinds_[i], amounts_[i]);
            ++next;
        } else {
            span.append(text_, old_start, old_end - old_start);
        }
        ends_[i] = base + span.size();
        old_start = old_end;
    }
    const std::size_t old_size = old_start - base;
    text_.replace(base, old_size, span);
    if (span.size() != old_size) {
        for (std::size_t k = last; k < ends_.size(); ++k)
            ends_[k] = ends_[k] - old_size + span.size();
    }
    from = std::move(replaced);
}

void RowList::rotate(std::size_t first, std::size_t middle, std::size_t last) {
    if (first == middle || middle == last)
        return;
    const std::size_t base = start(first);
    const std::size_t head = start(middle) - base; // text of [first, middle)
    std::rotate(text_.begin() + static_cast<std::ptrdiff_t>(base),
                text_.begin() + static_cast<std::ptrdiff_t>(base + head),
                text_.begin() + static_cast<std::ptrdiff_t>(ends_[last - 1]));
    // Row lengths in their new order give the new ends.
    std::vector<std::size_t> lengths;
    lengths.reserve(last - first);
    for (std::size_t k = first; k < last; ++k)
        lengths.push_back(ends_[k] - start(k));
    std::rotate(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(middle - first),
                lengths.end());
    std::size_t end = base;
    for (std::size_t k = first; k < last; ++k) {
        end += lengths[k - first];
        ends_[k] = end;
    }
    std::rotate(amounts_.begin() + static_cast<std::ptrdiff_t>(first),
                amounts_.begin() + static_cast<std::ptrdiff_t>(middle),
                amounts_.begin() + static_cast<std::ptrdiff_t>(last));
    if (keeps_centimes_)
        std::rotate(centime_amounts_.begin() + static_cast<std::ptrdiff_t>(first),
                    centime_amounts_.begin() + static_cast<std::ptrdiff_t>(middle),
                    centime_amounts_.begin() + static_cast<std::ptrdiff_t>(last));
    std::rotate(kinds_.begin() + static_cast<std::ptrdiff_t>(first),
                kinds_.begin() + static_cast<std::ptrdiff_t>(middle),
                kinds_.begin() + static_cast<std::ptrdiff_t>(last));
}

void RowList::erase(std::vector<std::size_t> positions) {
    std::sort(positions.begin(), positions.end());
    std::size_t kept = 0;      // rows kept so far, moved to the front
    std::size_t write = 0;     // end of the kept text
    std::size_t old_start = 0; // where row i starts before the move
    auto removed = positions.begin();
    for (std::size_t i = 0; i < ends_.size(); ++i) {
        const std::size_t old_end = ends_[i];
        if (removed != positions.end() && *removed == i) {
            unpriced_ -= unpriced(kinds_[i], amounts_[i]);
            ++removed;
        } else {
            const std::size_t length = old_end - old_start;
            if (write != old_start)
                std::memmove(text_.data() + write, text_.data() + old_start, length);
            write += length;
            ends_[kept] = write;
            amounts_[kept] = amounts_[i];
            if (keeps_centimes_)
                centime_amounts_[kept] = centime_amounts_[i];
            kinds_[kept] = kinds_[i];
            ++kept;
        }
        old_start = old_end;
    }
    text_.resize(write);
    ends_.resize(kept);
    amounts_.resize(kept);
    if (keeps_centimes_)
        centime_amounts_.resize(kept);
    kinds_.resize(kept);
}

void RowList::clear() {
    text_.clear();
    ends_.clear();
    amounts_.clear();
    centime_amounts_.clear();
    kinds_.clear();
    unpriced_ = 0;
}

void RowList::reserve(std::size_t rows) {
    ends_.reserve(rows);
    amounts_.reserve(rows);
    if (keeps_centimes_)
        centime_amounts_.reserve(rows);
    kinds_.reserve(rows);
}

bool operator==(const RowList& a, const RowList& b) {
    return a.text_ == b.text_ && a.ends_ == b.ends_;
}

} // namespace bordereau
