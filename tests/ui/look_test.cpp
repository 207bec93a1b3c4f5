#include "fake_dialogs.h"
#include "model/price_row.h"
#include "ui/edit_dialog.h"
#include "ui/main_window.h"
#include "ui/row_editing.h"
#include "ui/theme.h"
#include "window_parts.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <memory>

using bordereau::MainWindow;
using bordereau::make_row;
using bordereau::test::FakeDialogs;
using bordereau::test::price_table;

namespace {

// Whether any pixel of `area` (in window coordinates) has exactly `colour`.
bool area_holds(const QImage& shot, const QRect& area, const QColor& colour) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (shot.pixelColor(x, y).rgb() == colour.rgb()) {
                return true;
            }
        }
    }
    return false;
}

// How many pixels of `area` stray from the line between two colours, that is, are
// neither of them nor a blend of them: the marks of a colour emoji on a plain button.
int foreign_pixels(const QImage& shot, const QRect& area, const QColor& a, const QColor& b) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            double best = 1e9;
            for (int step = 0; step <= 32; ++step) {
                const double t = step / 32.0;
                const double dr = c.red() - (a.red() + t * (b.red() - a.red()));
                const double dg = c.green() - (a.green() + t * (b.green() - a.green()));
                const double db = c.blue() - (a.blue() + t * (b.blue() - a.blue()));
                best = std::min(best, dr * dr + dg * dg + db * db);
            }
            if (best > 40.0 * 40.0) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace

class LookTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opens_at_its_start_up_size();
    void colours_data();
    void colours();
    void active_button_colours_data();
    void active_button_colours();
    void texts_show_their_colours();
    void emoji_are_drawn_in_colour_data();
    void emoji_are_drawn_in_colour();
    void table_geometry();
    void edit_dialog_colours();
    void fixed_parts_keep_their_size_when_the_window_grows();

private:
    QImage shot() const;
    QWidget* part(const char* name) const;
    QRect in_window(const QWidget* widget) const;

    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<MainWindow> app_;
};

void LookTest::initTestCase() {
    bordereau::apply_theme(*qobject_cast<QApplication*>(QCoreApplication::instance()));
}

void LookTest::init() {
    dialogs_ = std::make_unique<FakeDialogs>();
    app_ = std::make_unique<MainWindow>(*dialogs_);
    for (int i = 1; i <= 4; ++i) {
        bordereau::test::add_row(
            *app_, make_row(QStringLiteral("Ligne %1").arg(i).toStdString(), "m²", i, 1250.5));
    }
    price_table(*app_)->selectRow(2);
    app_->show();
    QVERIFY(QTest::qWaitForWindowExposed(app_.get()));
}

void LookTest::cleanup() {
    app_.reset();
    dialogs_.reset();
}

QImage LookTest::shot() const {
    QImage image = app_->grab().toImage();
    image.setDevicePixelRatio(1.0);
    return image;
}

QWidget* LookTest::part(const char* name) const {
    return bordereau::test::window_part<QWidget>(*app_, name);
}

QRect LookTest::in_window(const QWidget* widget) const {
    return QRect(widget->mapTo(app_.get(), QPoint(0, 0)), widget->size());
}

void LookTest::opens_at_its_start_up_size() {
    const QSize available = app_->screen()->availableGeometry().size();
    const QSize minimum = MainWindow::minimum_size_within(available);
    QCOMPARE(app_->size(), QSize(1100, 720).expandedTo(minimum).boundedTo(available));
    if (available.width() >= 1100 && available.height() >= 900) {
        QCOMPARE(app_->size(), QSize(1100, 900));
    }
}

