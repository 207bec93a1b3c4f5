/*
 * Finds the main window's widgets by object name and drives its project for tests. Lookups go
 * through window_part(), so a renamed widget stops the program with a clear message and not a null
 * pointer crash. Reading goes through the price table and its model, while changes go through the
 * window's document, together with the table's selected positions.
 */
#include "window_parts.h"

#include "model/project.h"
#include "ui/main_window.h"
#include "ui/price_table_model.h"
#include "ui/price_table_view.h"
#include "ui/project_document.h"
#include "ui/text_entry.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QLabel>
#include <QTableView>
#include <QUndoStack>

#include <utility>

namespace bordereau::test {

// qFatal() ends the whole test program, not just the current test, which lets callers use the
// result without a null check.
void missing_part(const QObject& window, const char* type, const char* name) {
    qFatal("%s has no %s named \"%s\"", window.metaObject()->className(), type, name);
}

TextEntry* header_field(const MainWindow& app, const char* name) {
    return window_part<TextEntry>(app, name);
}

QList<TextEntry*> header_fields(const MainWindow& app) {
    QList<TextEntry*> fields;
    for (const char* name :
         {"project_name", "client_name", "date_var", "currency_var", "tva_var"}) {
        fields << header_field(app, name);
    }
    return fields;
}

QList<TextEntry*> tender_fields(const MainWindow& app) {
    QList<TextEntry*> fields;
    for (const char* name :
         {"titre_document_var", "objet_var", "reference_var", "soumissionnaire_var", "lieu_var"}) {
        fields << header_field(app, name);
    }
    return fields;
}

QTableView* price_table(const MainWindow& app) {
    return window_part<QTableView>(app, "price_table");
}

QList<QLabel*> total_labels(const MainWindow& app) {
    QList<QLabel*> labels;
    for (const char* name : {"lbl_ht", "lbl_tva", "lbl_ttc"}) {
        labels << window_part<QLabel>(app, name);
    }
    return labels;
}

QStringList total_texts(const MainWindow& app) {
    QStringList texts;
    for (const QLabel* label : total_labels(app)) {
        texts << label->text();
    }
    return texts;
}

QStringList designations(const MainWindow& app) {
    const QAbstractItemModel* model = price_table(app)->model();
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row) {
        // Column 1 holds the designation; data() without a role asks for the displayed text.
        shown << model->index(row, 1).data().toString();
    }
    return shown;
}

void flush_deletions() {
    // Objects given to deleteLater() wait for an event loop, which a test calling the code
    // directly may not reach. The null receiver covers the pending deletions of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

const RowList& table_rows(const MainWindow& app) {
    // The view must hold the PriceTableModel directly: a proxy model put between them would fail
    // this cast and stop the program.
    const auto* model = qobject_cast<const PriceTableModel*>(price_table(app)->model());
    if (model == nullptr) {
        missing_part(app, "PriceTableModel", "tree's model");
    }
    // A reference into the document's rows; copy it to keep them across a change.
    return model->document().rows();
}

void add_row(MainWindow& app, const JsonValue& row) {
    RowList block;
    block.push_back(row);
    ProjectDocument& document = app.document();
    // Inserting at rows().size() puts the row after the last one, or at 0 in an empty project.
    document.insert_rows(QStringLiteral("Ajouter une ligne"), document.rows().size(),
                         std::move(block), app.table().selected_positions());
}

void show_project(MainWindow& app, Project project) {
    app.document().replace(std::move(project), app.table().selected_positions());
}

void start_with_rows(MainWindow& app, RowList rows) {
    // Works on a copy, so the header fields and options go back unchanged with the new rows.
    Project project = app.document().project();
    project.rows = std::move(rows);
    bordereau::test::show_project(app, std::move(project));
    // The rows are where the test begins, not a step the user took.
    app.document().undo_stack().clear();
}

} // namespace bordereau::test
