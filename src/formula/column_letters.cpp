/*
 * Turns a zero-based column index into letters, last letter first: 27 gives B, then A, so AB.
 */
#include "formula/column_letters.h"

namespace bordereau {

std::string column_letters(std::uint32_t column) {
    std::string letters;
    std::uint32_t rest = column + 1;
    while (rest > 0) {
        letters.insert(letters.begin(), static_cast<char>('A' + (rest - 1) % 26));
        rest = (rest - 1) / 26;
    }
    return letters;
}

} // namespace bordereau
