#pragma once

#include "json_value.h"

#include <filesystem>
#include <string_view>

namespace bordereau {

/// Deepest nesting of arrays and objects a file may hold.
inline constexpr int kMaxJsonDepth = 512;

/// Parses UTF-8 JSON text (no byte-order mark; NaN, Infinity and -Infinity accepted;
/// repeated keys keep the last value at the first key's place). Throws ProjectError
/// with a French message giving the line and column of the fault.
JsonValue parse_json(std::string_view text);

/// As parse_json, streaming from a file so that the whole text is never held in memory.
/// Messages name the file.
JsonValue read_json_file(const std::filesystem::path& path);

} // namespace bordereau
