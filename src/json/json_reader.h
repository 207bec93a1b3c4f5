#pragma once

#include "json/json_value.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

namespace bordereau {

/// Deepest nesting of arrays and objects a file may hold.
inline constexpr int kMaxJsonDepth = 512;

/// Receives an element of the top-level object's "rows" array, as compact JSON text (see
/// CompactJsonBuilder), as soon as it is read; `member` numbers the top-level "rows"
/// members from 1 (a repeated key's last counts).
using RowVisitor = std::function<void(std::string_view row, std::size_t member)>;

/// Parses UTF-8 JSON text (no byte-order mark; NaN, Infinity and -Infinity accepted;
/// repeated keys keep the last value at the first key's place). Throws ProjectError
/// with a French message giving the line and column of the fault.
JsonValue parse_json(std::string_view text);

/// As parse_json, on a file's content. Throws ProjectError; opening failures name the file.
JsonValue read_json_file(const std::filesystem::path& path);

/// As parse_json and read_json_file, but the elements of the top-level "rows" array go to
/// `visit_rows` instead of being kept (that array comes back as an empty RawJson), and
/// the other arrays and objects below the top level come back as RawJson, so that memory
/// stays near the file's size whatever it holds. `rows_members` receives the number of
/// "rows" members.
JsonValue parse_json(std::string_view text, const RowVisitor& visit_rows,
                     std::size_t& rows_members);
JsonValue read_json_file(const std::filesystem::path& path, const RowVisitor& visit_rows,
                         std::size_t& rows_members);

} // namespace bordereau
