#pragma once

#include "model/printed_number.h"
#include "model/row_list.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <variant>

namespace bordereau {

/// A pasted cell that should hold a number and does not; line and column count from 1.
struct PasteRefusal {
    int line = 0;
    int column = 0;
    QString value;
};

/// Rows from text copied out of a spreadsheet (tab-separated, quoted cells may hold line
/// breaks and doubled quotes) or from plain lines. A quote that is never closed at the end of a
/// cell is an ordinary character, so lines are never merged by it. Columns: designation, unit,
/// quantity, unit price, further ones ignored; a missing member takes a new row's value.
/// Quantity and price read in French or English form, thousands grouped by three digits only,
/// with a trailing currency word ignored. Blank lines are skipped. The first cell that is not a
/// number refuses the whole text.
std::variant<RowList, PasteRefusal> read_pasted_rows(const QString& text);

/// The French sentence for an "Erreur" box that names the refused cell, a NUL in it as \x00.
QString refusal_message(const PasteRefusal& refusal);

/// The rows as tab-separated lines (designation, unit, quantity, unit price), cells with a tab,
/// line break or quote quoted as spreadsheets do, so that read_pasted_rows reads them back. A
/// section row is its title alone on its line.
/// With French figures, numbers are written with a decimal comma and no grouping, so that a
/// spreadsheet set to French reads them as numbers.
QString copied_rows_text(const RowList& rows, Figures figures = Figures::English);

/// The clipboard format that carries rows from this program to itself, every member kept.
inline constexpr const char* kRowsMimeType = "application/x-bordereau-rows";

/// The rows as one compact JSON array, each row's text as the project holds it.
QByteArray copied_rows_json(const RowList& rows);

/// The rows of a copied_rows_json array. Throws ProjectError, naming the row, when the text is
/// not such an array or a row could not be shown, totalled and saved.
RowList read_copied_rows(const QByteArray& json);

} // namespace bordereau
