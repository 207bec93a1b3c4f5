#include "ui/french_texts.h"
#include "ui/main_window.h"
#include "ui/project_files.h"
#include "ui/qt_dialogs.h"
#include "ui/theme.h"

#include <QApplication>
#include <QIcon>
#include <QStringList>
#include <QTimer>
#include <QTranslator>

#include <clocale>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The user's settings (the choice of figures) live under these names.
    QCoreApplication::setOrganizationName(QStringLiteral("Bordereau"));
    QCoreApplication::setApplicationName(QStringLiteral("Bordereau"));
    // Qt has just set every category from the environment; the workbook writer prints
    // numbers with snprintf and needs the point as decimal separator.
    std::setlocale(LC_NUMERIC, "C");
    bordereau::apply_theme(app);
    QTranslator toolkit_texts;
    bordereau::install_french_toolkit_texts(app, toolkit_texts);
    // Installed, the desktop knows the program by this id: its entry, and its icon in the theme
    // (the window's own icon.ico, read from the working folder, is rarely there then).
    QGuiApplication::setDesktopFileName(QStringLiteral(BORDEREAU_APP_ID));
    app.setWindowIcon(QIcon::fromTheme(QStringLiteral(BORDEREAU_APP_ID)));

    bordereau::QtDialogs dialogs;
    bordereau::MainWindow window(dialogs);
    window.show();
    // A project named on the command line ("Ouvrir avec" on the desktop) is loaded once the
    // event loop runs, so that a refusal shows over the window and closing it ends the program.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        QTimer::singleShot(0, &window,
                           [&window, path = arguments.at(1)] { window.files().open_file(path); });
    }
    return app.exec();
}
