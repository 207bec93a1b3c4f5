#include "export/pdf_text.h"

#include <QFontDatabase>
#include <QStringList>

namespace bordereau {

QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor qcolor(Rgb color) {
    return QColor::fromRgb(static_cast<int>((color >> 16) & 0xFF),
                           static_cast<int>((color >> 8) & 0xFF), static_cast<int>(color & 0xFF));
}

QString pdf_font_family() {
    const QStringList families = QFontDatabase::families();
    for (const QString& name : {qtext(kFontFamily), QStringLiteral("Carlito")}) {
        if (families.contains(name, Qt::CaseInsensitive)) {
            return name;
        }
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

} // namespace bordereau
