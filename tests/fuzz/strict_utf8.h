#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bordereau::fuzz {

/// Strict UTF-8 decoding: shortest forms only, no surrogates, nothing above U+10FFFF.
/// Hands each code point to `on_code_point` in order; false when the bytes are not valid
/// UTF-8 (the code points before the fault have been handed over by then).
template <typename OnCodePoint>
bool decode_strict_utf8(std::string_view s, OnCodePoint&& on_code_point) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (std::size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size()) {
                return false;
            }
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (t & 0x3F);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        on_code_point(cp);
        i += n + 1;
    }
    return true;
}

/// Whether the bytes are strict UTF-8.
inline bool valid_strict_utf8(std::string_view s) {
    return decode_strict_utf8(s, [](char32_t) {});
}

/// The code points of strict UTF-8 bytes; nullopt when they are not valid.
inline std::optional<std::u32string> strict_utf8_code_points(std::string_view s) {
    std::u32string out;
    if (!decode_strict_utf8(s, [&](char32_t cp) { out += cp; })) {
        return std::nullopt;
    }
    return out;
}

} // namespace bordereau::fuzz
