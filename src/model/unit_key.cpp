#include "model/unit_key.h"

#include "json/utf8.h"

namespace bordereau {

namespace {

// The Latin-1 letters from U+00C0 to U+00FF as their bare lower-case letter; '-' for those
// spelled in two letters (Æ, ß, æ) and for the two signs (×, ÷), which are handled apart.
constexpr char kLatin1Letters[] = "aaaaaa-ceeeeiiiidnooooo-ouuuuyt-"
                                  "aaaaaa-ceeeeiiiidnooooo-ouuuuyty";

// The spelling of code point `c` in a unit key, or empty when it is kept as written.
std::string_view folded(char32_t c, char& letter) {
    if (c >= U'A' && c <= U'Z') {
        letter = static_cast<char>(c - U'A' + U'a');
        return {&letter, 1};
    }
    switch (c) {
    case U'²':
        return "2";
    case U'³':
        return "3";
    case U'Æ':
    case U'æ':
        return "ae";
    case U'Œ':
    case U'œ':
        return "oe";
    case U'ß':
        return "ss";
    default:
        break;
    }
    if (c >= 0xC0 && c <= 0xFF && kLatin1Letters[c - 0xC0] != '-') {
        letter = kLatin1Letters[c - 0xC0];
        return {&letter, 1};
    }
    return {};
}

} // namespace

std::string unit_key(std::string_view unit) {
    std::string key;
    key.reserve(unit.size());
    std::size_t at = 0;
    while (at < unit.size()) {
        char32_t c = 0;
        const std::size_t length = detail::decode_utf8(unit, at, c);
        if (length == 0) {
            key += unit[at++];
            continue;
        }
        // A dot or a blank says nothing of the unit: "m.l." is "ml", "m 3" is "m3".
        if (c != U'.' && !detail::is_unicode_space(c)) {
            char letter = 0;
            const std::string_view spelled = folded(c, letter);
            key += spelled.empty() ? unit.substr(at, length) : spelled;
        }
        at += length;
    }
    return key;
}

bool same_unit(std::string_view a, std::string_view b) {
    return unit_key(a) == unit_key(b);
}

} // namespace bordereau
