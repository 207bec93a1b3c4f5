#pragma once

#include <optional>
#include <string>

namespace bordereau::library {

/// Why no document could print `price` as a unit price, in French ("le prix unitaire 1e+300
/// dépasse …"): not a finite number, or beyond the largest amount the documents write in
/// figures and in words, 999 999 999 999 999,99 once rounded as they round. Nothing for a
/// price they print.
std::optional<std::string> price_beyond_documents(double price);

} // namespace bordereau::library