void LookTest::colours_data() {
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QPoint>("from_right_bottom");
    QTest::addColumn<QString>("colour");

    // Points are counted back from the widget's right and bottom edges when negative.
    QTest::newRow("header bar") << "header_bar" << QPoint(-5, 30) << "#7c6af7";
    QTest::newRow("side panel") << "project_panel" << QPoint(130, -5) << "#2a2a3e";
    QTest::newRow("body") << "body" << QPoint(8, -6) << "#1e1e2e";
    QTest::newRow("entry") << "project_name" << QPoint(-6, 3) << "#12121e";
    QTest::newRow("tva entry") << "tva_var" << QPoint(-6, -3) << "#12121e";
    QTest::newRow("add button") << "add_button" << QPoint(3, 3) << "#7c6af7";
    QTest::newRow("delete button") << "delete_button" << QPoint(3, 3) << "#e05c5c";
    QTest::newRow("load button") << "load_button" << QPoint(3, -3) << "#2a2a3e";
    QTest::newRow("save button") << "save_button" << QPoint(-3, 3) << "#2a2a3e";
    QTest::newRow("excel button") << "excel_button" << QPoint(-3, -3) << "#5ce08a";
}

void LookTest::colours() {
    QFETCH(QString, widget);
    QFETCH(QPoint, from_right_bottom);
    QFETCH(QString, colour);

    const QRect area = in_window(part(widget.toLatin1().constData()));
    const QPoint point(from_right_bottom.x() >= 0 ? area.left() + from_right_bottom.x()
                                                  : area.right() + 1 + from_right_bottom.x(),
                       from_right_bottom.y() >= 0 ? area.top() + from_right_bottom.y()
                                                  : area.bottom() + 1 + from_right_bottom.y());
    QCOMPARE(shot().pixelColor(point).name(), colour);
}

void LookTest::active_button_colours_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("colour");
    QTest::newRow("add") << "add_button"
                         << "#5a4fcf";
    QTest::newRow("delete") << "delete_button"
                            << "#c04040";
    QTest::newRow("load") << "load_button"
                          << "#12121e";
    QTest::newRow("save") << "save_button"
                          << "#12121e";
    QTest::newRow("excel") << "excel_button"
                           << "#3ab060";
}

void LookTest::active_button_colours() {
    QFETCH(QString, button);
    QFETCH(QString, colour);

    auto* widget = qobject_cast<QPushButton*>(part(button.toLatin1().constData()));
    QVERIFY(widget != nullptr);
    QCOMPARE(widget->cursor().shape(), Qt::PointingHandCursor);
    widget->setDown(true);
    const QRect area = in_window(widget);
    QCOMPARE(shot().pixelColor(area.topLeft() + QPoint(3, 3)).name(), colour);
    widget->setDown(false);
}

void LookTest::texts_show_their_colours() {
    const QImage image = shot();
    QVERIFY(area_holds(image, in_window(part("header_bar")), QColor(0xff, 0xff, 0xff)));
    QVERIFY(area_holds(image, in_window(part("lbl_ttc")), QColor(0x5c, 0xe0, 0x8a)));
    QVERIFY(area_holds(image, in_window(part("lbl_ht")), QColor(0xe0, 0xe0, 0xf0)));
    QVERIFY(area_holds(image, in_window(part("lbl_tva")), QColor(0x90, 0x90, 0xb0)));
    QVERIFY(area_holds(image, in_window(part("project_name")), QColor(0xe0, 0xe0, 0xf0)));

    const QHeaderView* headings = price_table(*app_)->horizontalHeader();
    const QRect heading_area = in_window(headings);
    QCOMPARE(image.pixelColor(heading_area.topLeft() + QPoint(2, 2)).name(),
             QStringLiteral("#7c6af7"));
    QVERIFY(area_holds(image, heading_area, QColor(0xff, 0xff, 0xff)));
}

void LookTest::emoji_are_drawn_in_colour_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    QTest::newRow("add") << "add_button" << QColor(0x7c, 0x6a, 0xf7) << QColor(0xff, 0xff, 0xff);
    QTest::newRow("load") << "load_button" << QColor(0x2a, 0x2a, 0x3e) << QColor(0xe0, 0xe0, 0xf0);
    QTest::newRow("excel") << "excel_button" << QColor(0x5c, 0xe0, 0x8a)
                           << QColor(0x0a, 0x20, 0x10);
}

