#pragma once

#include <string>

namespace bordereau {

/// Shortest text that reads back to the same double: 1.0, 0.30000000000000004,
/// 1e-05, 1e+16, -0.0, nan, inf, -inf. Positional from 1e-4 (inclusive) to 1e16.
std::string number_text(double value);

/// "nan", "inf" or "-inf" for a value that is not finite.
std::string non_finite_text(double value);

} // namespace bordereau
