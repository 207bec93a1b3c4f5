#include "json/compact_json.h"

#include "json/json_writer.h"
#include "json/key_index.h"
#include "json/utf8.h"

#include <array>
#include <cstring>

namespace bordereau {

namespace {

// The end of the string that starts at `at` (its opening quote), past its closing quote.
// memchr finds the quotes many bytes at a time, and a designation is mostly plain text; a
// quote ends the string unless an odd run of backslashes escapes it.
std::size_t string_end(std::string_view text, std::size_t at) {
    std::size_t from = at + 1;
    while (from < text.size()) {
        const void* found = std::memchr(text.data() + from, '"', text.size() - from);
        if (found == nullptr)
            break;
        const std::size_t quote =
            static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        std::size_t backslashes = 0;
        while (quote - backslashes > at + 1 && text[quote - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return quote + 1;
        from = quote + 1;
    }
    return text.size();
}

// The bytes append_compact_json stops at: a string's quote and the compact punctuation.
// Plain loops and this table: find_first_of with a set of characters costs a search of the
// set per byte.
constexpr std::array<bool, 256> kStops = [] {
    std::array<bool, 256> stops{};
    for (const char c : {'"', '[', '{', ']', '}', ','})
        stops[static_cast<unsigned char>(c)] = true;
    return stops;
}();

// The end of the value that starts at `at`.
std::size_t value_end(std::string_view text, std::size_t at) {
    if (at >= text.size())
        return at;
    if (text[at] == '"')
        return string_end(text, at);
    std::size_t depth = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
        switch (text[i]) {
        case '"':
            i = string_end(text, i) - 1;
            break;
        case '[':
        case '{':
            ++depth;
            break;
        case ']':
        case '}':
            if (depth == 0)
                return i;
            if (--depth == 0)
                return i + 1;
            break;
        case ',':
            if (depth == 0)
                return i;
            break;
        default:
            break;
        }
    }
    return text.size();
}

std::string unescape(std::string_view quoted) {
    std::string text;
    text.reserve(quoted.size());
    std::size_t i = 1;
    const std::size_t end = quoted.size() - 1;
    while (i < end) {
        const std::size_t stop = quoted.find('\\', i);
        if (stop == std::string_view::npos || stop >= end) {
            text.append(quoted.substr(i, end - i));
            break;
        }
        text.append(quoted.substr(i, stop - i));
        const char c = quoted[stop + 1];
        switch (c) {
        case 'b':
            text += '\b';
            break;
        case 't':
            text += '\t';
            break;
        case 'n':
            text += '\n';
            break;
        case 'f':
            text += '\f';
            break;
        case 'r':
            text += '\r';
            break;
        case 'u': {
            // The writer escapes only control characters this way: \u00XX.
            text += static_cast<char>(detail::hex4_value(quoted, stop + 2));
            i = stop + 6;
            continue;
        }
        default:
            text += c; // '"' and '\\'
        }
        i = stop + 2;
    }
    return text;
}

JsonValue scalar_value(std::string_view spelled) {
    if (spelled == "null")
        return JsonValue();
    if (spelled == "true")
        return JsonValue(true);
    if (spelled == "false")
        return JsonValue(false);
    return json_number(spelled);
}

} // namespace

void CompactJsonBuilder::clear() {
    out_.clear();
    depth_ = 0;
}

void CompactJsonBuilder::before_value() {
    if (depth_ == 0)
        return;
    Open& top = open_[depth_ - 1];
    if (top.object) {
        if (top.replacing)
            top.value_start = out_.size();
        return;
    }
    if (top.count++ > 0)
        out_ += ", ";
}

void CompactJsonBuilder::after_value() {
    if (depth_ == 0)
        return;
    Open& top = open_[depth_ - 1];
    if (top.object && top.replacing) {
        top.later[top.replacing - 1] = out_.substr(top.value_start);
        out_.resize(top.value_start);
        top.replacing = 0;
    }
}

void CompactJsonBuilder::null() {
    before_value();
    out_ += "null";
    after_value();
}

void CompactJsonBuilder::boolean(bool b) {
    before_value();
    out_ += b ? "true" : "false";
    after_value();
}

void CompactJsonBuilder::number(std::string_view spelled) {
    before_value();
    out_ += spelled;
    after_value();
}

void CompactJsonBuilder::string(std::string_view text) {
    before_value();
    append_json_string(out_, text);
    after_value();
}

void CompactJsonBuilder::key(std::string_view text) {
    Open& top = open_[depth_ - 1];
    // Written in place and taken back when it repeats an earlier key: no copy of each key.
    const std::size_t before = out_.size();
    if (top.count > 0)
        out_ += ", ";
    const std::size_t start = out_.size();
    append_json_string(out_, text);
    const std::string_view quoted = std::string_view(out_).substr(start);
    const auto key_of = [this, &top](std::size_t m) { return member_key(top, m); };
    const std::size_t found = top.keys.find(quoted, top.members.size(), key_of);
    if (found < top.members.size()) {
        out_.resize(before);
        top.replacing = found + 1;
        return;
    }
    ++top.count;
    top.members.push_back(Member{start, quoted.size()});
    out_ += ": ";
    top.keys.added(top.members.size(), key_of);
}

// Each level keeps its room from one value to the next: rows then cost no allocation.
void CompactJsonBuilder::open(bool object) {
    if (depth_ == open_.size())
        open_.emplace_back();
    Open& level = open_[depth_++];
    level.object = object;
    level.count = 0;
    level.members.clear();
    level.keys.clear();
    level.later.clear();
    level.replacing = 0;
    level.value_start = 0;
}

void CompactJsonBuilder::start_object() {
    before_value();
    out_ += '{';
    open(true);
}

void CompactJsonBuilder::start_array() {
    before_value();
    out_ += '[';
    open(false);
}

void CompactJsonBuilder::end_container() {
    Open& top = open_[depth_ - 1];
    if (!top.later.empty())
        rebuild(top);
    out_ += top.object ? '}' : ']';
    --depth_;
    after_value();
}

std::string_view CompactJsonBuilder::member_key(const Open& open, std::size_t member) const {
    return std::string_view(out_).substr(open.members[member].start, open.members[member].key_size);
}

// Writes the object's members again with the last values of the repeated keys.
void CompactJsonBuilder::rebuild(Open& open) {
    const std::size_t first = open.members.front().start;
    std::string members;
    members.reserve(out_.size() - first);
    for (std::size_t m = 0; m < open.members.size(); ++m) {
        const std::size_t start = open.members[m].start;
        const std::size_t value = start + open.members[m].key_size + 2;
        const std::size_t end = value_end(out_, value);
        if (m > 0)
            members += ", ";
        members.append(out_, start, value - start);
        const auto later = open.later.find(m);
        if (later != open.later.end())
            members += later->second;
        else
            members.append(out_, value, end - value);
    }
    out_.resize(first);
    out_ += members;
    open.later.clear();
}

void append_compact_json(std::string& out, std::string_view compact, std::string_view newline,
                         int depth) {
    if (newline.empty()) {
        out += compact;
        return;
    }
    const auto line = [&](int level) {
        out += newline;
        out.append(static_cast<std::size_t>(level) * 2, ' ');
    };
    std::size_t plain = 0; // start of the text not yet copied
    std::size_t i = 0;
    while (i < compact.size()) {
        const char c = compact[i];
        if (c == '"') {
            i = string_end(compact, i);
            continue;
        }
        if (!kStops[static_cast<unsigned char>(c)]) {
            ++i;
            continue;
        }
        out.append(compact.substr(plain, i - plain));
        if (c == '[' || c == '{') {
            out += c;
            const char closing = c == '[' ? ']' : '}';
            if (i + 1 < compact.size() && compact[i + 1] == closing) {
                out += closing;
                i += 2;
            } else {
                line(++depth);
                ++i;
            }
        } else if (c == ',') {
            out += ',';
            line(depth);
            i += 2; // past ", "
        } else {
            line(--depth);
            out += c;
            ++i;
        }
        plain = i;
    }
    out.append(compact.substr(plain));
}

JsonValue decode_compact_value(std::string_view compact) {
    if (compact.empty())
        return JsonValue();
    if (compact.front() == '[' || compact.front() == '{')
        return JsonValue(RawJson{std::string(compact)});
    if (compact.front() == '"')
        return JsonValue(unescape(compact));
    return scalar_value(compact);
}

JsonValue decode_compact_members(std::string_view compact,
                                 const std::vector<std::string_view>& keys) {
    JsonObject members;
    std::size_t i = 1; // past '{'
    while (i < compact.size() && compact[i] != '}') {
        const std::size_t key_end = string_end(compact, i);
        const std::string_view quoted_key = compact.substr(i, key_end - i);
        const std::size_t value = key_end + 2; // past ": "
        const std::size_t end = value_end(compact, value);
        for (const std::string_view wanted : keys) {
            // Wanted keys need no escapes, so their quoted form is their text in quotes.
            if (quoted_key.size() == wanted.size() + 2 &&
                quoted_key.substr(1, wanted.size()) == wanted) {
                members.push_back({std::string(wanted),
                                   decode_compact_value(compact.substr(value, end - value))});
                break;
            }
        }
        i = end;
        if (i < compact.size() && compact[i] == ',')
            i += 2;
    }
    return JsonValue(std::move(members));
}

} // namespace bordereau
