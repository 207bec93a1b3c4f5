#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace bordereau::detail {

/// Whether any of the eight bytes of `word` is a control character, a quote or a backslash,
/// the bytes a JSON string escapes (bit tricks on the whole word; bytes from 0x80 up,
/// UTF-8's, never match).
inline bool needs_escape(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    const auto has_zero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    const std::uint64_t below_blank = (word - kOnes * 0x20) & ~word & kHighs;
    return (below_blank | has_zero(word ^ (kOnes * '"')) | has_zero(word ^ (kOnes * '\\'))) != 0;
}

/// Whether `text` goes into a JSON string as it is, with no escape.
inline bool needs_no_escape(std::string_view text) {
    const auto word_at = [&text](std::size_t i) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        return word;
    };
    const std::size_t size = text.size();
    if (size >= 8) {
        // Whole words, the last one overlapping the one before: no byte left to look at alone.
        for (std::size_t i = 0; i + 8 < size; i += 8)
            if (needs_escape(word_at(i)))
                return false;
        return !needs_escape(word_at(size - 8));
    }
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == '"' || c == '\\')
            return false;
    }
    return true;
}

} // namespace bordereau::detail
