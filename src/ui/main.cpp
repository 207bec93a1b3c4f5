#include "bordereau_app.h"
#include "french_texts.h"
#include "qt_dialogs.h"
#include "theme.h"

#include <QApplication>
#include <QTranslator>

#include <clocale>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Qt has just set every category from the environment; the workbook writer prints
    // numbers with snprintf and needs the point as decimal separator.
    std::setlocale(LC_NUMERIC, "C");
    bordereau::apply_theme(app);
    QTranslator toolkit_texts;
    bordereau::install_french_toolkit_texts(app, toolkit_texts);

    bordereau::QtDialogs dialogs;
    bordereau::BordereauApp window(dialogs);
    window.show();
    return app.exec();
}
