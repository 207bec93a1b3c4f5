#include "ui/window_figures.h"

#include "model/number.h"

#include <QSettings>
#include <QString>

namespace bordereau {

namespace {

const QString kFrenchFiguresKey = QStringLiteral("affichage/chiffres_a_la_francaise");

} // namespace

std::string window_amount(double value, Figures figures) {
    return figures == Figures::French ? printed_amount(value, Figures::French)
                                      : format_amount(value);
}

std::string window_quantity(double value, Figures figures) {
    return figures == Figures::French ? printed_quantity(value, Figures::French)
                                      : format_amount(value);
}

Figures saved_window_figures() {
    return QSettings().value(kFrenchFiguresKey, false).toBool() ? Figures::French
                                                                : Figures::English;
}

void save_window_figures(Figures figures) {
    QSettings().setValue(kFrenchFiguresKey, figures == Figures::French);
}

} // namespace bordereau
