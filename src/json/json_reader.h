#pragma once

#include "json/json_value.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace bordereau {

/// Deepest nesting of arrays and objects a file may hold.
inline constexpr int kMaxJsonDepth = 512;

/// Receives an element of the streamed array (see RowReading) as soon as it is read: its
/// compact JSON text (see CompactJsonBuilder) when asked for, else empty; its `fields` (for
/// an object, its members named in RowReading::fields as values, arrays and objects as
/// RawJson; any other element as its value); `member` numbers the top-level members of the
/// array's name from 1 (a repeated key's last counts).
using RowVisitor =
    std::function<void(std::string_view text, const JsonValue& fields, std::size_t member)>;

/// Which array of a document is streamed, and how its elements are handed on.
struct RowReading {
    /// The top-level member whose array elements go to `visit` instead of being kept.
    std::string_view array;
    RowVisitor visit;
    /// The members given to `visit` as values; each must need no escape in JSON.
    std::vector<std::string_view> fields;
    /// Whether `visit` needs each element's compact text; without it, members not in
    /// `fields` are only checked, never built.
    bool text = true;
    /// With `text`: when not empty, each element's text comes indented with this line
    /// break, as append_compact_json writes it at nesting level `depth`, instead of compact.
    std::string_view newline;
    int depth = 0;
};

/// Parses UTF-8 JSON text (no byte-order mark; NaN, Infinity and -Infinity accepted;
/// repeated keys keep the last value at the first key's place). Throws ProjectError
/// with a French message giving the line and column of the fault.
JsonValue parse_json(std::string_view text);

/// As parse_json, on a file's content. Throws ProjectError; opening failures name the file.
JsonValue read_json_file(const std::filesystem::path& path);

/// As parse_json and read_json_file, but the elements of the top-level array named
/// `rows.array` go to `rows.visit` instead of being kept (that array comes back as an empty
/// RawJson), and the other arrays and objects below the top level come back as RawJson, so
/// that memory stays near the file's size whatever it holds; their numbers keep the text the
/// file spelled them with. `rows_members` receives the
/// number of top-level members of that name.
JsonValue parse_json(std::string_view text, const RowReading& rows, std::size_t& rows_members);
JsonValue read_json_file(const std::filesystem::path& path, const RowReading& rows,
                         std::size_t& rows_members);

} // namespace bordereau
