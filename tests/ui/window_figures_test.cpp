#include "fake_dialogs.h"
#include "model/price_row.h"
#include "ui/bordereau_app.h"
#include "window_parts.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QSettings>
#include <QTableView>
#include <QTest>

#include <memory>

using bordereau::BordereauApp;
using bordereau::make_row;
using bordereau::RowList;
using bordereau::test::FakeDialogs;
using bordereau::test::price_table;
using bordereau::test::start_with_rows;
using bordereau::test::total_texts;

namespace {

QStringList row_cells(const BordereauApp& app, int row) {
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
};

void WindowFiguresTest::french_figures_in_the_table_the_totals_and_the_copy() {
    FakeDialogs dialogs;
    auto app = std::make_unique<BordereauApp>(dialogs);
    RowList rows;
    rows.push_back(make_row("Béton", "m³", 2.005, 1234.5));
    start_with_rows(*app, std::move(rows));
    const bordereau::Project before = app->current_project();
    QCOMPARE(row_cells(*app, 0), (QStringList{"2.00", "1,234.50", "2,475.17"}));
    QVERIFY(!app->actions.french_figures->isChecked());

    app->actions.french_figures->trigger();
    const QString nbsp(QChar(0x00A0));
    QCOMPARE(row_cells(*app, 0),
             (QStringList{"2,005", "1" + nbsp + "234,50", "2" + nbsp + "475,17"}));
    QCOMPARE(total_texts(*app).constFirst(), "Total HT :  2" + nbsp + "475,17 MAD");
    QVERIFY(app->current_project().rows == before.rows);
    QVERIFY(!app->is_modified());

    // A spreadsheet set to French reads the copied numbers as numbers: a comma, no grouping.
    app->select_positions({0});
    app->_copy_selected();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Béton\tm³\t2,005\t1234,5\n"));

    // The next window starts with the same choice.
    app.reset();
    BordereauApp next(dialogs);
    QVERIFY(next.actions.french_figures->isChecked());
    next.actions.french_figures->trigger();
    QVERIFY(!BordereauApp(dialogs).actions.french_figures->isChecked());
}

QTEST_MAIN(WindowFiguresTest)
#include "window_figures_test.moc"
