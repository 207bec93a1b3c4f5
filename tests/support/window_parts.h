#pragma once

#include "model/row_list.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QLabel;
class QTableView;

namespace bordereau {

class BordereauApp;
class TextEntry;

namespace test {

/// Stops the test program with a message naming the `type` child `name` that `window` lacks.
[[noreturn]] void missing_part(const QObject& window, const char* type, const char* name);

/// The child of `window` of type `Part` with the object name `name`; never null: the test
/// program stops, naming it, when there is none.
template <typename Part> Part* window_part(const QObject& window, const char* name) {
    Part* part = window.findChild<Part*>(QString::fromLatin1(name));
    if (part == nullptr) {
        missing_part(window, Part::staticMetaObject.className(), name);
    }
    return part;
}

/// The header field named `name`: "project_name", "client_name", "date_var", "currency_var"
/// or "tva_var".
TextEntry* header_field(const BordereauApp& app, const char* name);
/// The five header fields, in the panel's order.
QList<TextEntry*> header_fields(const BordereauApp& app);
/// The five fields of the tender's heading ("titre_document_var" to "lieu_var"), in the
/// panel's order.
QList<TextEntry*> tender_fields(const BordereauApp& app);
/// The price table, "tree".
QTableView* price_table(const BordereauApp& app);
/// The totals labels "lbl_ht", "lbl_tva" and "lbl_ttc", in that order.
QList<QLabel*> total_labels(const BordereauApp& app);
/// The texts of the three totals labels, in the same order.
QStringList total_texts(const BordereauApp& app);
/// The designation column of the price table, row by row, as shown.
QStringList designations(const BordereauApp& app);
/// Runs the posted deletions of closed dialogs, so that none lingers into the next check.
void flush_deletions();
/// The rows as the price table's model holds them.
const RowList& table_rows(const BordereauApp& app);

/// Puts `rows` in the window, header fields kept, as the state the user starts from: shown,
/// with no undo step to go back past them.
void start_with_rows(BordereauApp& app, RowList rows);

} // namespace test
} // namespace bordereau
