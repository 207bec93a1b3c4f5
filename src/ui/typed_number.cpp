#include "ui/typed_number.h"

#include "import/import_text.h"
#include "ui/shown_text.h"

namespace bordereau {

std::optional<double> typed_number(const QString& text) {
    // One reader for what people type, paste and import.
    return text_number(text.toStdString());
}

QString number_refusal(const QString& text) {
    // The message box would end the text at a NUL and show a value that looks like a number.
    QString value = shown_text(text);
    value.replace(QChar(u'\0'), QStringLiteral("\\x00"));
    return QStringLiteral("« %1 » n'est pas un nombre : écrivez par exemple 12,50 ou 12.50.")
        .arg(value);
}

} // namespace bordereau
