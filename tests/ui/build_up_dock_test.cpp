#include "fake_dialogs.h"
#include "window_parts.h"

#include "buildup/resource_line.h"
#include "model/price_row.h"
#include "model/totals.h"
#include "ui/build_up_dock.h"
#include "ui/build_up_lines_model.h"
#include "ui/main_window.h"
#include "ui/price_table_model.h"
#include "ui/project_document.h"

#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QUndoStack>

using bordereau::BuildUpDock;
using bordereau::BuildUpLinesModel;
using bordereau::MainWindow;
using bordereau::test::FakeDialogs;

namespace {

// A locked project (the buyer's rows) of a price row without build-up, a lot and a second
// price row; K from its parts: 1.08 / (1 − 0.12 − 0.08) = 1.35.
void show_locked_project(MainWindow& app) {
    bordereau::Project project = app.document().project();
    project.coefficient_vente = bordereau::SellingCoefficient{std::nullopt, 0.08, 0.12, 0.08};
    project.rows.push_back(bordereau::make_row("Béton de propreté", "m³", 10, 0));
    project.rows.push_back(bordereau::make_section("Lot 2", bordereau::RowKind::Lot));
    project.rows.push_back(bordereau::make_row("Remblai", "m³", 5, 20));
    project.imposed = true;
    bordereau::test::show_project(app, std::move(project));
    app.build_up_dock()->show();
    bordereau::test::price_table(app)->setCurrentIndex(
        bordereau::test::price_table(app)->model()->index(0, 1));
}

double stored_price(const MainWindow& app, std::size_t row) {
    return bordereau::row_unit_price(app.document().rows()[row]);
}

void press(QWidget* widget, QKeySequence::StandardKey key) {
    const QKeySequence sequence(key);
    QTest::keyClick(widget, sequence[0].key(), sequence[0].keyboardModifiers());
}

} // namespace

// The build-up of the selected price row, edited in the dock: each change one step of the
// history that sets the build-up and the price it gives, allowed on the buyer's locked rows.
class BuildUpDockTest : public QObject {
    Q_OBJECT

private slots:
    void lines_typed_in_cells_price_the_row_in_one_step();
    void lines_pasted_from_a_spreadsheet_and_removed_by_keys();
    void a_refused_paste_changes_nothing();
    void the_project_k_reprices_the_build_ups_in_one_step();
    void the_dock_follows_the_selection();
    void the_dock_follows_its_row_when_rows_go_above_it();
};

void BuildUpDockTest::lines_typed_in_cells_price_the_row_in_one_step() {
    FakeDialogs dialogs;
    MainWindow app(dialogs);
    show_locked_project(app);
    BuildUpDock& dock = app.build_up_panel();
    QCOMPARE(dock.row(), std::optional<std::size_t>(0));
    const int steps = app.document().undo_stack().count();

    dock.table()->setFocus();
    QTest::keyClick(dock.table(), Qt::Key_Insert);
    QCOMPARE(dock.lines_model().rowCount(), 1);
    QCOMPARE(app.document().undo_stack().count(), steps + 1);

    BuildUpLinesModel& lines = dock.lines_model();
    using Column = BuildUpLinesModel::Column;
    QVERIFY(lines.setData(lines.index(0, static_cast<int>(Column::Quantite)), "0,8"));
    QVERIFY(lines.setData(lines.index(0, static_cast<int>(Column::Prix)), "45"));
    // 0.8 h × 45.00 = 36.00; × 1.3500 = 48.60.
    QCOMPARE(stored_price(app, 0), 48.6);
    QCOMPARE(app.document().undo_stack().count(), steps + 3);
    QVERIFY(dock.figures_label()->text().contains(QStringLiteral("Prix dérivé : 48.60")));
    const QModelIndex price =
        bordereau::test::price_table(app)->model()->index(0, 4 /* prix unitaire */);
    QVERIFY(price.data(Qt::FontRole).value<QFont>().italic());

    app.document().undo_stack().undo();
    QCOMPARE(stored_price(app, 0), 0.0); // the line without price gives 0
    QCOMPARE(dock.lines_model().data(lines.index(0, static_cast<int>(Column::Prix))).toString(),
             QString());
    QVERIFY(!lines.setData(lines.index(0, static_cast<int>(Column::Nature)), "XX"));
}