void LookTest::emoji_are_drawn_in_colour() {
    QFETCH(QString, button);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    const QRect area = in_window(part(button.toLatin1().constData()));
    QVERIFY(foreign_pixels(shot(), area, background, text) > 20);
}

void LookTest::table_geometry() {
    QTableView* tree = price_table(*app_);
    const QImage image = shot();
    const QRect viewport = in_window(tree->viewport());
    const QList<QString> stripes{"#1e1e2e", "#252535", "#5a4fcf", "#252535"};
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(tree->rowHeight(row), 28);
        const QRect cell = tree->visualRect(tree->model()->index(row, 1));
        const QPoint point = viewport.topLeft() + QPoint(cell.right() - 3, cell.top() + 3);
        QCOMPARE(image.pixelColor(point).name(), stripes.at(row));
    }
    const QRect selected =
        tree->visualRect(tree->model()->index(2, 1)).translated(viewport.topLeft());
    QVERIFY(area_holds(image, selected, QColor(0xff, 0xff, 0xff)));
    const QRect empty = tree->visualRect(tree->model()->index(3, 1)).translated(viewport.topLeft());
    QCOMPARE(image.pixelColor(empty.left() + 5, empty.bottom() + 20).name(),
             QStringLiteral("#1e1e2e"));

    const QList<int> widths{40, 320, 70, 90, 110, 110};
    constexpr int kDesignation = 1;
    for (int column = 0; column < widths.size(); ++column) {
        if (column != kDesignation) {
            QCOMPARE(tree->columnWidth(column), widths.at(column));
        }
    }
    // The designation fills what the others leave of the list's width.
    QVERIFY(tree->columnWidth(kDesignation) >= widths.at(kDesignation));
    QCOMPARE(tree->horizontalHeader()->length(), tree->viewport()->width());
    QCOMPARE(image.pixelColor(viewport.right() - 2, viewport.top() + 28 + 3).name(),
             QStringLiteral("#252535"));
    QCOMPARE(tree->horizontalHeader()->minimumSectionSize(), 40);
    QCOMPARE(tree->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(tree->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(tree->verticalScrollBar()->isVisible());
    QVERIFY(tree->horizontalScrollBar()->isVisible());
}

void LookTest::edit_dialog_colours() {
    bordereau::EditDialog* dialog = app_->row_editing().open_editor(0);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QImage image = dialog->grab().toImage();
    QCOMPARE(image.pixelColor(2, 2).name(), QStringLiteral("#2a2a3e"));
    QLineEdit* entry = dialog->field(bordereau::kUnite);
    const QPoint inside = entry->mapTo(dialog, QPoint(entry->width() - 5, 3));
    QCOMPARE(image.pixelColor(inside).name(), QStringLiteral("#12121e"));
    QVERIFY(area_holds(image, QRect(entry->mapTo(dialog, QPoint(0, 0)), entry->size()),
                       QColor(0xe0, 0xe0, 0xf0)));
    QPushButton* save = dialog->save_button();
    QCOMPARE(save->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    dialog->close();
}

void LookTest::fixed_parts_keep_their_size_when_the_window_grows() {
    QWidget* header = part("header_bar");
    QWidget* panel = part("project_panel");
    QWidget* area = part("table_area");
    QCOMPARE(header->height(), 60);
    QCOMPARE(panel->width(), 260);
    const QSize area_before = area->size();
    const int panel_height_before = panel->height();

    app_->resize(app_->size() + QSize(400, 250));
    app_->layout()->activate();
    QCoreApplication::processEvents();

    QCOMPARE(header->height(), 60);
    QCOMPARE(header->width(), app_->width());
    QCOMPARE(panel->width(), 260);
    QCOMPARE(panel->height(), panel_height_before + 250);
    QCOMPARE(area->size(), area_before + QSize(400, 250));
    const QRect grown = in_window(panel);
    QCOMPARE(shot().pixelColor(grown.center().x(), grown.bottom() - 4).name(),
             QStringLiteral("#2a2a3e"));
}

QTEST_MAIN(LookTest)
#include "look_test.moc"
