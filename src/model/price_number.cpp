#include "model/price_number.h"

#include "model/price_row.h"
#include "json/compact_json.h"

#include <cstring>

namespace bordereau {

namespace {

// True when `text` may hold a member "numero": every key in compact text is followed by a
// colon, which is rare enough in rows for memchr to find each at once (a general substring
// search costs several times more over a long list).
bool may_hold_numero(std::string_view text) {
    constexpr std::string_view key = "\"numero\"";
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* colon = begin;
    while ((colon = static_cast<const char*>(
                std::memchr(colon, ':', static_cast<std::size_t>(end - colon)))) != nullptr) {
        if (static_cast<std::size_t>(colon - begin) >= key.size() &&
            std::memcmp(colon - key.size(), key.data(), key.size()) == 0) {
            return true;
        }
        ++colon;
    }
    return false;
}

} // namespace

std::string price_number(std::string_view compact) {
    // Most rows have no number at all: a search of their text settles it without decoding.
    if (compact.empty() || compact.front() != '{' || !may_hold_numero(compact)) {
        return {};
    }
    const JsonValue members = decode_compact_members(compact, {kNumero});
    const JsonValue* numero = members.find(kNumero);
    return numero != nullptr ? value_text(*numero) : std::string();
}

std::size_t numbered_price_rows(const RowList& rows, std::size_t first, std::size_t end) {
    if (first >= end) {
        return 0;
    }
    // The rows lie one after the other in one buffer: a single search through all of them
    // settles the common case of a list without numbers.
    const std::string_view last = rows.text(end - 1);
    const char* begin = rows.text(first).data();
    const std::string_view all(begin, static_cast<std::size_t>(last.data() + last.size() - begin));
    if (!may_hold_numero(all)) {
        return 0;
    }
    std::size_t count = 0;
    for (std::size_t i = first; i < end; ++i) {
        if (rows.kind(i) == RowKind::Price && !price_number(rows.text(i)).empty()) {
            ++count;
        }
    }
    return count;
}

std::size_t numbered_price_rows(const RowList& rows) {
    return numbered_price_rows(rows, 0, rows.size());
}

} // namespace bordereau
