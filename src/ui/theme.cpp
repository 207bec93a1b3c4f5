#include "ui/theme.h"

#include <QApplication>
#include <QStringList>
#include <QStyleFactory>

namespace bordereau {

QFont theme_font(FontStyle style) {
    QFont font(QString::fromLatin1(FONT_FAMILY), style.point_size,
               style.bold ? QFont::Bold : QFont::Normal);
    return font;
}

QString css(const QColor& color) {
    return color.name(QColor::HexRgb);
}

void apply_theme(QApplication& app) {
    QFont::insertSubstitutions(QString::fromLatin1(FONT_FAMILY),
                               {QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans"),
                                QStringLiteral("Noto Color Emoji")});
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

} // namespace bordereau
