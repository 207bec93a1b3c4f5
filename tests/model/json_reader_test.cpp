/*
 * Feeds the JSON reader short texts and files, then checks the values it builds, the order of
 * their keys and the messages it gives for bad input. Texts go to parse_json or parse_project, and
 * the result is compared member by member or as a whole tree. Where file reading matters, the same
 * text is written to a temporary folder and must give the same result. Bad input runs inside
 * project_error_message, and the message that comes back is scanned by position, searched for a
 * path or compared word for word. The tests share no changing state, so their order does not
 * matter.
 */
#include "json_values.h"
#include "model/project_file.h"
#include "project_errors.h"
#include "temp_dir.h"
#include "test_files.h"
#include "json/errors.h"
#include "json/json_reader.h"
#include "json/json_value.h"
#include "json/json_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <regex>
#include <string>
#include <vector>

namespace bordereau {
namespace {

using test::keys;
using test::printable;
using test::project_error_message;

const std::filesystem::path kBroken = std::filesystem::path(BORDEREAU_TEST_DATA) / "broken";

// The line and column a reader message gives, or {0, 0} when it gives none.
std::pair<int, int> position(const std::string& message) {
    // The gap between the two numbers may hold no digit, so a column is paired only with the line
    // number right before it. The static keeps the pattern from being compiled again on each call.
    static const std::regex pattern(R"([Ll]igne\s+(\d+)\D*?[Cc]olonne\s+(\d+))");
    std::smatch match;
    if (!std::regex_search(message, match, pattern)) {
        // Expected positions in these tests start at 1, so a message without a position can't
        // match one by accident.
        return {0, 0};
    }
    return {std::stoi(match[1]), std::stoi(match[2])};
}

TEST(JsonReader, KindsAndValues) {
    const JsonValue doc = parse_json(R"({"n": null, "t": true, "f": false, "w": 5, "neg": -12,
        "big": 123456789012345678901234567890, "negzero": -0, "d": 1.50, "e": 1E2,
        "small": 1e-5, "huge": 1e400, "s": "caf\u00e9 \/ \"q\" \\ \n", "a": [1, [], {}],
        "o": {"k": "v"}})");
    ASSERT_TRUE(doc.is_object());
    // Comparing against an ordered vector also pins that members keep the order of the text.
    EXPECT_EQ((std::vector<std::string>{"n", "t", "f", "w", "neg", "big", "negzero", "d", "e",
                                        "small", "huge", "s", "a", "o"}),
              keys(doc));
    EXPECT_TRUE(doc.find("n")->is_null());
    EXPECT_TRUE(doc.find("t")->as_bool());
    EXPECT_FALSE(doc.find("f")->as_bool());
    // A number with neither fraction nor exponent is held as its digits, so 30 digits and the sign
    // of -0 survive. 1E2 has an exponent and is therefore a double, although its value is whole.
    EXPECT_EQ(WholeNumber{"5"}, doc.find("w")->as_whole());
    EXPECT_EQ(WholeNumber{"-12"}, doc.find("neg")->as_whole());
    EXPECT_EQ(WholeNumber{"123456789012345678901234567890"}, doc.find("big")->as_whole());
    EXPECT_EQ(WholeNumber{"-0"}, doc.find("negzero")->as_whole());
    EXPECT_EQ(1.5, doc.find("d")->as_double());
    EXPECT_EQ(100.0, doc.find("e")->as_double());
    EXPECT_EQ(1e-5, doc.find("small")->as_double());
    EXPECT_EQ(std::numeric_limits<double>::infinity(), doc.find("huge")->as_double());
    EXPECT_EQ("caf\u00e9 / \"q\" \\ \n", doc.find("s")->as_text());
    EXPECT_EQ(JsonValue(JsonArray{WholeNumber{"1"}, JsonArray{}, JsonObject{}}), *doc.find("a"));
    EXPECT_EQ(JsonValue(JsonObject{{"k", "v"}}), *doc.find("o"));
    EXPECT_EQ(nullptr, doc.find("absent"));
}

TEST(JsonReader, DoublesAreCorrectlyRounded) {
    // 9007199254740993.0 is 2^53 + 1, exactly halfway between the doubles ending in 992 and 994;
    // the tie goes to the even one, 992. The last rows run off both ends of the range and give
    // zero or an infinity with the sign kept.
    const struct {
        std::string spelling;
        double value;
    } cases[] = {
        {"0.1", 0.1},
        {"0.30000000000000004", 0.30000000000000004},
        {"2.675", 2.675},
        {"9007199254740993.0", 9007199254740992.0},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"5e-324", 4.9406564584124654e-324},
        {"1e-400", 0.0},
        {"-0.0", -0.0},
        {"-1e400", -std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spelling);
        const JsonValue doc = parse_json("{\"x\": " + c.spelling + "}");
        ASSERT_EQ(JsonValue::Kind::Double, doc.find("x")->kind());
        // Comparing bits tells -0.0 from 0.0, which == would treat as equal.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(c.value),
                  std::bit_cast<std::uint64_t>(doc.find("x")->as_double()));
    }
}

