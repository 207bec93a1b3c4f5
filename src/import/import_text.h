#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bordereau {

/// A text as headings and keywords are compared: lower case, accents and the ordinal sign
/// dropped (N° gives "no", Œ gives "oe"), punctuation turned into blanks, blanks collapsed.
/// Only the first 200 bytes are looked at.
std::string folded_words(std::string_view text);

/// A number written as text in French or English: 12,5 · 1 234,50 (blank or no-break space
/// between thousands) · 1.234,50 · 1,234.50 · 1234.5, with a currency word after it ignored
/// (15,00 MAD, 3 €). Thousands are read only in groups of three. Nothing when it is no number.
std::optional<double> text_number(std::string_view text);

/// Whether a number text read by text_number could as well be thousands: one point or one
/// comma, one to three digits before it and exactly three after ("12.500", "1,234"), which a
/// reader takes as decimals.
bool thousands_or_decimals(std::string_view text);

/// `text` without the blanks, tabs, line breaks and no-break spaces at both ends.
std::string_view trimmed(std::string_view text);

} // namespace bordereau
