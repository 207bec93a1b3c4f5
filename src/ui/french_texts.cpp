#include "ui/french_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace bordereau {

bool install_french_toolkit_texts(QCoreApplication& app, QTranslator& translator) {
    // French whatever the desktop's language, as the rest of the window is.
    if (!translator.load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    return app.installTranslator(&translator);
}

} // namespace bordereau
