#pragma once

#include <cstddef>
#include <string_view>

namespace bordereau::detail {

/// True for the characters with Unicode's White_Space property, which number reading
/// trims: tab to carriage return, blank, NEL, no-break spaces, the U+2000 block spaces,
/// line and paragraph separators, ideographic space.
bool is_unicode_space(char32_t c);

/// `text` without the Unicode white space at both ends (invalid UTF-8 is kept as is).
std::string_view trim_unicode_space(std::string_view text);

/// Decodes the character starting at text[at] into `code` and gives its length in bytes,
/// 0 when no well-formed UTF-8 starts there. With `surrogates` an encoded UTF-16 half
/// (U+D800..U+DFFF) is decoded too, so that a caller can name the fault.
std::size_t decode_utf8(std::string_view text, std::size_t at, char32_t& code,
                        bool surrogates = false);

/// How many characters valid UTF-8 `text` holds: its bytes that do not continue another.
std::size_t utf8_character_count(std::string_view text);

/// The offset of the first byte of `text` that is not part of well-formed UTF-8 (overlong
/// forms, surrogates and values past U+10FFFF are not), or text.size() when all is well.
std::size_t invalid_utf8_offset(std::string_view text);

/// True when `text` holds a UTF-16 surrogate encoded as UTF-8 (ED A0..BF ..), which a
/// \u escape of an unpaired surrogate produces and which is not valid UTF-8.
bool has_encoded_surrogate(std::string_view text);

/// The value of the hexadecimal digits text[at, at + 4) of a \u escape (those present, when
/// the text ends sooner); any case.
unsigned hex4_value(std::string_view text, std::size_t at);

/// True when `text` is `lower_word` with any of its ASCII letters in either case.
bool equals_ignoring_case(std::string_view text, std::string_view lower_word);

} // namespace bordereau::detail
