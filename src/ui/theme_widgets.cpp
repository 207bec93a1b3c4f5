/*
 * Builds the theme's labels and flat buttons, taking fonts from theme_font and colours from css.
 * The parent given owns the widget; with a null parent the caller does.
 */
#include "ui/theme_widgets.h"

#include <QLabel>
#include <QPushButton>

namespace bordereau {

QLabel* make_label(const QString& text, FontStyle font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Labels guess rich text from a '<'; the totals labels end with the currency from the file.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(theme_font(font));
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(css(color)));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QPushButton* make_button(const QString& text, const QString& name, const ButtonLook& look,
                         QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFont(theme_font(look.font));
    button->setCursor(Qt::PointingHandCursor);
    // Inside a QDialog, push buttons are auto-default unless told otherwise, and one with focus
    // would answer Return.
    button->setAutoDefault(false);
    // The first arg call fills %1 to %3 at once, leaving %4 to the number: a padding_y of 6 gives
    // "padding: 6px 10px".
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                       "padding: %4px 10px; } "
                       "QPushButton:hover, QPushButton:pressed { background: %3; }")
            .arg(css(look.background), css(look.text), css(look.active))
            .arg(look.padding_y));
    return button;
}

} // namespace bordereau
