#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bordereau {

/// The most characters a cell can show, counted as the reader decodes them (the stored
/// text's _xHHHH_ escapes count as one character each).
inline constexpr std::size_t kMaxCellCharacters = 32767;

/// Why `text`, valid UTF-8, cannot go into a workbook cell as it is (U+FFFE or U+FFFF, which
/// no XML file may hold, or more than kMaxCellCharacters characters), or nothing when it can.
/// Control characters are fine: libxlsxwriter escapes them as _xHHHH_.
std::optional<std::string> sheet_text_fault(std::string_view text);

/// Why a number shown as these digits cannot go into a workbook cell, or nothing.
std::optional<std::string> sheet_digits_fault(std::string_view digits);

/// True when sheet_text() would change `text`.
bool needs_sheet_escape(std::string_view text);

/// `text` (a cell's, or a number format code) as libxlsxwriter can take it. The file escapes
/// characters as _xHHHH_, which readers decode, so a literal "_x0041_" gets its underscore escaped
/// (_x005F_x0041_) lest it show as "A"; a NUL, which would end the C string, becomes _x0000_.
std::string sheet_text(std::string_view text);

} // namespace bordereau
