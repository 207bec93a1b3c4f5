#include "model/row_list.h"

#include "model/price_row.h"
#include "model/totals.h"
#include "json/compact_json.h"
#include "json/json_writer.h"

#include <algorithm>
#include <cstring>

namespace bordereau {

namespace {

const std::vector<std::string_view> kShownMembers = {kDesignation, kUnite, kQuantite, kPrixUnit};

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

void RowList::push_back(const JsonValue& row) {
    const double amount = row_amount(row);
    push_back_text(to_json(row, ""), amount);
}

void RowList::push_back_text(std::string_view compact, double amount) {
    text_ += compact;
    ends_.push_back(text_.size());
    amounts_.push_back(amount);
}

void RowList::insert(std::size_t at, const JsonValue& row) {
    const double amount = row_amount(row);
    const std::string compact = to_json(row, "");
    text_.insert(start(at), compact);
    ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(at), start(at));
    amounts_.insert(amounts_.begin() + static_cast<std::ptrdiff_t>(at), amount);
    for (std::size_t k = at; k < ends_.size(); ++k)
        ends_[k] += compact.size();
}

void RowList::replace(std::size_t i, const JsonValue& row) {
    const double amount = row_amount(row);
    const std::string compact = to_json(row, "");
    const std::size_t old_size = ends_[i] - start(i);
    text_.replace(start(i), old_size, compact);
    for (std::size_t k = i; k < ends_.size(); ++k)
        ends_[k] = ends_[k] - old_size + compact.size();
    amounts_[i] = amount;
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
            ++removed;
        } else {
            const std::size_t length = old_end - old_start;
            if (write != old_start)
                std::memmove(text_.data() + write, text_.data() + old_start, length);
            write += length;
            ends_[kept] = write;
            amounts_[kept] = amounts_[i];
            ++kept;
        }
        old_start = old_end;
    }
    text_.resize(write);
    ends_.resize(kept);
    amounts_.resize(kept);
}

void RowList::clear() {
    text_.clear();
    ends_.clear();
    amounts_.clear();
}

void RowList::reserve(std::size_t rows) {
    ends_.reserve(rows);
    amounts_.reserve(rows);
}

bool operator==(const RowList& a, const RowList& b) {
    return a.text_ == b.text_ && a.ends_ == b.ends_;
}

} // namespace bordereau
