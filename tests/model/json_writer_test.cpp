/*
 * Checks the exact text the JSON writer produces for scalars, escaped strings and nested layouts,
 * with LF and with CR LF line breaks. Values are built directly in C++ and passed to to_json, or
 * to the append functions that extend an existing string. The last reading test goes the other way
 * round: it parses a text, writes it, then parses and writes again to show that the output has
 * settled.
 */
#include "project_errors.h"
#include "json/json_reader.h"
#include "json/json_value.h"
#include "json/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace bordereau {
namespace {

using test::printable;

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(JsonWriter, Scalars) {
    // Whole numbers come out as the digits they hold, whatever their length. A double always shows
    // a point, an exponent or a word, as in 1.0, so reading it back gives a double and not a whole
    // number. The digits are the fewest that identify the double: 0.1 + 0.2 needs all 17, 1.5 only
    // two.
    const struct {
        std::string name;
        JsonValue value;
        std::string json;
    } cases[] = {
        {"null", nullptr, "null"},
        {"true", true, "true"},
        {"false", false, "false"},
        {"whole", WholeNumber{"5"}, "5"},
        {"negative zero whole", WholeNumber{"-0"}, "-0"},
        {"30-digit whole", WholeNumber{"123456789012345678901234567890"},
         "123456789012345678901234567890"},
        {"whole beyond doubles", WholeNumber{"-1" + std::string(400, '0')},
         "-1" + std::string(400, '0')},
        {"double one", 1.0, "1.0"},
        {"double zero", 0.0, "0.0"},
        {"double negative zero", -0.0, "-0.0"},
        {"double from 1.50", 1.5, "1.5"},
        {"double from 1E2", 100.0, "100.0"},
        {"double sum", 0.1 + 0.2, "0.30000000000000004"},
        {"small double", 1e-05, "1e-05"},
        {"large double", 1e16, "1e+16"},
        {"not-a-number", std::nan(""), "NaN"},
        {"infinity", kInf, "Infinity"},
        {"minus infinity", -kInf, "-Infinity"},
        {"empty text", "", "\"\""},
        {"empty array", JsonArray{}, "[]"},
        {"empty object", JsonObject{}, "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.json, to_json(c.value, "\n"));
    }
}

TEST(JsonWriter, TextEscapes) {
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"quote \" backslash \\", R"("quote \" backslash \\")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string(1, '\0'), R"("\u0000")"},
        {"\x01\x07\x0b\x0e\x1a\x1b", R"("\u0001\u0007\u000b\u000e\u001a\u001b")"},
        {"\x1f", R"("\u001f")"},
        {"\x7f", "\"\x7f\""},
        {"a/b </script>", R"("a/b </script>")"},
        {"D\u00e9signation \u00e0 \u00e9t\u00e9", "\"D\u00e9signation \u00e0 \u00e9t\u00e9\""},
        {"m\u00b2 m\u00b3 \u20ac \u00ab \u00bb", "\"m\u00b2 m\u00b3 \u20ac \u00ab \u00bb\""},
        {"\U0001F3D7\u2028\u2029\u00a0", "\"\U0001F3D7\u2028\u2029\u00a0\""},
        {"'single' `back`", R"("'single' `back`")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(printable(c.text));
        EXPECT_EQ(c.json, to_json(JsonValue(c.text), "\n"));
        // Keys are written the same way.
        EXPECT_EQ("{\n  " + c.json + ": 0\n}",
                  to_json(JsonValue(JsonObject{{c.text, WholeNumber{"0"}}}), "\n"));
    }
}

TEST(JsonWriter, Layout) {
    // Empty containers stay closed on one line at every depth, while a container with even one
    // element is opened over several lines, two spaces per level.
    const JsonValue value(JsonObject{
        {"a", JsonArray{}},
        {"b", JsonObject{}},
        {"c", JsonArray{WholeNumber{"1"}, JsonArray{}, JsonArray{nullptr}, JsonObject{{"k", "v"}}}},
        {"d", JsonObject{{"e", JsonObject{{"f", true}}}}},
    });
    const std::string expected = "{\n"
                                 "  \"a\": [],\n"
                                 "  \"b\": {},\n"
                                 "  \"c\": [\n"
                                 "    1,\n"
                                 "    [],\n"
                                 "    [\n"
                                 "      null\n"
                                 "    ],\n"
                                 "    {\n"
                                 "      \"k\": \"v\"\n"
                                 "    }\n"
                                 "  ],\n"
                                 "  \"d\": {\n"
                                 "    \"e\": {\n"
                                 "      \"f\": true\n"
                                 "    }\n"
                                 "  }\n"
                                 "}";
    EXPECT_EQ(expected, to_json(value, "\n"));
    // Putting CR before each LF gives the right expectation because no string in the value
    // contains a line break of its own.
    std::string crlf;
    for (char ch : expected) {
        if (ch == '\n') {
            crlf += '\r';
        }
        crlf += ch;
    }
    EXPECT_EQ(crlf, to_json(value, "\r\n"));
    EXPECT_EQ(expected, to_json(value)); // LF is the line break here
    EXPECT_EQ("[\n  [\n    []\n  ]\n]",
              to_json(JsonValue(JsonArray{JsonArray{JsonArray{}}}), "\n"));
}

TEST(JsonWriter, AppendKeepsWhatIsThereAndIndentsFromTheGivenDepth) {
    std::string out = "prefix ";
    // Depth 2 means the array sits two levels in: its element goes one deeper, at 3 * 2 = 6
    // spaces, and the closing bracket at 4. The opening bracket gets no indent, as it continues
    // the text already there.
    append_json(out, JsonValue(JsonArray{WholeNumber{"1"}}), "\n", 2);
    EXPECT_EQ("prefix [\n      1\n    ]", out);
    std::string quoted = "x=";
    append_json_string(quoted, "a\"\x1f\u00e9");
    EXPECT_EQ("x=\"a\\\"\\u001f\u00e9\"", quoted);
}

TEST(JsonWriter, ReadWriteReadKeepsEverything) {
    const std::string text = R"({
  "w": [5, -0, 123456789012345678901234567890, 1e400, -1e400],
  "d": [1.50, 1E2, 0.1, 1e-7, 12345678901234567890.0, -0.0],
  "n": [NaN, Infinity, -Infinity],
  "t": "\u0000\u001F\u007f\/\ud83d\ude00 é",
  "e": {"": [], "x": {}},
  "b": [true, false, null]
})";
    const std::string written = to_json(parse_json(text), "\n");
    EXPECT_EQ("{\n"
              "  \"w\": [\n    5,\n    -0,\n    123456789012345678901234567890,\n"
              "    1e400,\n    -1e400\n  ],\n"
              "  \"d\": [\n    1.5,\n    100.0,\n    0.1,\n    1e-07,\n"
              "    1.2345678901234567e+19,\n    -0.0\n  ],\n"
              "  \"n\": [\n    NaN,\n    Infinity,\n    -Infinity\n  ],\n"
              "  \"t\": \"\\u0000\\u001f\x7f/\U0001F600 \u00e9\",\n"
              "  \"e\": {\n    \"\": [],\n    \"x\": {}\n  },\n"
              "  \"b\": [\n    true,\n    false,\n    null\n  ]\n"
              "}",
              written);
    // Written text must come out unchanged from a second pass. Comparing texts instead of values
    // also keeps NaN, which is unequal to itself, from spoiling the check.
    EXPECT_EQ(written, to_json(parse_json(written), "\n"));
}

} // namespace
} // namespace bordereau
