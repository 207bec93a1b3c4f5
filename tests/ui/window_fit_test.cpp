#include "fake_dialogs.h"
#include "model/price_row.h"
#include "ui/main_window.h"
#include "ui/price_table_model.h"
#include "ui/window_memory.h"
#include "window_parts.h"
#include "json/json_reader.h"

#include <QFontMetrics>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include <memory>

using bordereau::MainWindow;
using bordereau::RowList;
using bordereau::test::FakeDialogs;
using bordereau::test::price_table;
using bordereau::test::start_with_rows;
using Column = bordereau::PriceTableModel::Column;

namespace {

// Price numbers of several widths, the widest in a lot's section row.
constexpr const char* kNumbered = R"([
    {"numero": "1", "designation": "Terrassements", "section": 1},
    {"numero": "1.1.01", "designation": "Fouilles", "unite": "m³", "quantite": 12.0,
     "prix_unit": 0.0},
    {"numero": "12.10.101", "designation": "Béton", "unite": "m³", "quantite": 3.0,
     "prix_unit": 0.0}])";

} // namespace

// Run once on each screen the offscreen platform is given: 1366 × 768 and 1280 × 720.
class WindowFitTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void first_start_fits_the_screen();
    void number_column_fits_the_widest_number();
    void designation_takes_the_extra_width();

private:
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<MainWindow> app_;
};

void WindowFitTest::init() {
    // Every run is a first start.
    QSettings().clear();
    dialogs_ = std::make_unique<FakeDialogs>();
    app_ = std::make_unique<MainWindow>(*dialogs_);
    start_with_rows(*app_, RowList(bordereau::parse_json(kNumbered).as_array()));
    app_->show();
    QVERIFY(QTest::qWaitForWindowExposed(app_.get()));
}

void WindowFitTest::cleanup() {
    app_.reset();
    bordereau::test::flush_deletions();
    dialogs_.reset();
}

// The window lies within the screen, with room around it for the title bar and borders that
// a window manager adds, its status line whole at its foot.
void WindowFitTest::first_start_fits_the_screen() {
    const QRect available = app_->screen()->availableGeometry();
    QVERIFY2(available.width() < 1400, "run on a laptop's screen");
    const QRect frame = app_->frameGeometry();
    const QSize framed = app_->size().grownBy(bordereau::kFrameAllowance);
    QVERIFY2(available.contains(frame) && framed.width() <= available.width() &&
                 framed.height() <= available.height(),
             qPrintable(QStringLiteral("%1,%2 %3×%4")
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(framed.width())
                            .arg(framed.height())));
    const QStatusBar* status = app_->status_line();
    QVERIFY(status->isVisible());
    const QRect line(status->mapToGlobal(QPoint(0, 0)), status->size());
    QVERIFY(status->height() > 0);
    QVERIFY(app_->geometry().contains(line));
    QVERIFY(available.contains(line));
}

void WindowFitTest::number_column_fits_the_widest_number() {
    const QTableView* table = price_table(*app_);
    const QFontMetrics metrics(table->font());
    const int number = static_cast<int>(Column::Num);
    for (const char* shown : {"1.1.01", "12.10.101"}) {
        QVERIFY(metrics.horizontalAdvance(QString::fromLatin1(shown)) + 8 <=
                table->columnWidth(number));
    }
}

// A wider window widens the designation alone.
void WindowFitTest::designation_takes_the_extra_width() {
    const QTableView* table = price_table(*app_);
    QList<int> before;
    for (int column = 0; column < bordereau::PriceTableModel::kColumnCount; ++column) {
        before << table->columnWidth(column);
    }
    app_->resize(app_->width() + 150, app_->height());
    QTest::qWait(50);
    const int designation = static_cast<int>(Column::Designation);
    for (int column = 0; column < bordereau::PriceTableModel::kColumnCount; ++column) {
        if (column == designation) {
            QCOMPARE(table->columnWidth(column), before.at(column) + 150);
        } else {
            QCOMPARE(table->columnWidth(column), before.at(column));
        }
    }
}

QTEST_MAIN(WindowFitTest)
#include "window_fit_test.moc"
