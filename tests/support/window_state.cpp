#include "window_state.h"

#include "ui/bordereau_app.h"
#include "ui/text_entry.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QTableView>
#include <QTest>

namespace bordereau::test {

WindowState state_of(const BordereauApp& app) {
    WindowState state;
    state.fields = {app.project_name->text(), app.client_name->text(), app.date_var->text(),
                    app.currency_var->text(), app.tva_var->text()};
    state.rows = app.rows;
    const QAbstractItemModel* model = app.tree->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column) {
            cells << model->index(row, column).data().toString();
        }
        state.table << cells;
    }
    state.labels = {app.lbl_ht->text(), app.lbl_tva->text(), app.lbl_ttc->text()};
    return state;
}

void compare_states(const WindowState& actual, const WindowState& expected) {
    QCOMPARE(actual.fields, expected.fields);
    QVERIFY(actual.rows == expected.rows);
    QCOMPARE(actual.table, expected.table);
    QCOMPARE(actual.labels, expected.labels);
}

} // namespace bordereau::test
