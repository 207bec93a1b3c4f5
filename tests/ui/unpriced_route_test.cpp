#include "fake_dialogs.h"
#include "model/price_row.h"
#include "ui/main_window.h"
#include "ui/price_table_model.h"
#include "ui/text_entry.h"
#include "window_parts.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include <memory>

using bordereau::MainWindow;
using bordereau::make_row;
using bordereau::make_section;
using bordereau::RowKind;
using bordereau::RowList;
using bordereau::test::FakeDialogs;
using bordereau::test::price_table;
using bordereau::test::start_with_rows;
using Column = bordereau::PriceTableModel::Column;

namespace {

constexpr int kPrixUnit = static_cast<int>(Column::PrixUnit);
constexpr int kDesignation = static_cast<int>(Column::Designation);
const QString kAllPriced = QStringLiteral("Toutes les lignes ont un prix.");

void type(const QString& text) {
    for (const QChar c : text) {
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
}

void press(Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key);
}

// The Édition menu's actions, as the menu bar holds them.
QList<QAction*> edit_menu(const MainWindow& app) {
    for (QAction* entry : app.menuBar()->actions()) {
        if (entry->text() == QStringLiteral("&Édition")) {
            return entry->menu()->actions();
        }
    }
    return {};
}

} // namespace

class UnpricedRouteTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void return_after_a_price_data();
    void return_after_a_price();
    void f8_from_anywhere_wraps_round();
    void the_choice_is_kept_for_the_next_run();

private:
    void show_at(int row, int column);
    int current_row() const { return price_table(*app_)->currentIndex().row(); }

    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<MainWindow> app_;
};

void UnpricedRouteTest::init() {
    QSettings().remove(QStringLiteral("saisie"));
    dialogs_ = std::make_unique<FakeDialogs>();
    app_ = std::make_unique<MainWindow>(*dialogs_);
    // Priced and unpriced rows mixed, a chapter among them.
    RowList rows;
    rows.push_back(make_row("Fouilles", "m³", 1.0, 10.0));
    rows.push_back(make_section("Béton", RowKind::Chapter));
    rows.push_back(make_row("Semelles", "m³", 1.0, 0.0));
    rows.push_back(make_row("Longrines", "m³", 1.0, 5.0));
    rows.push_back(make_row("Poteaux", "m³", 1.0, 0.0));
    rows.push_back(make_row("Dalle", "m²", 1.0, 0.0));
    start_with_rows(*app_, std::move(rows));
}

void UnpricedRouteTest::cleanup() {
    app_.reset();
    bordereau::test::flush_deletions();
    dialogs_.reset();
}

void UnpricedRouteTest::show_at(int row, int column) {
    app_->show();
    QVERIFY(QTest::qWaitForWindowActive(app_.get()));
    QTableView* table = price_table(*app_);
    table->setFocus();
    table->setCurrentIndex(table->model()->index(row, column));
    QCOMPARE(QApplication::focusWidget(), table);
}

void UnpricedRouteTest::return_after_a_price_data() {
    QTest::addColumn<bool>("to_unpriced");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<bool>("all_priced_said");
    // Over the priced row 3; after the last, nothing is left to price.
    QTest::newRow("next unpriced row") << true << QList<int>{4, 5, 5} << true;
    QTest::newRow("next row") << false << QList<int>{3, 4, 5} << false;
}

// A price typed, Return goes to the next row to price (or to the next price row when the
// choice in the Édition menu is unticked); typing goes on from there.
void UnpricedRouteTest::return_after_a_price() {
    QFETCH(bool, to_unpriced);
    QFETCH(QList<int>, rows);
    QFETCH(bool, all_priced_said);
    QAction* choice = app_->actions.return_to_unpriced;
    QVERIFY(choice->isChecked());
    if (!to_unpriced) {
        choice->trigger();
    }
    show_at(2, kPrixUnit);
    for (const int expected : rows) {
        type(QStringLiteral("7"));
        press(Qt::Key_Return);
        QCOMPARE(current_row(), expected);
        QCOMPARE(price_table(*app_)->currentIndex().column(), kPrixUnit);
    }
    QCOMPARE(app_->status_line()->currentMessage() == kAllPriced, all_priced_said);
}

// F8, in the Édition menu, goes to the next unpriced row's price from the table or a header
// field, wraps round, and says when no row is left to price.
void UnpricedRouteTest::f8_from_anywhere_wraps_round() {
    QAction* next = app_->actions.next_unpriced;
    QVERIFY(edit_menu(*app_).contains(next));
    QCOMPARE(next->shortcut(), QKeySequence(Qt::Key_F8));
    show_at(0, kDesignation);
    for (const int expected : {2, 4, 5, 2}) {
        press(Qt::Key_F8);
        QCOMPARE(current_row(), expected);
        QCOMPARE(price_table(*app_)->currentIndex().column(), kPrixUnit);
    }
    bordereau::TextEntry* field = bordereau::test::header_field(*app_, "client_name");
    field->setFocus();
    QVERIFY(field->hasFocus());
    press(Qt::Key_F8);
    QCOMPARE(current_row(), 4);
    QCOMPARE(QApplication::focusWidget(), price_table(*app_));
    // Priced by keys from there, the rows run out.
    type(QStringLiteral("3"));
    press(Qt::Key_Return);
    QCOMPARE(current_row(), 5);
    type(QStringLiteral("3"));
    press(Qt::Key_Return);
    QCOMPARE(current_row(), 2);
    type(QStringLiteral("3"));
    press(Qt::Key_Return);
    QCOMPARE(app_->status_line()->currentMessage(), kAllPriced);
    app_->status_line()->clearMessage();
    press(Qt::Key_F8);
    QCOMPARE(app_->status_line()->currentMessage(), kAllPriced);
    QCOMPARE(current_row(), 3);
}

void UnpricedRouteTest::the_choice_is_kept_for_the_next_run() {
    app_->actions.return_to_unpriced->trigger();
    QVERIFY(!app_->actions.return_to_unpriced->isChecked());
    MainWindow next_run(*dialogs_);
    QVERIFY(!next_run.actions.return_to_unpriced->isChecked());
    next_run.actions.return_to_unpriced->trigger();
    MainWindow third_run(*dialogs_);
    QVERIFY(third_run.actions.return_to_unpriced->isChecked());
}

QTEST_MAIN(UnpricedRouteTest)
#include "unpriced_route_test.moc"
