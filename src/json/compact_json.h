#pragma once

#include "json/json_value.h"
#include "json/key_index.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau {

/// Builds one JSON value as compact text (", " and ": " between items, texts and numbers
/// as the project file writes them) from a reader's events, so that what a row nests
/// costs about its size in the file. A repeated key keeps its first place and takes the
/// last value, as in a parsed object.
class CompactJsonBuilder {
public:
    void null();
    void boolean(bool b);
    /// A scalar value already spelled as the file writes it (a number, NaN, Infinity).
    void number(std::string_view spelled);
    void string(std::string_view text);
    void key(std::string_view text);
    void start_object();
    void start_array();
    void end_container();

    /// Open arrays and objects.
    std::size_t depth() const { return depth_; }
    /// The value, once its last container has closed (or its scalar was given).
    const std::string& text() const { return out_; }
    /// Appends text() as append_compact_json would, `depth` being the nesting level of the
    /// line it starts on.
    void append_indented(std::string& out, std::string_view newline, int depth) const;
    void clear();

private:
    struct Member {
        std::size_t start = 0;    // where its quoted key starts
        std::size_t key_size = 0; // the quoted key's size
    };
    struct Open {
        bool object = false;
        std::size_t count = 0;
        std::vector<Member> members;
        detail::KeyIndex keys;                    // over the quoted keys
        std::map<std::size_t, std::string> later; // member number → its last value
        std::size_t replacing = 0;                // member number + 1 of a repeated key
        std::size_t value_start = 0;
    };

    void open(bool object);
    void before_value();
    void after_value();
    void rebuild(Open& open);
    std::string_view member_key(const Open& open, std::size_t member) const;

    std::string out_;
    std::vector<Open> open_; // the first depth_ are open
    std::size_t depth_ = 0;
    bool flat_ = true; // no array or object nested in the value, no member rebuilt
};

/// Appends compact text in the project file's indented style, as append_json would write
/// the value it spells, `depth` being the nesting level of the line it starts on.
void append_compact_json(std::string& out, std::string_view compact, std::string_view newline,
                         int depth);

/// The value a compact text spells: scalars as values, arrays and objects as RawJson.
JsonValue decode_compact_value(std::string_view compact);

/// The members named in `keys` of the object a compact text spells, in the object's order;
/// other members are passed over. Their values decode as decode_compact_value does.
JsonValue decode_compact_members(std::string_view compact,
                                 const std::vector<std::string_view>& keys);

/// A member of an object in compact text: its key, and its value's compact text as written.
struct CompactMember {
    std::string key;
    std::string_view value;
};

/// The members of the object a compact text spells, in the object's order, their values left
/// as written: a member can be copied without its numbers being read and spelled again.
std::vector<CompactMember> compact_members(std::string_view compact);

} // namespace bordereau
