#include "fake_dialogs.h"
#include "model/number.h"
#include "model/price_row.h"
#include "ui/edit_dialog.h"
#include "ui/main_window.h"
#include "ui/price_table_model.h"
#include "ui/price_table_view.h"
#include "ui/project_document.h"
#include "ui/theme.h"
#include "window_parts.h"
#include "json/json_reader.h"

#include <QApplication>
#include <QBrush>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QUndoStack>

#include <memory>
#include <string>

using bordereau::MainWindow;
using bordereau::make_row;
using bordereau::make_section;
using bordereau::RowKind;
using bordereau::RowList;
using bordereau::test::FakeDialogs;
using bordereau::test::price_table;
using bordereau::test::start_with_rows;
using bordereau::test::table_rows;
using bordereau::test::window_part;
using Column = bordereau::PriceTableModel::Column;

namespace {

constexpr int kQuantite = static_cast<int>(Column::Quantite);
constexpr int kPrixUnit = static_cast<int>(Column::PrixUnit);

// Types `text` as a person does: each key goes where the keyboard focus is at that moment.
void type(const QString& text) {
    for (const QChar c : text) {
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// The cell's editor when one is open and has the keys.
QLineEdit* open_editor() {
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return editor != nullptr && editor->objectName() == QStringLiteral("cell_editor") ? editor
                                                                                      : nullptr;
}

double number(const RowList& rows, std::size_t row, std::string_view member) {
    const bordereau::JsonValue value = rows[row];
    const bordereau::JsonValue* held = value.find(member);
    return held != nullptr ? bordereau::read_number(*held) : -1.0;
}

} // namespace

class CellTypingTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void prices_down_a_column_data();
    void prices_down_a_column();
    void refused_number_keeps_the_cell_open_data();
    void refused_number_keeps_the_cell_open();
    void escape_tab_and_f2();
    void keys_that_do_not_type_into_a_cell_data();
    void keys_that_do_not_type_into_a_cell();
    void row_keeps_its_other_members();
    void unpriced_rows_follow_the_edits();

private:
    // Shows the window with its rows, the keys in the table, the current cell at `row`,
    // `column`.
    void show_at(int row, int column);

    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<MainWindow> app_;
};

void CellTypingTest::init() {
    dialogs_ = std::make_unique<FakeDialogs>();
    app_ = std::make_unique<MainWindow>(*dialogs_);
    // Four price rows around a chapter, none priced yet.
    RowList rows;
    rows.push_back(make_row("Fouilles", "m³", 1.0, 0.0));
    rows.push_back(make_section("Béton", RowKind::Chapter));
    rows.push_back(make_row("Semelles", "m³", 1.0, 0.0));
    rows.push_back(make_row("Longrines", "m³", 1.0, 0.0));
    start_with_rows(*app_, std::move(rows));
}

void CellTypingTest::cleanup() {
    app_.reset();
    bordereau::test::flush_deletions();
    dialogs_.reset();
}

void CellTypingTest::show_at(int row, int column) {
    app_->show();
    QVERIFY(QTest::qWaitForWindowActive(app_.get()));
    QTableView* tree = price_table(*app_);
    tree->setFocus();
    tree->setCurrentIndex(tree->model()->index(row, column));
    QCOMPARE(QApplication::focusWidget(), tree);
}

void CellTypingTest::prices_down_a_column_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QList<double>>("numbers");

    QTest::newRow("French prices") << kPrixUnit << QStringList{"12,50", "1 234,5", "25 000"}
                                   << QList<double>{12.5, 1234.5, 25000.0};
    QTest::newRow("English prices")
        << kPrixUnit << QStringList{"12.50", "1,234.5", "-3"} << QList<double>{12.5, 1234.5, -3.0};
    QTest::newRow("quantities") << kQuantite << QStringList{",5", "2", "1.234,5"}
                                << QList<double>{0.5, 2.0, 1234.5};
}