void BuildUpDockTest::lines_pasted_from_a_spreadsheet_and_removed_by_keys() {
    FakeDialogs dialogs;
    MainWindow app(dialogs);
    show_locked_project(app);
    BuildUpDock& dock = app.build_up_panel();
    const int steps = app.document().undo_stack().count();

    QApplication::clipboard()->setText(
        QStringLiteral("MAT\tCiment\tt\t0,35\t1 200\t3\r\nMO\tChef d'équipe\th\t0.8\t45\r\n"));
    dock.table()->setFocus();
    press(dock.table(), QKeySequence::Paste);
    QCOMPARE(dock.lines_model().rowCount(), 2);
    QCOMPARE(app.document().undo_stack().count(), steps + 1);
    // 0.35 × 1.03 × 1 200 = 432.60 and 36.00: DS 468.60, × 1.3500 = 632.61.
    QCOMPARE(stored_price(app, 0), 632.61);
    const QString figures = dock.figures_label()->text();
    QVERIFY2(figures.contains(QStringLiteral("Déboursé sec : 468.60")), qPrintable(figures));
    QVERIFY(figures.contains(QStringLiteral("Part main-d'œuvre : 7.7 %")));

    dock.table()->setCurrentIndex(dock.lines_model().index(0, 1));
    press(dock.table(), QKeySequence::Delete);
    QCOMPARE(dock.lines_model().rowCount(), 1);
    QCOMPARE(stored_price(app, 0), 48.6);
    QCOMPARE(app.document().undo_stack().count(), steps + 2);
}

void BuildUpDockTest::a_refused_paste_changes_nothing() {
    FakeDialogs dialogs;
    MainWindow app(dialogs);
    show_locked_project(app);
    BuildUpDock& dock = app.build_up_panel();
    const int steps = app.document().undo_stack().count();
    QString refusal;
    connect(&dock, &BuildUpDock::refused, this, [&refusal](const QString& why) { refusal = why; });
    dock.paste_lines(QStringLiteral("MO\tChef\th\t1\t45\nXX\tGrue\th\t1\t90"));
    QCOMPARE(refusal, QStringLiteral("Collage refusé, ligne 2 : La nature « XX » n'est pas MO, "
                                     "MAT, MATL, TR, ST ou DIV."));
    QCOMPARE(app.document().undo_stack().count(), steps);
    QCOMPARE(dock.lines_model().rowCount(), 0);
}

void BuildUpDockTest::the_project_k_reprices_the_build_ups_in_one_step() {
    FakeDialogs dialogs;
    MainWindow app(dialogs);
    show_locked_project(app);
    app.build_up_panel().paste_lines(QStringLiteral("MO\tChef\th\t0.5\t2.01"));
    // 0.5 × 2.01 = 1.005, a tie rounded up: 1.01; × 1.35 = 1.3635 → 1.36.
    QCOMPARE(stored_price(app, 0), 1.36);
    const int steps = app.document().undo_stack().count();
    app.set_selling_coefficient(bordereau::SellingCoefficient{1.5});
    QCOMPARE(stored_price(app, 0), 1.52); // 1.01 × 1.5 = 1.515 → 1.52
    QCOMPARE(stored_price(app, 2), 20.0); // no build-up: its price stays
    QCOMPARE(app.document().undo_stack().count(), steps + 1);
    app.document().undo_stack().undo();
    QCOMPARE(stored_price(app, 0), 1.36);
    QVERIFY(!app.document().project().coefficient_vente->k);
}

void BuildUpDockTest::the_dock_follows_the_selection() {
    FakeDialogs dialogs;
    MainWindow app(dialogs);
    show_locked_project(app);
    QTableView* table = bordereau::test::price_table(app);
    table->setCurrentIndex(table->model()->index(2, 1));
    QCOMPARE(app.build_up_panel().row(), std::optional<std::size_t>(2));
    table->setCurrentIndex(table->model()->index(1, 1));
    QCOMPARE(app.build_up_panel().row(), std::nullopt); // a lot has no build-up
    QVERIFY(!app.build_up_panel().table()->isEnabled());
}

// An undone insertion that selects nothing moves the current row up without changing the
// current index: the dock still shows that row.
void BuildUpDockTest::the_dock_follows_its_row_when_rows_go_above_it() {
    FakeDialogs dialogs;
    MainWindow app(dialogs);
    bordereau::Project project = app.document().project();
    project.rows.push_back(bordereau::make_row("Béton de propreté", "m³", 10, 0));
    project.rows.push_back(bordereau::make_section("Lot 2", bordereau::RowKind::Lot));
    project.rows.push_back(bordereau::make_row("Remblai", "m³", 5, 20));
    bordereau::test::show_project(app, std::move(project));
    QTableView* table = bordereau::test::price_table(app);
    bordereau::RowList added;
    added.push_back(bordereau::make_row("Fouilles", "m³", 3, 15));
    QVERIFY(app.document().insert_rows(QStringLiteral("Insérer"), 0, std::move(added), {}));
    table->setCurrentIndex(table->model()->index(3, 1));
    QCOMPARE(app.build_up_panel().row(), std::optional<std::size_t>(3));

    app.document().undo_stack().undo();
    QCOMPARE(table->currentIndex().row(), 2);
    QCOMPARE(app.build_up_panel().row(), std::optional<std::size_t>(2));
}

QTEST_MAIN(BuildUpDockTest)
#include "build_up_dock_test.moc"
