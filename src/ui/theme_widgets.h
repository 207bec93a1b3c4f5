#pragma once

#include "ui/theme.h"

#include <QColor>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace bordereau {

/// The colours, font and height of a flat button.
struct ButtonLook {
    QColor background;
    QColor text;
    QColor active;
    FontStyle font;
    int padding_y;
};

/// A plain-text label in the theme's `font` and `color`.
QLabel* make_label(const QString& text, FontStyle font, const QColor& color, QWidget* parent);

/// A flat button with a hand pointer that never takes Return from the window.
QPushButton* make_button(const QString& text, const QString& name, const ButtonLook& look,
                         QWidget* parent);

} // namespace bordereau
