// Number reading on arbitrary bytes, against an independent reading of the same rules:
// the text is accepted exactly when, without Unicode white space around it, it is a
// signed decimal with single underscores between digits or one of inf, infinity, nan;
// an accepted value equals the C library's correctly rounded strtod of it.

#include "model/number.h"
#include "strict_utf8.h"
#include "json/errors.h"
#include "json/json_value.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace bordereau;

[[noreturn]] void fault(const char* what, std::string_view text) {
    std::fprintf(stderr, "%s: [", what);
    for (unsigned char c : text) {
        std::fprintf(stderr, c >= 0x20 && c < 0x7f ? "%c" : "\\x%02x", c);
    }
    std::fprintf(stderr, "]\n");
    std::abort();
}

// Unicode's White_Space property.
bool white(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// Digits with single underscores between them, starting at `i`; the digits go to `out`.
// Returns the count of digits read (0 when there are none).
std::size_t digits(std::string_view s, std::size_t& i, std::string& out) {
    std::size_t count = 0;
    while (i < s.size()) {
        if (digit(s[i])) {
            out += s[i++];
            ++count;
        } else if (s[i] == '_' && count > 0 && i + 1 < s.size() && digit(s[i + 1])) {
            ++i;
        } else {
            break;
        }
    }
    return count;
}

// The plain spelling strtod reads ("-12.5e3", "inf", "nan"), or nullopt when the text is
// not a number.
std::optional<std::string> plain_spelling(std::string_view s) {
    std::string out;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        out += s[i++];
    }
    std::string word;
    for (std::size_t k = i; k < s.size(); ++k) {
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(s[k])));
    }
    if (word == "inf" || word == "infinity") {
        return out + "inf";
    }
    if (word == "nan") {
        return std::string("nan");
    }
    std::size_t count = digits(s, i, out);
    if (i < s.size() && s[i] == '.') {
        out += s[i++];
        count += digits(s, i, out);
    }
    if (count == 0) {
        return std::nullopt;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        out += s[i++];
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            out += s[i++];
        }
        if (digits(s, i, out) == 0) {
            return std::nullopt;
        }
    }
    if (i != s.size()) {
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> reference(std::string_view text) {
    const auto code_points = fuzz::strict_utf8_code_points(text);
    if (!code_points) {
        return std::nullopt;
    }
    std::size_t begin = 0;
    std::size_t end = code_points->size();
    while (begin < end && white((*code_points)[begin])) {
        ++begin;
    }
    while (end > begin && white((*code_points)[end - 1])) {
        --end;
    }
    std::string core;
    for (std::size_t k = begin; k < end; ++k) {
        const char32_t c = (*code_points)[k];
        if (c >= 0x80) {
            return std::nullopt; // only ASCII digits, signs and letters make a number
        }
        core += static_cast<char>(c);
    }
    return plain_spelling(core);
}

bool same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) ||
           std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> plain = reference(text);
    std::optional<double> value;
    try {
        value = read_number(text);
    } catch (const NumberError&) {
    }
    if (value.has_value() != plain.has_value()) {
        fault(value ? "accepted a text that is not a number" : "refused a number", text);
    }
    if (value) {
        const double expected = std::strtod(plain->c_str(), nullptr);
        if (!same(expected, *value)) {
            fault("not the correctly rounded value", text);
        }
        // Whole numbers held from a file read as the same double, or fail beyond range.
        std::string_view whole = *plain;
        if (!whole.empty() && (whole[0] == '-' || whole[0] == '+')) {
            whole.remove_prefix(1);
        }
        if (!whole.empty() && whole.find_first_not_of("0123456789") == std::string_view::npos &&
            (*plain)[0] != '+') {
            try {
                const double held = read_number(JsonValue(WholeNumber{*plain}));
                // The sign of a whole zero ("-0") is the reader's choice.
                if (std::isinf(held) || held != expected) {
                    fault("a whole number reads differently", text);
                }
            } catch (const NumberError&) {
                if (!std::isinf(expected)) {
                    fault("a whole number in range was refused", text);
                }
            }
        }
        // Its shortest text reads back to it.
        if (std::isfinite(*value) &&
            !same(read_number(std::string_view(number_text(*value))), *value)) {
            fault("number text does not read back", text);
        }
    }
    return 0;
}
