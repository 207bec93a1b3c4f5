#pragma once

#include "model/price_row.h"
#include "json/json_value.h"

#include <string_view>

namespace bordereau {

/// The price row given as its compact JSON text (an object) turned into a section row at the
/// level `kind` (lot or chapter): its designation becomes the title, its quantity and unit
/// price go, its other members stay in their order, "section" last unless it was already
/// there.
JsonValue converted_to_section(std::string_view compact, RowKind kind);

/// The section row given as its compact JSON text (an object) turned into a price row: its
/// "section" member goes, its other members stay in their order, and it gains the quantity
/// and unit price of a new row (1.0 and 0.0), which the file spells out so that every reader
/// counts the row as the window shows it.
JsonValue converted_to_price_row(std::string_view compact);

} // namespace bordereau
