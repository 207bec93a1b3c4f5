#pragma once

#include <string>
#include <string_view>

namespace bordereau {

/// Shortest text that reads back to the same double: 1.0, 0.30000000000000004,
/// 1e-05, 1e+16, -0.0, nan, inf, -inf. Positional from 1e-4 (inclusive) to 1e16.
std::string number_text(double value);

/// Whether the JSON number `spelled` is already the text number_text gives for the double
/// it reads as (to the nearest), so that it can be copied instead of converted twice. Only
/// the usual spelling of prices is recognised: up to twelve digits before the point, one to
/// three after it, the last not a zero unless it is the only one, the value not zero.
/// False for any other spelling, even one that number_text would give.
bool is_number_text(std::string_view spelled);

/// "nan", "inf" or "-inf" for a value that is not finite.
std::string non_finite_text(double value);

} // namespace bordereau
