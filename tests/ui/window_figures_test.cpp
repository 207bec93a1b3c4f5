#include "fake_dialogs.h"
#include "model/price_row.h"
#include "ui/main_window.h"
#include "ui/price_table_view.h"
#include "ui/project_document.h"
#include "ui/row_editing.h"
#include "window_parts.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QSettings>
#include <QTableView>
#include <QTest>

#include <memory>

using bordereau::MainWindow;
using bordereau::make_row;
using bordereau::RowList;
using bordereau::test::FakeDialogs;
using bordereau::test::price_table;
using bordereau::test::start_with_rows;
using bordereau::test::total_texts;

namespace {

QStringList row_cells(const MainWindow& app, int row) {
    const QAbstractItemModel* model = price_table(app)->model();
    QStringList cells;
    for (int column = 3; column < model->columnCount(); ++column) {
        cells << model->index(row, column).data().toString();
    }
    return cells;
}

} // namespace

// French figures are the user's choice of how the window writes numbers, kept between runs;
// the project and its documents are the same either way.
class WindowFiguresTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QSettings().clear(); }
    void french_figures_in_the_table_the_totals_and_the_copy();
    void totals_are_the_printed_ones_data();
    void totals_are_the_printed_ones();
};

void WindowFiguresTest::french_figures_in_the_table_the_totals_and_the_copy() {
    FakeDialogs dialogs;
    auto app = std::make_unique<MainWindow>(dialogs);
    RowList rows;
    rows.push_back(make_row("Béton", "m³", 2.005, 1234.5));
    start_with_rows(*app, std::move(rows));
    const bordereau::Project before = app->document().project();
    QCOMPARE(row_cells(*app, 0), (QStringList{"2.00", "1,234.50", "2,475.17"}));
    QVERIFY(!app->actions.french_figures->isChecked());

    app->actions.french_figures->trigger();
    const QString nbsp(QChar(0x00A0));
    QCOMPARE(row_cells(*app, 0),
             (QStringList{"2,005", "1" + nbsp + "234,50", "2" + nbsp + "475,17"}));
    QCOMPARE(total_texts(*app).constFirst(), "Total HT :  2" + nbsp + "475,17 MAD");
    QVERIFY(app->document().project().rows == before.rows);
    QVERIFY(!app->document().is_modified());

    // A spreadsheet set to French reads the copied numbers as numbers: a comma, no grouping.
    app->table().select_positions({0});
    app->row_editing().copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Béton\tm³\t2,005\t1234,5\n"));

    // The next window starts with the same choice.
    app.reset();
    MainWindow next(dialogs);
    QVERIFY(next.actions.french_figures->isChecked());
    next.actions.french_figures->trigger();
    QVERIFY(!MainWindow(dialogs).actions.french_figures->isChecked());
}

void WindowFiguresTest::totals_are_the_printed_ones_data() {
    QTest::addColumn<bool>("centimes");
    QTest::addColumn<bool>("french");
    QTest::addColumn<QStringList>("totals");

    // 1 × 1.005 + 1 × 16 094.72 at 20 %: the documents and `verifier` print the half centimes
    // of 16 095.725 and 3 219.145 rounded up; to the centime, the row counts 1.01 and the
    // printed HT and TVA add up to the TTC.
    const QString nbsp(QChar(0x00A0));
    QTest::newRow("to the centime")
        << true << false
        << QStringList{"Total HT :  16,095.73 MAD", "TVA       :  3,219.15 MAD",
                       "Total TTC :  19,314.88 MAD"};
    QTest::newRow("to the centime, French figures")
        << true << true
        << QStringList{"Total HT :  16" + nbsp + "095,73 MAD",
                       "TVA       :  3" + nbsp + "219,15 MAD",
                       "Total TTC :  19" + nbsp + "314,88 MAD"};
    QTest::newRow("unrounded amounts")
        << false << false
        << QStringList{"Total HT :  16,095.73 MAD", "TVA       :  3,219.15 MAD",
                       "Total TTC :  19,314.87 MAD"};
}

void WindowFiguresTest::totals_are_the_printed_ones() {
    QFETCH(bool, centimes);
    QFETCH(bool, french);
    QFETCH(QStringList, totals);

    FakeDialogs dialogs;
    MainWindow app(dialogs);
    bordereau::Project project = app.document().project();
    project.options.arrondi_centime = centimes;
    project.rows.push_back(make_row("Petite fourniture", "U", 1.0, 1.005));
    project.rows.push_back(make_row("Gros œuvre", "U", 1.0, 16094.72));
    bordereau::test::show_project(app, std::move(project));
    if (french) {
        app.actions.french_figures->trigger();
    }
    QCOMPARE(total_texts(app), totals);
}

QTEST_MAIN(WindowFiguresTest)
#include "window_figures_test.moc"