TEST(JsonReader, NumbersBeyondDoublesFromTextAndFile) {
    // A 1 and 400 zeros is 10^400, far above the largest double of about 1.8e308.
    const std::string many = "1" + std::string(400, '0');
    const std::string text = "{\n  \"a\": 1e400,\n  \"b\": -" + many +
                             ",\n  \"c\": [1e-400, 123, " + many + ".5],\n  \"d\": \"\\u00e9\"\n}";
    const JsonValue doc = parse_json(text);
    EXPECT_EQ(std::numeric_limits<double>::infinity(), doc.find("a")->as_double());
    // The same digits are kept exactly as a whole number, but become infinity in "c" once ".5"
    // makes them a double.
    EXPECT_EQ(WholeNumber{"-" + many}, doc.find("b")->as_whole());
    EXPECT_EQ(
        JsonValue(JsonArray{0.0, WholeNumber{"123"}, std::numeric_limits<double>::infinity()}),
        *doc.find("c"));
    EXPECT_EQ("\u00e9", doc.find("d")->as_text());
    test::TempDir dir;
    test::write_file(dir / "grands.json", text);
    EXPECT_EQ(doc, read_json_file(dir / "grands.json"));
    // A fault after such a number is still placed exactly.
    const std::string broken = "{\n  \"a\": 1e400,\n  \"b\": " + many + ",\n  \"c\": x\n}";
    EXPECT_EQ(std::make_pair(4, 8), position(project_error_message([&] { parse_json(broken); })));
    test::write_file(dir / "casse.json", broken);
    EXPECT_EQ(std::make_pair(4, 8),
              position(project_error_message([&] { read_json_file(dir / "casse.json"); })));
}

TEST(JsonReader, NanAndInfinityWords) {
    const JsonValue doc = parse_json(R"({"a": NaN, "b": Infinity, "c": -Infinity, "d": [NaN]})");
    // Not-a-number never equals itself, so isnan is needed where the infinities can use EXPECT_EQ.
    EXPECT_TRUE(std::isnan(doc.find("a")->as_double()));
    EXPECT_EQ(std::numeric_limits<double>::infinity(), doc.find("b")->as_double());
    EXPECT_EQ(-std::numeric_limits<double>::infinity(), doc.find("c")->as_double());
    EXPECT_TRUE(std::isnan(doc.find("d")->as_array().at(0).as_double()));
}

TEST(JsonReader, RepeatedKeysKeepTheLastValueAtTheFirstPlace) {
    // The second "a" replaces the value but stays ahead of "b". The second "b" replaces the first
    // object outright: x and y are gone, not merged with z.
    const JsonValue doc = parse_json(
        R"({"a": 1, "b": {"x": 1, "y": 2, "x": [3]}, "c": 3, "a": "last", "b": {"z": 0, "z": 1}})");
    EXPECT_EQ(JsonValue(JsonObject{
                  {"a", "last"},
                  {"b", JsonObject{{"z", WholeNumber{"1"}}}},
                  {"c", WholeNumber{"3"}},
              }),
              doc);
    // The rule holds inside arrays too: x ends up as 3 yet still stands before y.
    const JsonValue nested = parse_json(R"({"r": [{"x": 1, "y": 2, "x": 3}]})");
    EXPECT_EQ(JsonValue(JsonObject{
                  {"r", JsonArray{JsonObject{{"x", WholeNumber{"3"}}, {"y", WholeNumber{"2"}}}}}}),
              nested);
}

