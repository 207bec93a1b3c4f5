/*
 * Takes a snapshot of a window that can be compared with a later one, for example around an undo.
 * It holds both the stored rows and the displayed cells, so a table that no longer matches its
 * data shows up.
 */
#include "window_state.h"

#include "window_parts.h"

#include "ui/main_window.h"
#include "ui/text_entry.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <QTest>

namespace bordereau::test {

WindowState state_of(const MainWindow& app) {
    WindowState state;
    for (const TextEntry* field : header_fields(app)) {
        state.fields << field->text();
    }
    // Copied, so later edits leave the snapshot alone.
    state.rows = table_rows(app);
    const QAbstractItemModel* model = price_table(app)->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column) {
            cells << model->index(row, column).data().toString();
        }
        state.table << cells;
    }
    state.labels = total_texts(app);
    return state;
}

// The Qt macros return from this function only: after a failure the caller goes on unless it
// checks QTest::currentTestFailed().
void compare_states(const WindowState& actual, const WindowState& expected) {
    QCOMPARE(actual.fields, expected.fields);
    QVERIFY(actual.rows == expected.rows);
    QCOMPARE(actual.table, expected.table);
    QCOMPARE(actual.labels, expected.labels);
}

} // namespace bordereau::test
