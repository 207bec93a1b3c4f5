#pragma once

#include "model/project.h"
#include "model/row_list.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QLabel;
class QTableView;

namespace bordereau {

class MainWindow;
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
TextEntry* header_field(const MainWindow& app, const char* name);
/// The five header fields, in the panel's order.
QList<TextEntry*> header_fields(const MainWindow& app);
/// The five fields of the tender's heading ("titre_document_var" to "lieu_var"), in the
/// panel's order.
QList<TextEntry*> tender_fields(const MainWindow& app);
/// The price table, "price_table".
QTableView* price_table(const MainWindow& app);
/// The totals labels "lbl_ht", "lbl_tva" and "lbl_ttc", in that order.
QList<QLabel*> total_labels(const MainWindow& app);
/// The texts of the three totals labels, in the same order.
QStringList total_texts(const MainWindow& app);
/// The designation column of the price table, row by row, as shown.
QStringList designations(const MainWindow& app);
/// Runs the posted deletions of closed dialogs, so that none lingers into the next check.
void flush_deletions();
/// The rows as the price table's model holds them.
const RowList& table_rows(const MainWindow& app);

/// Appends `row` as the user's own step, selected and in view.
void add_row(MainWindow& app, const JsonValue& row);
/// Puts `project` (header fields, options and rows) in the window as one undoable step.
void show_project(MainWindow& app, Project project);

/// Puts `rows` in the window, header fields kept, as the state the user starts from: shown,
/// with no undo step to go back past them.
void start_with_rows(MainWindow& app, RowList rows);

} // namespace test
} // namespace bordereau
