#include "ui/window_figures.h"

#include "model/number.h"

#include <QSettings>
#include <QString>

namespace bordereau {

namespace {

const QString kFrenchFiguresKey = QStringLiteral("affichage/chiffres_a_la_francaise");

} // namespace

std::string window_amount(double value, Figures figures) {
    // Rounded as the documents and the command line print it, so that the window's totals
    // are the printed ones.
    return printed_amount(value, figures);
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
