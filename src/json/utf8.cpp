#include "json/utf8.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace bordereau::detail {

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string_view trim_unicode_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        char32_t c = 0;
        const std::size_t length = decode_utf8(text, begin, c);
        if (length == 0 || !is_unicode_space(c))
            break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        char32_t c = 0;
        const std::size_t length = decode_utf8(text, start, c);
        if (length != end - start || !is_unicode_space(c))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::size_t decode_utf8(std::string_view text, std::size_t at, char32_t& code, bool surrogates) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (code < kSmallest[length] || (surrogate && !surrogates) || code > 0x10FFFF)
        return 0;
    return length;
}

std::size_t utf8_character_count(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::size_t invalid_utf8_offset(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto continuation = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        // Most of a project file is ASCII: skip it eight bytes at a time, up to the first
        // byte that is not.
        while (i + 8 <= size) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + i, 8);
            const std::uint64_t high = word & kHighBits;
            if (high != 0) {
                if constexpr (std::endian::native == std::endian::little)
                    i += static_cast<std::size_t>(std::countr_zero(high)) / 8;
                break;
            }
            i += 8;
        }
        if (i >= size)
            break;
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // French text is mostly two- and three-byte characters, told apart here; anything
        // else, or anything doubtful, goes to the full decoding.
        if (lead >= 0xC2 && lead <= 0xDF && i + 1 < size && continuation(byte(i + 1))) {
            i += 2;
            continue;
        }
        if ((lead & 0xF0) == 0xE0 && i + 2 < size && continuation(byte(i + 1)) &&
            continuation(byte(i + 2)) && (lead != 0xE0 || byte(i + 1) >= 0xA0) &&
            (lead != 0xED || byte(i + 1) < 0xA0)) {
            i += 3;
            continue;
        }
        char32_t c = 0;
        const std::size_t length = decode_utf8(text, i, c);
        if (length == 0)
            return i;
        i += length;
    }
    return size;
}

unsigned hex4_value(std::string_view text, std::size_t at) {
    unsigned value = 0;
    for (std::size_t i = at; i < at + 4 && i < text.size(); ++i) {
        const char c = text[i];
        value = value * 16 + (c <= '9' ? unsigned(c - '0') : unsigned((c | 0x20) - 'a' + 10));
    }
    return value;
}

bool has_encoded_surrogate(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (
        (p = static_cast<const char*>(std::memchr(p, '\xED', static_cast<std::size_t>(end - p))))) {
        if (p + 1 < end && static_cast<unsigned char>(p[1]) >= 0xA0)
            return true;
        ++p;
    }
    return false;
}

bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
    if (text.size() != lower_word.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lower_word[i])
            return false;
    }
    return true;
}

} // namespace bordereau::detail
