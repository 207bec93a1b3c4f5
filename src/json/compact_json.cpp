#include "json/compact_json.h"

#include "json/escape_check.h"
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

// The longest line break, and the deepest indent, that append_compact_json cuts from its
// buffer; a row's lines are a few levels in.
constexpr std::size_t kLineBreakMax = 8;
constexpr std::size_t kBlanksMax = 48;

// The longest key CompactJsonBuilder::key quotes outside its text.
constexpr std::size_t kPlainKeyMax = 40;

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
    flat_ = true;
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

// Whether the open object's last key repeats an earlier one, whose value is then being
// replaced (see after_value); checked before the call, as it seldom is.
namespace {
template <typename Levels> bool replacing(const Levels& open, std::size_t depth) {
    return depth > 0 && open[depth - 1].replacing != 0;
}
} // namespace

void CompactJsonBuilder::null() {
    before_value();
    out_ += "null";
    if (replacing(open_, depth_))
        after_value();
}

void CompactJsonBuilder::boolean(bool b) {
    before_value();
    out_ += b ? "true" : "false";
    if (replacing(open_, depth_))
        after_value();
}

void CompactJsonBuilder::number(std::string_view spelled) {
    before_value();
    out_ += spelled;
    if (replacing(open_, depth_))
        after_value();
}

void CompactJsonBuilder::string(std::string_view text) {
    before_value();
    append_json_string(out_, text);
    if (replacing(open_, depth_))
        after_value();
}

// Keys are mostly a few short names with nothing to escape: such a key is looked up before
// it is written, and goes in with its separator and ": " in one append.
void CompactJsonBuilder::key(std::string_view text) {
    Open& top = open_[depth_ - 1];
    const std::size_t before = out_.size();
    const std::size_t lead = top.count > 0 ? 2 : 0; // ", "
    std::array<char, kPlainKeyMax + 6> piece{};
    const bool plain = text.size() <= kPlainKeyMax && detail::needs_no_escape(text);
    std::size_t start = before + lead;
    std::string_view quoted;
    if (plain) {
        piece[0] = ',';
        piece[1] = ' ';
        piece[lead] = '"';
        std::memcpy(piece.data() + lead + 1, text.data(), text.size());
        char* const after = piece.data() + lead + 1 + text.size();
        after[0] = '"';
        after[1] = ':';
        after[2] = ' ';
        quoted = std::string_view(piece.data() + lead, text.size() + 2);
    } else {
        // Written in place and taken back when it repeats an earlier key: no copy of it.
        out_.append(", ", lead);
        append_json_string(out_, text);
        quoted = std::string_view(out_).substr(start);
    }
    const auto key_of = [this, &top](std::size_t m) { return member_key(top, m); };
    const std::size_t found = top.keys.find(quoted, top.members.size(), key_of);
    if (found < top.members.size()) {
        out_.resize(before);
        top.replacing = found + 1;
        return;
    }
    ++top.count;
    top.members.push_back(Member{start, quoted.size()});
    if (plain)
        out_.append(piece.data(), lead + quoted.size() + 2);
    else
        out_ += ": ";
    top.keys.added(top.members.size(), key_of);
}

