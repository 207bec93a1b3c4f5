#pragma once

#include <string_view>

namespace bordereau::detail {

/// Converts a plain ASCII decimal ("-12.5e3": optional '-', digits, optional point and
/// digits, optional exponent) to the nearest double. Out of range gives an infinity
/// (overflow) or a zero (underflow) of the right sign. The text must be well formed.
double decimal_to_double(std::string_view text);

} // namespace bordereau::detail
