#include "json/json_writer.h"

#include "json/compact_json.h"
#include "json/escape_check.h"
#include "json/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace bordereau {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void append_string(std::string& out, std::string_view text) {
    out += '"';
    if (detail::needs_no_escape(text)) { // most texts
        out += text;
        out += '"';
        return;
    }
    std::size_t plain_start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // Texts rarely need escapes: pass over them eight bytes at a time (measured on row
        // texts: half the instructions, 30 to 60 % less time than a byte at a time).
        if (i + 8 <= text.size()) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + i, 8);
            if (!detail::needs_escape(word)) {
                i += 8;
                continue;
            }
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        out.append(text, plain_start, i - plain_start);
        plain_start = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
        ++i;
    }
    out.append(text, plain_start, text.size() - plain_start);
    out += '"';
}

} // namespace

void append_member_start(std::string& out, std::string_view key, std::string_view newline,
                         int depth) {
    out += newline;
    out.append(2 * static_cast<std::size_t>(depth), ' ');
    append_json_string(out, key);
    out += ": ";
}

void append_json_double(std::string& out, double value) {
    if (std::isnan(value))
        out += "NaN";
    else if (std::isinf(value))
        out += value < 0 ? "-Infinity" : "Infinity";
    else
        out += number_text(value);
}

namespace {

class Writer {
public:
    Writer(std::string& out, std::string_view newline) : out_(out), newline_(newline) {}

    void value(const JsonValue& v, int depth) {
        switch (v.kind()) {
        case JsonValue::Kind::Null:
            out_ += "null";
            break;
        case JsonValue::Kind::Bool:
            out_ += v.as_bool() ? "true" : "false";
            break;
        case JsonValue::Kind::Whole:
            out_ += v.as_whole().digits;
            break;
        case JsonValue::Kind::Double:
            if (const std::string* text = v.out_of_range_text())
                out_ += *text;
            else
                append_json_double(out_, v.as_double());
            break;
        case JsonValue::Kind::Text:
            append_string(out_, v.as_text());
            break;
        case JsonValue::Kind::Array:
            array(v.as_array(), depth);
            break;
        case JsonValue::Kind::Object:
            object(v.as_object(), depth);
            break;
        case JsonValue::Kind::Raw:
            append_compact_json(out_, v.as_raw().text, newline_, depth);
            break;
        }
    }

private:
    void array(const JsonArray& elements, int depth) {
        if (elements.empty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        for (std::size_t i = 0; i < elements.size(); ++i) {
            separate(i, depth + 1);
            value(elements[i], depth + 1);
        }
        close(depth, ']');
    }

    void object(const JsonObject& members, int depth) {
        if (members.empty()) {
            out_ += "{}";
            return;
        }
        out_ += '{';
        for (std::size_t i = 0; i < members.size(); ++i) {
            separate(i, depth + 1);
            append_string(out_, members[i].key);
            out_ += ": ";
            value(members[i].value, depth + 1);
        }
        close(depth, '}');
    }

    // Compact output (no line break given) separates with ", " as Python's json does.
    void separate(std::size_t index, int depth) {
        if (index > 0)
            out_ += newline_.empty() ? ", " : ",";
        if (!newline_.empty())
            line(depth);
    }

    void close(int depth, char bracket) {
        if (!newline_.empty())
            line(depth);
        out_ += bracket;
    }

    void line(int depth) {
        out_ += newline_;
        out_.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    std::string& out_;
    std::string_view newline_;
};

} // namespace

void append_json(std::string& out, const JsonValue& value, std::string_view newline, int depth) {
    Writer(out, newline).value(value, depth);
}

void append_json_string(std::string& out, std::string_view text) {
    append_string(out, text);
}

std::string to_json(const JsonValue& value, std::string_view newline) {
    std::string out;
    append_json(out, value, newline, 0);
    return out;
}

} // namespace bordereau
