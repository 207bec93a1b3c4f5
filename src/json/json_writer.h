#pragma once

#include "json/json_value.h"

#include <string>
#include <string_view>

namespace bordereau {

/// The line break of text files on this platform: CR LF on Windows, LF elsewhere.
#ifdef _WIN32
inline constexpr std::string_view kNativeNewline = "\r\n";
#else
inline constexpr std::string_view kNativeNewline = "\n";
#endif

/// Appends `value` in the project file's style: two-blank indent, [] and {} when empty,
/// non-ASCII as UTF-8, whole numbers as held, doubles as number text, NaN/Infinity.
/// `depth` is the nesting level of the line the value starts on. An empty `newline`
/// writes everything on one line, with ", " and ": " between items.
void append_json(std::string& out, const JsonValue& value, std::string_view newline, int depth);

/// Appends `text` as a JSON string with the file's escapes (\u001f in lower case).
void append_json_string(std::string& out, std::string_view text);

/// Appends a double as append_json writes it: number text, NaN, Infinity or -Infinity.
void append_json_double(std::string& out, double value);

/// Starts an object's member on a line of its own at `depth`: the newline, the indent, the
/// quoted key and ": ", as append_json lays members out.
void append_member_start(std::string& out, std::string_view key, std::string_view newline,
                         int depth);

std::string to_json(const JsonValue& value, std::string_view newline = kNativeNewline);

} // namespace bordereau
