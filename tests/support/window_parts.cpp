#include "window_parts.h"

#include "model/project.h"
#include "ui/bordereau_app.h"
#include "ui/price_table_model.h"
#include "ui/project_document.h"
#include "ui/text_entry.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QLabel>
#include <QTableView>
#include <QUndoStack>

#include <utility>

namespace bordereau::test {

void missing_part(const QObject& window, const char* type, const char* name) {
    qFatal("%s has no %s named \"%s\"", window.metaObject()->className(), type, name);
}

TextEntry* header_field(const BordereauApp& app, const char* name) {
    return window_part<TextEntry>(app, name);
}

QList<TextEntry*> header_fields(const BordereauApp& app) {
    QList<TextEntry*> fields;
    for (const char* name :
         {"project_name", "client_name", "date_var", "currency_var", "tva_var"}) {
        fields << header_field(app, name);
    }
    return fields;
}

QList<TextEntry*> tender_fields(const BordereauApp& app) {
    QList<TextEntry*> fields;
    for (const char* name :
         {"titre_document_var", "objet_var", "reference_var", "soumissionnaire_var", "lieu_var"}) {
        fields << header_field(app, name);
    }
    return fields;
}

QTableView* price_table(const BordereauApp& app) {
    return window_part<QTableView>(app, "tree");
}

QList<QLabel*> total_labels(const BordereauApp& app) {
    QList<QLabel*> labels;
    for (const char* name : {"lbl_ht", "lbl_tva", "lbl_ttc"}) {
        labels << window_part<QLabel>(app, name);
    }
    return labels;
}

QStringList total_texts(const BordereauApp& app) {
    QStringList texts;
    for (const QLabel* label : total_labels(app)) {
        texts << label->text();
    }
    return texts;
}

QStringList designations(const BordereauApp& app) {
    const QAbstractItemModel* model = price_table(app)->model();
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row) {
        shown << model->index(row, 1).data().toString();
    }
    return shown;
}

void flush_deletions() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

const RowList& table_rows(const BordereauApp& app) {
    const auto* model = qobject_cast<const PriceTableModel*>(price_table(app)->model());
    if (model == nullptr) {
        missing_part(app, "PriceTableModel", "tree's model");
    }
    return model->document().rows();
}

void start_with_rows(BordereauApp& app, RowList rows) {
    Project project = app.current_project();
    project.rows = std::move(rows);
    app.show_project(std::move(project));
    // The rows are where the test begins, not a step the user took.
    app.undo_stack()->clear();
}

} // namespace bordereau::test
