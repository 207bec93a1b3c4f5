#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace bordereau::cli {

/// `text` as the terminal may show it, so that no text from a file or a file name can move
/// the cursor or rewrite what is printed: \n, \r and \t as those two characters, other C0
/// controls and DEL as \xHH (\x1b), C1 controls as \uHHHH (\u009b), a byte that is not
/// part of valid UTF-8 as \xHH. Everything else, a backslash included, is unchanged.
std::string terminal_text(std::string_view text);

/// Writes terminal_text(line) and a line break to `stream`; false when the write failed.
/// Every line the program prints that may hold such text goes through here.
bool print_line(std::FILE* stream, std::string_view line);

} // namespace bordereau::cli
