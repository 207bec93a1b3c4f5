/*
 * Offers copied rows in two forms at once, text and JSON under kRowsMimeType, and on reading
 * prefers the JSON to the text.
 */
#include "ui/row_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace bordereau {

void put_rows_on_clipboard(const RowList& rows, Figures figures) {
    auto* data = new QMimeData;
    data->setText(copied_rows_text(rows, figures));
    data->setData(QString::fromLatin1(kRowsMimeType), copied_rows_json(rows));
    // The clipboard takes ownership of `data`, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

std::variant<RowList, PasteRefusal> rows_on_clipboard() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const QString rows_type = QString::fromLatin1(kRowsMimeType);
    if (data != nullptr && data->hasFormat(rows_type)) {
        return read_copied_rows(data->data(rows_type));
    }
    return read_pasted_rows(QGuiApplication::clipboard()->text());
}

} // namespace bordereau
