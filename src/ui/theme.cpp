/*
 * Turns the theme's constants into what Qt takes: fonts, style-sheet colour strings, the
 * application style and widget palettes. apply_theme acts on the whole application, apply_palette
 * on one widget, by looping over a table of roles and colours. Nothing is kept between calls.
 */
#include "ui/theme.h"

#include <QApplication>
#include <QPalette>
#include <QStringList>
#include <QStyleFactory>
#include <QWidget>

#include <span>

namespace bordereau {

namespace {

struct RoleColor {
    QPalette::ColorRole role;
    QColor color;
};

// Base and AlternateBase give item views their striped rows, even then odd.
constexpr RoleColor kWindowColors[] = {
    {QPalette::Window, BG},
    {QPalette::WindowText, TEXT},
    {QPalette::Base, ROW_EVEN},
    {QPalette::AlternateBase, ROW_ODD},
    {QPalette::Text, TEXT},
    {QPalette::Button, SURFACE},
    {QPalette::ButtonText, TEXT},
    {QPalette::Highlight, ACCENT2},
    {QPalette::HighlightedText, WHITE},
};

// A dialog's only buttons are its green ones.
constexpr RoleColor kDialogColors[] = {
    {QPalette::Window, SURFACE},
    {QPalette::WindowText, TEXT},
    {QPalette::Button, GREEN},
    {QPalette::ButtonText, GREEN_TEXT},
};

} // namespace

QFont theme_font(FontStyle style) {
    QFont font(QString::fromLatin1(FONT_FAMILY), style.point_size,
               style.bold ? QFont::Bold : QFont::Normal);
    return font;
}

QString css(const QColor& color) {
    // HexRgb leaves the alpha out: BG gives "#1e1e2e".
    return color.name(QColor::HexRgb);
}

void apply_theme(QApplication& app) {
    QFont::insertSubstitutions(QString::fromLatin1(FONT_FAMILY),
                               {QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans"),
                                QStringLiteral("Noto Color Emoji")});
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void apply_palette(QWidget& widget, Surface surface) {
    // The tables differ in length, nine entries and four, so a span gives both one type.
    const std::span<const RoleColor> colors =
        surface == Surface::Window ? std::span<const RoleColor>(kWindowColors) : kDialogColors;
    // Starting from the widget's own palette keeps the roles a table does not list.
    QPalette palette = widget.palette();
    for (const RoleColor& entry : colors)
        palette.setColor(entry.role, entry.color);
    widget.setPalette(palette);
    // Without this a plain child widget would show its parent's background.
    widget.setAutoFillBackground(true);
}

} // namespace bordereau