TEST(JsonReader, EscapesDecodeToUtf8) {
    // The surrogate pair is joined into one character: d83d gives 0x3d * 0x400 and de00 gives
    // 0x200, which added to 0x10000 make 0x1F600. The last two rows hold the characters
    // themselves, with no escape to decode.
    const struct {
        std::string escaped;
        std::string text;
    } cases[] = {
        {R"(\u00e9)", "\u00e9"},
        {R"(\u00E9)", "\u00e9"},
        {R"(\ud83d\ude00)", "\U0001F600"},
        {R"(\uD83D\uDE00)", "\U0001F600"},
        {R"(\u20ac)", "\u20ac"},
        {R"(\u0000)", std::string(1, '\0')},
        {R"(\u001f)", "\x1f"},
        {R"(\b\f\n\r\t\/\\\")", "\b\f\n\r\t/\\\""},
        {"\u00e9\U0001F600\u2028", "\u00e9\U0001F600\u2028"},
        {"\x7f", "\x7f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.escaped);
        const JsonValue doc =
            parse_json("{\"k\": \"" + c.escaped + "\", \"" + c.escaped + "\": 0}");
        EXPECT_EQ(c.text, doc.find("k")->as_text());
        // Each escape is tried as a value and as a key. The assertion stops the test before index
        // 1 is used if the second member is not there.
        ASSERT_EQ(2u, doc.as_object().size());
        EXPECT_EQ(c.text, doc.as_object()[1].key);
    }
}

TEST(JsonReader, LineEnds) {
    const std::string lines[] = {"{", "  \"tva\": \"5.5\",", "  \"rows\": [", "    {}", "  ]", "}"};
    // The break is added after the closing brace as well, so each style is also tried as trailing
    // white space.
    for (const std::string newline : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(printable(newline));
        std::string text;
        for (const auto& line : lines) {
            text += line + newline;
        }
        const Project project = parse_project(text);
        EXPECT_EQ("5.5", project.tva);
        EXPECT_EQ(1u, project.rows.size());
    }
}

TEST(JsonReader, MessagesGiveLineAndColumn) {
    // CR LF counts as one break and a lone CR as one too. An unterminated text is placed just past
    // its last character: the 1 stands at column 8, so the message says 9. In the accented row the
    // x is the 12th character but the 19th byte.
    const struct {
        std::string name;
        std::string text;
        int line, column;
    } cases[] = {
        {"first line", "{x}", 1, 2},
        {"after LF", "{\n  \"a\": 1,\n  \"b\": x\n}", 3, 8},
        {"after CR LF", "{\r\n  \"a\": 1,\r\n  \"b\": x\r\n}", 3, 8},
        {"after CR", "{\r  \"a\": 1,\r  \"b\": x\r}", 3, 8},
        {"after blank lines", "{\n\n\n\n     ]", 5, 6},
        {"trailing comma", "{\n  \"a\": 1,\n}", 3, 1},
        {"unterminated", "{\n  \"a\": 1", 2, 9},
        // Columns count characters, not bytes.
        {"after accented letters", "{\"\u00e9t\u00e9 \u20ac\U0001F600\": x}", 1, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = project_error_message([&] { parse_json(c.text); });
        EXPECT_EQ(std::make_pair(c.line, c.column), position(message)) << message;
    }
}

TEST(JsonReader, NestingUpToTheLimitReads) {
    // The top-level object counts as the first level.
    const int inner = kMaxJsonDepth - 1;
    const std::string text = "{\"a\": " + std::string(inner, '[') + std::string(inner, ']') + "}";
    const JsonValue doc = parse_json(text);
    const JsonValue* level = doc.find("a");
    // The value of "a" is already the second level, below the object. Each step inward adds one
    // until the empty innermost array, so the count ends at the limit.
    int depth = 2;
    while (level->is_array() && !level->as_array().empty()) {
        level = &level->as_array()[0];
        ++depth;
    }
    EXPECT_EQ(kMaxJsonDepth, depth);
    // Writing and reading again shows that the writer copes with the deepest tree the reader
    // accepts.
    EXPECT_EQ(doc, parse_json(to_json(doc, "\n")));
}

TEST(JsonReader, DeeperNestingIsRefusedWithoutCrashing) {
    // The first count is one level past the limit; the largest would exhaust the stack of a parser
    // that recursed without a bound.
    const int levels[] = {kMaxJsonDepth + 1, 10000, 1000000};
    for (int n : levels) {
        SCOPED_TRACE(n);
        std::string arrays = "{\"a\": ";
        // The object itself is one level, so n - 1 arrays make n in all.
        arrays.append(static_cast<std::size_t>(n - 1), '[');
        arrays.append(static_cast<std::size_t>(n - 1), ']');
        arrays += '}';
        EXPECT_FALSE(project_error_message([&] { parse_json(arrays); }).empty());
        std::string objects;
        for (int i = 0; i < n; ++i) {
            objects += "{\"k\":";
        }
        objects += '0';
        objects.append(static_cast<std::size_t>(n), '}');
        EXPECT_FALSE(project_error_message([&] { parse_json(objects); }).empty());
        // Unclosed, as a fuzzer or a truncated file would bring it.
        EXPECT_FALSE(project_error_message([&] { parse_json(std::string(n, '[')); }).empty());
    }
}

TEST(JsonReader, TrailingWhiteSpaceIsAccepted) {
    for (const std::string text : {"{} ", "{}\n", "{}\r\n\t ", " \n{}"}) {
        SCOPED_TRACE(printable(text));
        EXPECT_EQ(JsonValue(JsonObject{}), parse_json(text));
    }
}

// Every file of the broken folder is refused; NAME.expected, where present, holds the
// exact message parse_project gives for NAME.json.
TEST(JsonReader, BrokenFilesAreRefused) {
    // Counted so that an empty or nearly empty folder can't let the test pass with little checked;
    // see the minimum at the end.
    std::size_t walked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kBroken)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        ++walked;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string text = test::read_file(entry.path());
        const std::string message = project_error_message([&] { parse_project(text); });
        EXPECT_FALSE(message.empty());
        std::filesystem::path expected_path = entry.path();
        expected_path.replace_extension(".expected");
        if (std::filesystem::exists(expected_path)) {
            std::string expected = test::read_file(expected_path);
            // The line break that closes the text file is not part of the message.
            while (!expected.empty() && expected.back() == '\n') {
                expected.pop_back();
            }
            EXPECT_EQ(expected, message);
        }
        // Reading by path must name the file in its message, so that a user can tell which one was
        // refused.
        const std::string file_message = project_error_message([&] { read_project(entry.path()); });
        EXPECT_NE(std::string::npos, file_message.find(name)) << file_message;
    }
    EXPECT_GE(walked, 50u);
}