// Return takes each number and goes down to the next price row, over the chapter row, ready
// for the next; Ctrl+Z then takes the numbers back one at a time.
void CellTypingTest::prices_down_a_column() {
    QFETCH(int, column);
    QFETCH(QStringList, typed);
    QFETCH(QList<double>, numbers);

    show_at(0, column);
    const std::string_view member =
        column == kQuantite ? bordereau::kQuantite : bordereau::kPrixUnit;
    const std::size_t price_rows[] = {0, 2, 3};
    const RowList before = table_rows(*app_);
    for (qsizetype k = 0; k < typed.size(); ++k) {
        type(typed.at(k));
        QVERIFY(open_editor() != nullptr);
        press(Qt::Key_Return);
        QVERIFY(open_editor() == nullptr);
        QCOMPARE(number(table_rows(*app_), price_rows[k], member), numbers.at(k));
        // The next price row, the same column; the last row stays where it is.
        const QModelIndex current = price_table(*app_)->currentIndex();
        QCOMPARE(current.row(), static_cast<int>(price_rows[std::min<qsizetype>(k + 1, 2)]));
        QCOMPARE(current.column(), column);
        QCOMPARE(app_->table().selected_positions(),
                 bordereau::Positions{std::size_t(current.row())});
    }
    QVERIFY(dialogs_->messages.isEmpty());
    QCOMPARE(app_->document().undo_stack().count(), 3);

    for (qsizetype k = typed.size(); k-- > 0;) {
        press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(number(table_rows(*app_), price_rows[k], member),
                 number(before, price_rows[k], member));
        if (k > 0) {
            QCOMPARE(number(table_rows(*app_), price_rows[k - 1], member), numbers.at(k - 1));
        }
    }
    QVERIFY(table_rows(*app_) == before);
}

void CellTypingTest::refused_number_keeps_the_cell_open_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("two decimal marks") << "12,5,0";
    QTest::newRow("short group") << "12 3";
    QTest::newRow("exponent") << "1e3";
    QTest::newRow("sign alone") << "-";
}

void CellTypingTest::refused_number_keeps_the_cell_open() {
    QFETCH(QString, typed);

    show_at(2, kPrixUnit);
    const RowList before = table_rows(*app_);
    type(typed);
    press(Qt::Key_Return);
    QCOMPARE(dialogs_->messages.size(), 1);
    const FakeDialogs::Message& message = dialogs_->messages.constFirst();
    QCOMPARE(message.kind, FakeDialogs::Kind::Error);
    QCOMPARE(message.title, QStringLiteral("Erreur"));
    QCOMPARE(message.text, QStringLiteral("« %1 » n'est pas un nombre : écrivez par exemple "
                                          "12,50 ou 12.50.")
                               .arg(typed));
    QLineEdit* editor = open_editor();
    QVERIFY(editor != nullptr);
    QCOMPARE(editor->text(), typed);
    QVERIFY(table_rows(*app_) == before);
    QVERIFY(!app_->document().undo_stack().canUndo());

    // Put right, the same editor takes it.
    editor->setText(QStringLiteral("8,25"));
    press(Qt::Key_Return);
    QCOMPARE(number(table_rows(*app_), 2, bordereau::kPrixUnit), 8.25);
    QCOMPARE(dialogs_->messages.size(), 1);
}

void CellTypingTest::escape_tab_and_f2() {
    show_at(0, kQuantite);
    const RowList before = table_rows(*app_);
    type(QStringLiteral("99"));
    press(Qt::Key_Escape);
    QVERIFY(open_editor() == nullptr);
    QVERIFY(table_rows(*app_) == before);
    QVERIFY(!app_->document().undo_stack().canUndo());
    QCOMPARE(price_table(*app_)->currentIndex(), price_table(*app_)->model()->index(0, kQuantite));

    // Tab takes the quantity and goes on to the unit price of the same row.
    type(QStringLiteral("3"));
    press(Qt::Key_Tab);
    QCOMPARE(price_table(*app_)->currentIndex(), price_table(*app_)->model()->index(0, kPrixUnit));
    // F2 opens the cell on its number, all of it selected, so typing replaces it.
    press(Qt::Key_F2);
    QLineEdit* editor = open_editor();
    QVERIFY(editor != nullptr);
    QCOMPARE(editor->text(), QStringLiteral("0.0"));
    QCOMPARE(editor->selectedText(), editor->text());
    type(QStringLiteral("4,5"));
    press(Qt::Key_Return);
    QCOMPARE(table_rows(*app_)[0], make_row("Fouilles", "m³", 3.0, 4.5));
    QCOMPARE(app_->document().undo_stack().count(), 2);
    // The same number again is no change and no step.
    price_table(*app_)->setCurrentIndex(price_table(*app_)->model()->index(0, kQuantite));
    type(QStringLiteral("3"));
    press(Qt::Key_Return);
    QCOMPARE(app_->document().undo_stack().count(), 2);
}

