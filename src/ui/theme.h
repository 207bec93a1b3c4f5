#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QWidget;

namespace bordereau {

inline constexpr QColor BG{0x1e, 0x1e, 0x2e};
inline constexpr QColor SURFACE{0x2a, 0x2a, 0x3e};
inline constexpr QColor ACCENT{0x7c, 0x6a, 0xf7};
inline constexpr QColor ACCENT2{0x5a, 0x4f, 0xcf};
inline constexpr QColor TEXT{0xe0, 0xe0, 0xf0};
inline constexpr QColor TEXT_DIM{0x90, 0x90, 0xb0};
inline constexpr QColor ENTRY_BG{0x12, 0x12, 0x1e};
inline constexpr QColor ROW_ODD{0x25, 0x25, 0x35};
inline constexpr QColor ROW_EVEN{0x1e, 0x1e, 0x2e};
inline constexpr QColor RED{0xe0, 0x5c, 0x5c};
inline constexpr QColor GREEN{0x5c, 0xe0, 0x8a};
inline constexpr QColor WHITE{0xff, 0xff, 0xff};
inline constexpr QColor RED_ACTIVE{0xc0, 0x40, 0x40};
inline constexpr QColor GREEN_ACTIVE{0x3a, 0xb0, 0x60};
/// The bands of the table's section rows: the accent over the rows' colour, stronger for a
/// lot than for a chapter.
inline constexpr QColor LOT_BG{0x3b, 0x35, 0x7e};
inline constexpr QColor CHAPTER_BG{0x2c, 0x29, 0x51};
/// The band of a price row that has no unit price yet: a dim amber, under the rows' text.
inline constexpr QColor UNPRICED_BG{0x4a, 0x3c, 0x18};
/// The side panel's count of those rows, in the same amber made light enough to read.
inline constexpr QColor UNPRICED_TEXT{0xe8, 0xb8, 0x5a};
/// Text of the two green buttons.
inline constexpr QColor GREEN_TEXT{0x0a, 0x20, 0x10};

/// The window's one font family; fallbacks are registered by apply_theme().
inline constexpr const char* FONT_FAMILY = "Segoe UI";

struct FontStyle {
    int point_size;
    bool bold;
};

inline constexpr FontStyle FONT_TITLE{18, true};
inline constexpr FontStyle FONT_HEADER{10, true};
inline constexpr FontStyle FONT_BODY{10, false};
inline constexpr FontStyle FONT_SMALL{9, false};
/// The generate button and the TTC total.
inline constexpr FontStyle FONT_EMPHASIS{11, true};

/// The font of `style` in the window's family.
QFont theme_font(FontStyle style);

/// "#rrggbb", for style sheets.
QString css(const QColor& color);

/// Fusion style and the family substitutions that stand in for "Segoe UI" where it is
/// missing, with a colour emoji font for the symbols of the button texts.
void apply_theme(QApplication& app);

/// The two kinds of surface the theme paints: the main window and the dialogs over it.
enum class Surface { Window, Dialog };

/// A dark palette for `widget` under its style sheets, so that what Fusion draws itself
/// (scrollbars, focus frames, buttons) matches the theme; the background is filled with it.
void apply_palette(QWidget& widget, Surface surface);

} // namespace bordereau
