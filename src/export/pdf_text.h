#pragma once

#include "export/bordereau_look.h"

#include <QColor>
#include <QString>

#include <string_view>

namespace bordereau {

/// The program's UTF-8 text as Qt's.
QString qtext(std::string_view text);

/// A look's colour as Qt's.
QColor qcolor(Rgb color);

/// The family every PDF is drawn with: Calibri where the machine has it, else Carlito, drawn
/// to Calibri's metrics, so that texts wrap as in the workbook; the default family only when
/// neither is installed.
QString pdf_font_family();

} // namespace bordereau