void CellTypingTest::keys_that_do_not_type_into_a_cell_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("key");
    QTest::newRow("a letter on a price") << 0 << kPrixUnit << "a";
    QTest::newRow("a digit on the designation") << 0 << 1 << "5";
    QTest::newRow("a digit on the amount") << 0 << 5 << "5";
    QTest::newRow("a digit on a chapter") << 1 << kPrixUnit << "5";
}

void CellTypingTest::keys_that_do_not_type_into_a_cell() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, key);

    show_at(row, column);
    type(key);
    QVERIFY(open_editor() == nullptr);
    // Return, not typing, still opens the row's own dialog.
    if (row == 0) {
        press(Qt::Key_Return);
        QCOMPARE(app_->findChildren<bordereau::EditDialog*>().size(), 1);
    }
    QVERIFY(!app_->document().undo_stack().canUndo());
}

void CellTypingTest::row_keeps_its_other_members() {
    const char* const held = R"({"ref": "A-12", "designation": "Enduit", "quantite": "5", )"
                             R"("prix_unit": 3, "note": [1]})";
    RowList rows;
    rows.push_back(bordereau::parse_json(held));
    start_with_rows(*app_, std::move(rows));
    show_at(0, kQuantite);
    // 5 typed over the text "5" is the same number: the row keeps its spelling.
    type(QStringLiteral("5"));
    press(Qt::Key_Tab);
    QVERIFY(!app_->document().undo_stack().canUndo());
    type(QStringLiteral("3,5"));
    press(Qt::Key_Return);
    const std::string_view text = table_rows(*app_).text(0);
    QCOMPARE(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
             QStringLiteral(R"({"ref": "A-12", "designation": "Enduit", "quantite": "5", )"
                            R"("prix_unit": 3.5, "note": [1]})"));
}

// The band, the tooltip and the panel's count follow each price typed and each undo.
void CellTypingTest::unpriced_rows_follow_the_edits() {
    RowList rows = table_rows(*app_);
    rows.push_back(bordereau::parse_json(R"({"designation": "Sans prix", "quantite": 2})"));
    rows.push_back(make_row("Réglée", "U", 1.0, 10.0));
    start_with_rows(*app_, std::move(rows));
    show_at(0, kPrixUnit);
    QTableView* tree = price_table(*app_);
    auto* count = window_part<QLabel>(*app_, "lbl_unpriced");

    const auto banded = [&] {
        QList<int> shown;
        for (int row = 0; row < tree->model()->rowCount(); ++row) {
            if (tree->model()->index(row, 1).data(Qt::BackgroundRole).value<QBrush>().color() ==
                bordereau::UNPRICED_BG) {
                shown << row;
            }
        }
        return shown;
    };
    const auto tip_at = [&](int row) {
        QToolTip::hideText();
        // A tip shown goes a moment after it is told to.
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) {
            return QStringLiteral("(a tip stays)");
        }
        const QRect cell = tree->visualRect(tree->model()->index(row, 2));
        QHelpEvent help(QEvent::ToolTip, cell.center(),
                        tree->viewport()->mapToGlobal(cell.center()));
        QCoreApplication::sendEvent(tree->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };

    QCOMPARE(banded(), (QList<int>{0, 2, 3, 4}));
    QVERIFY(count->isVisible());
    QCOMPARE(count->text(), QStringLiteral("4 lignes sans prix"));
    QVERIFY(tip_at(0).contains(QStringLiteral("Ligne sans prix")));
    QVERIFY(tip_at(5).isEmpty());

    for (const char* price : {"1", "2", "3"}) {
        type(QString::fromLatin1(price));
        press(Qt::Key_Return);
    }
    QCOMPARE(banded(), (QList<int>{4}));
    QCOMPARE(count->text(), QStringLiteral("1 ligne sans prix"));
    type(QStringLiteral("4"));
    press(Qt::Key_Return);
    QVERIFY(banded().isEmpty());
    QVERIFY(!count->isVisible());
    QVERIFY(tip_at(0).isEmpty());

    // A price of 0 is no price either.
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(count->text(), QStringLiteral("1 ligne sans prix"));
    QVERIFY(count->isVisible());
    tree->setCurrentIndex(tree->model()->index(5, kPrixUnit));
    type(QStringLiteral("0"));
    press(Qt::Key_Return);
    QCOMPARE(banded(), (QList<int>{4, 5}));
    QCOMPARE(count->text(), QStringLiteral("2 lignes sans prix"));
}

QTEST_MAIN(CellTypingTest)
#include "cell_typing_test.moc"