TEST(JsonReader, FilesThatCannotBeRead) {
    test::TempDir dir;
    const auto missing = dir / "absent.json";
    const std::string message = project_error_message([&] { read_json_file(missing); });
    EXPECT_NE(std::string::npos, message.find(missing.string())) << message;
    // A folder is a separate case from a missing path: on Linux it can be opened for reading, and
    // only the read itself fails.
    const std::string folder = project_error_message([&] { read_json_file(dir.path()); });
    EXPECT_NE(std::string::npos, folder.find(dir.path().string())) << folder;
}

TEST(JsonReader, FileReadingMatchesTextReading) {
    test::TempDir dir;
    // About 300 KB, mixing accented letters written directly with escaped ones. If a file is read
    // in pieces, a boundary may fall inside a number, an escape or a multi-byte character, and the
    // result must still equal that of the text read at once.
    std::string text = "{\"project_name\": \"Villa \u00e0 F\u00e8s\", \"rows\": [";
    for (int i = 0; i < 5000; ++i) {
        text += i ? ",{\"quantite\": " : "{\"quantite\": ";
        text += std::to_string(i);
        text += ", \"prix_unit\": 1.25, \"note\": \"\\u00e9t\u00e9 ";
        text += std::to_string(i);
        text += "\"}";
    }
    text += "]}";
    test::write_file(dir / "p.json", text);
    EXPECT_EQ(parse_json(text), read_json_file(dir / "p.json"));
}

} // namespace
} // namespace bordereau
