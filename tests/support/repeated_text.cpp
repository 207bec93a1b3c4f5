/*
 * Builds long test strings by repetition, reserving the full length first to avoid reallocations.
 */
#include "repeated_text.h"

namespace bordereau::test {

std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

} // namespace bordereau::test
