#pragma once

#include "model/row_list.h"
#include "ui/pasted_rows.h"

#include <variant>

namespace bordereau {

/// Puts `rows` on the clipboard: tab-separated text for other programs, and the rows
/// themselves, every member kept, for this one. The text's numbers follow `figures`
/// (copied_rows_text).
void put_rows_on_clipboard(const RowList& rows, Figures figures);

/// The rows on the clipboard: this program's own rows whole, else its text read as pasted
/// rows (read_pasted_rows). Throws ProjectError when this program's rows cannot be read.
std::variant<RowList, PasteRefusal> rows_on_clipboard();

} // namespace bordereau
