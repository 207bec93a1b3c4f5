#pragma once

#include <string>
#include <string_view>

namespace bordereau {

/// The text under which spellings of one unit meet: blanks and dots dropped, letters in lower
/// case and without accents, ² and ³ as 2 and 3. "M3", "m3" and "m³" give "m3"; "ML", "m.l."
/// and "ml" give "ml"; "Unité" gives "unite". Invalid UTF-8 is kept byte for byte.
std::string unit_key(std::string_view unit);

/// Whether `a` and `b` are one unit by unit_key.
bool same_unit(std::string_view a, std::string_view b);

} // namespace bordereau
