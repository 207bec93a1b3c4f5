#include "json/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace bordereau::detail {
namespace {

// One decoder serves both the strict check of files and the export's fault messages, which
// decode a lone UTF-16 half to name it: both readings of each sequence are checked here.
TEST(Utf8, DecodesOneCharacter) {
    const struct {
        std::string name;
        std::string_view bytes;
        std::size_t length;      // strict; 0 when malformed
        std::size_t with_halves; // surrogates decoded
        char32_t code;           // when either reading decodes
    } cases[] = {
        {"ascii", "A", 1, 1, U'A'},
        {"two bytes", "\xC3\xA9!", 2, 2, U'é'},
        {"three bytes", "\xE2\x82\xAC", 3, 3, U'€'},
        {"four bytes", "\xF0\x9F\x98\x80", 4, 4, 0x1F600},
        {"largest", "\xF4\x8F\xBF\xBF", 4, 4, 0x10FFFF},
        {"just below the halves", "\xED\x9F\xBF", 3, 3, 0xD7FF},
        {"first half", "\xED\xA0\x80", 0, 3, 0xD800},
        {"last half", "\xED\xBF\xBF", 0, 3, 0xDFFF},
        {"just above the halves", "\xEE\x80\x80", 3, 3, 0xE000},
        {"overlong two bytes", "\xC0\x80", 0, 0, 0},
        {"overlong three bytes", "\xE0\x80\xAF", 0, 0, 0},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0, 0, 0},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0, 0},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", 0, 0, 0},
        {"lone continuation", "\x80", 0, 0, 0},
        {"cut short", "\xE2\x82", 0, 0, 0},
        {"ASCII in a sequence", "\xC3(", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char32_t strict = 0;
        EXPECT_EQ(decode_utf8(c.bytes, 0, strict), c.length);
        char32_t lenient = 0;
        EXPECT_EQ(decode_utf8(c.bytes, 0, lenient, true), c.with_halves);
        if (c.length > 0) {
            EXPECT_EQ(strict, c.code);
        }
        if (c.with_halves > 0) {
            EXPECT_EQ(lenient, c.code);
        }
    }
}

TEST(Utf8, DecodesFromAnOffset) {
    const std::string_view text = "prix \xE2\x82\xAC";
    char32_t code = 0;
    EXPECT_EQ(decode_utf8(text, 5, code), 3U);
    EXPECT_EQ(code, U'€');
    EXPECT_EQ(decode_utf8(text, 6, code), 0U);
}

// The check skips ASCII a word at a time: faults before, inside and after whole words.
// Each text is its well-formed start followed by the bytes from the fault on.
TEST(Utf8, FindsTheFirstInvalidByte) {
    const struct {
        std::string name;
        std::string good;
        std::string rest;
    } cases[] = {
        {"empty", "", ""},
        {"letters and signs", "Béton armé – lot 12, 25 m³ à 1 200 € 😀", ""},
        {"fault in the first word", "ab", "\xFF suite"},
        {"fault after a word", "abcdefgh", "\xC3"},
        {"cut after letters", "\xC3\xA9t\xC3\xA9", "\xE2\x82"},
        {"encoded half", "Projet ", "\xED\xA0\x80 suite"},
        {"overlong after a word", "abcdefghij", "\xC1\xBF"},
        {"past U+10FFFF", "lot ", "\xF4\x90\x80\x80"},
        {"overlong of three bytes", "prix ", "\xE0\x9F\xBF"},
        {"lead then plain text", "\xC3\xA9", "\xC3 suite"},
        {"three bytes cut by plain text", "x", "\xE2\x82 suite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(invalid_utf8_offset(c.good + c.rest), c.good.size());
    }
}

// The check takes the usual two- and three-byte characters by a shorter road than
// decode_utf8: every lead byte with every second byte (and a few third ones) must give the
// offset that decoding one character after another gives.
TEST(Utf8, FindsWhatDecodingFinds) {
    const auto decoded_offset = [](std::string_view text) {
        std::size_t i = 0;
        while (i < text.size()) {
            char32_t c = 0;
            const std::size_t length = decode_utf8(text, i, c);
            if (length == 0)
                return i;
            i += length;
        }
        return text.size();
    };
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
        for (unsigned second = 0; second <= 0xFF; ++second) {
            for (const char third : {'\x80', '\xBF', 'a'}) {
                std::string text = "ab";
                text += static_cast<char>(lead);
                text += static_cast<char>(second);
                text += third;
                text += "\x80\x80 fin";
                ASSERT_EQ(invalid_utf8_offset(text), decoded_offset(text))
                    << std::hex << lead << ' ' << second << ' ' << int(third);
            }
        }
    }
}

} // namespace
} // namespace bordereau::detail
