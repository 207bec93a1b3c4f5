#pragma once

#include "json/number_text.h"

#include <string>
#include <string_view>

namespace bordereau {

class JsonValue;

/// Reads a text as a decimal number, after trimming Unicode white space: optional
/// sign, digits with at most one point (at least one digit), optional exponent,
/// single underscores between digits, or inf/infinity/nan in any case. Correctly
/// rounded; out of range gives an infinity or zero. Throws NumberError otherwise.
double read_number(std::string_view text);

/// Reads a row value as a number: a number (a whole number beyond the range of doubles
/// fails), true/false as 1/0, a text as above. Null, arrays and objects throw NumberError.
double read_number(const JsonValue& value);

/// Two decimals, ties to even on the exact binary value, comma-grouped thousands,
/// never an exponent: 1,234.50, -0.00, nan, inf, -inf.
std::string format_amount(double value);

/// Rounded to a whole number, ties to even on the exact binary value: 20, -0, inf, nan.
std::string format_whole(double value);

} // namespace bordereau
