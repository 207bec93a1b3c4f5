#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bordereau {

/// Why `text` cannot go into a workbook cell as it is (invalid UTF-8, a UTF-16
/// surrogate, U+FFFE or U+FFFF, which no XML file may hold), or nothing when it can.
/// Other control characters are fine: libxlsxwriter escapes them as _xHHHH_.
std::optional<std::string> sheet_text_fault(std::string_view text);

/// `text` as libxlsxwriter can take it: a NUL, which would end the C string, becomes
/// the same _x0000_ escape that libxlsxwriter writes for the other control characters.
std::string sheet_text(std::string_view text);

} // namespace bordereau