// Each level keeps its room from one value to the next: rows then cost no allocation.
void CompactJsonBuilder::open(bool object) {
    if (depth_ > 0)
        flat_ = false;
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
    if (!top.later.empty()) {
        rebuild(top);
        flat_ = false;
    }
    out_ += top.object ? '}' : ']';
    --depth_;
    if (replacing(open_, depth_))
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
    // A line break and its indent go in with one append, cut from this buffer, and the
    // text before a stop goes in with the stop itself: a row then costs a dozen appends,
    // not one for each piece of punctuation.
    std::array<char, kLineBreakMax + kBlanksMax> breaks{};
    const bool cut = newline.size() <= kLineBreakMax;
    if (cut) {
        std::memcpy(breaks.data(), newline.data(), newline.size());
        std::memset(breaks.data() + newline.size(), ' ', kBlanksMax);
    }
    const auto line = [&](int level) {
        const auto blanks = static_cast<std::size_t>(level) * 2;
        if (cut && blanks <= kBlanksMax) {
            out.append(breaks.data(), newline.size() + blanks);
        } else {
            out += newline;
            out.append(blanks, ' ');
        }
    };
    const char* const text = compact.data();
    const std::size_t size = compact.size();
    std::size_t plain = 0; // start of the text not yet copied
    std::size_t i = 0;
    while (i < size) {
        const char c = text[i];
        if (!kStops[static_cast<unsigned char>(c)]) {
            ++i;
            continue;
        }
        if (c == '"') {
            i = string_end(compact, i);
            continue;
        }
        if (c == '[' || c == '{') {
            const char closing = c == '[' ? ']' : '}';
            if (i + 1 < size && text[i + 1] == closing) {
                i += 2;
                continue; // an empty one stays on its line, as it is
            }
            out.append(text + plain, i + 1 - plain);
            line(++depth);
            i += 1;
        } else if (c == ',') {
            out.append(text + plain, i + 1 - plain);
            line(depth);
            i += 2; // past ", "
        } else {
            out.append(text + plain, i - plain);
            line(--depth);
            out += c;
            i += 1;
        }
        plain = i;
    }
    out.append(text + plain, size - plain);
}

// An object of scalars is cut where its members start, as they were added: no byte of it
// is looked at, and a row's members go in with one append each.
void CompactJsonBuilder::append_indented(std::string& out, std::string_view newline,
                                         int depth) const {
    const bool object_of_scalars = flat_ && depth_ == 0 && !open_.empty() && open_[0].object &&
                                   !open_[0].members.empty() && !out_.empty() &&
                                   out_.front() == '{';
    if (!object_of_scalars || newline.empty()) {
        append_compact_json(out, out_, newline, depth);
        return;
    }
    const auto indent = static_cast<std::size_t>(depth + 1) * 2;
    // The line break and the members' indent, copied with one call.
    std::array<char, kLineBreakMax + kBlanksMax> breaks{};
    if (newline.size() > kLineBreakMax || indent > kBlanksMax) {
        append_compact_json(out, out_, newline, depth);
        return;
    }
    std::memcpy(breaks.data(), newline.data(), newline.size());
    std::memset(breaks.data() + newline.size(), ' ', indent);
    const std::size_t line = newline.size() + indent;
    const std::vector<Member>& members = open_[0].members;
    // The size first, then one resize and plain copies. A member ends where ", " and the
    // next key begin, the last before the closing brace.
    const std::size_t separators = members.size() - 1;
    const std::size_t member_bytes = out_.size() - 1 - members.front().start - 2 * separators;
    const std::size_t at = out.size();
    out.resize(at + 1 + line + separators * (line + 1) + member_bytes + line - 2 + 1);
    char* p = out.data() + at;
    *p++ = '{';
    for (std::size_t m = 0; m < members.size(); ++m) {
        if (m > 0)
            *p++ = ',';
        std::memcpy(p, breaks.data(), line);
        p += line;
        const std::size_t start = members[m].start;
        const std::size_t end = m < separators ? members[m + 1].start - 2 : out_.size() - 1;
        std::memcpy(p, out_.data() + start, end - start);
        p += end - start;
    }
    std::memcpy(p, breaks.data(), line - 2);
    p[line - 2] = '}';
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

std::vector<CompactMember> compact_members(std::string_view compact) {
    std::vector<CompactMember> members;
    std::size_t i = 1; // past '{'
    while (i < compact.size() && compact[i] != '}') {
        const std::size_t key_end = string_end(compact, i);
        const std::size_t value = key_end + 2; // past ": "
        const std::size_t end = value_end(compact, value);
        members.push_back(
            {unescape(compact.substr(i, key_end - i)), compact.substr(value, end - value)});
        i = end;
        if (i < compact.size() && compact[i] == ',')
            i += 2;
    }
    return members;
}

} // namespace bordereau
