#include "model/price_number.h"

#include "model/price_row.h"
#include "json/compact_json.h"

#include <algorithm>
#include <functional>

namespace bordereau {

std::string price_number(std::string_view compact) {
    // Most rows have no number at all: a search of their text settles it without decoding.
    if (compact.empty() || compact.front() != '{' ||
        compact.find("\"numero\"") == std::string_view::npos) {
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
    constexpr std::string_view key = "\"numero\"";
    if (std::search(all.begin(), all.end(),
                    std::boyer_moore_horspool_searcher(key.begin(), key.end())) == all.end()) {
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
