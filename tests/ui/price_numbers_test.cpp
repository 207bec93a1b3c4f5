/*
 * Checks the # column and the stored number of each row while a real main window is driven through
 * its actions, its document and its edit dialog. Rows go in as JSON text through rows_from and
 * start_with_rows, and come out twice: as the cells shown, by shown_numbers, and as stored text,
 * by table_rows. The column shows either the rows' own numbers or a running count of price rows,
 * and the cases cover the switch between the two. Every test gets a fresh window and fake dialogs
 * from init, and answers to dialogs are queued before the action that asks for them.
 */
#include "fake_dialogs.h"
#include "model/price_row.h"
#include "model/project_file.h"
#include "ui/edit_dialog.h"
#include "ui/main_window.h"
#include "ui/price_table_model.h"
#include "ui/price_table_view.h"
#include "ui/project_document.h"
#include "ui/row_editing.h"
#include "ui/text_entry.h"
#include "window_parts.h"
#include "json/json_reader.h"

#include <QAction>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <string>

using bordereau::EditDialog;
using bordereau::MainWindow;
using bordereau::Positions;
using bordereau::RowList;
using bordereau::test::FakeDialogs;
using bordereau::test::flush_deletions;
using bordereau::test::price_table;
using bordereau::test::start_with_rows;
using bordereau::test::table_rows;

namespace {

using Action = std::function<void(MainWindow&)>;

// The text must hold a JSON array. Starting from JSON lets a case leave a key out, change the
// order of keys or hold the number as 12 instead of a string.
RowList rows_from(const char* json_array) {
    return RowList(bordereau::parse_json(json_array).as_array());
}

// The "#" column, row by row, as shown.
QStringList shown_numbers(const MainWindow& app) {
    const QAbstractItemModel* model = price_table(app)->model();
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row) {
        // A cell without a number still adds an empty string, so each entry stays at the position
        // of its row.
        shown << model->index(row, 0).data().toString();
    }
    return shown;
}

// The rows as their compact texts, to compare byte for byte.
QStringList texts(const RowList& rows) {
    // Stored text also shows the order of keys and the way numbers are written, such as 12.0,
    // which a comparison of values would miss.
    QStringList all;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        all << QString::fromStdString(std::string(rows.text(i)));
    }
    return all;
}

// Two numbered rows around a chapter, a third row without a number.
constexpr const char* kNumbered = R"([
    {"numero": "1.1.01", "designation": "Fouilles", "unite": "m³", "quantite": 12.0,
     "prix_unit": 0.0},
    {"numero": "1.2", "designation": "Béton", "section": 2},
    {"numero": "1.2.01", "designation": "Semelles", "unite": "m³", "quantite": 3.0,
     "prix_unit": 0.0, "note": "à vérifier"},
    {"designation": "Longrines", "unite": "m³", "quantite": 1.0, "prix_unit": 0.0}])";

// Positions count from 0 and include section rows: in kNumbered the chapter is 1 and Longrines is
// 3.
void select_rows(MainWindow& app, const Positions& rows) {
    app.table().select_positions(rows);
}

} // namespace

Q_DECLARE_METATYPE(Action)

class PriceNumbersTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void number_column_data();
    void number_column();
    void row_operations_keep_numbers_data();
    void row_operations_keep_numbers();
    void edit_dialog_sets_the_number_data();
    void edit_dialog_sets_the_number();
    void numbers_are_saved();

private:
    // Declared before app_ so that it is destroyed after it, since the window is built on
    // *dialogs_.
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<MainWindow> app_;
    QTemporaryDir folder_;
};

void PriceNumbersTest::init() {
    dialogs_ = std::make_unique<FakeDialogs>();
    app_ = std::make_unique<MainWindow>(*dialogs_);
}

// The window goes first and then what is left for deferred deletion, while the dialogs they may
// refer to still exist.
void PriceNumbersTest::cleanup() {
    app_.reset();
    flush_deletions();
    dialogs_.reset();
}

void PriceNumbersTest::number_column_data() {
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("no numbers: the count, sections unnumbered")
        << R"([{"designation": "A", "quantite": 1, "prix_unit": 1},
               {"designation": "Lot", "section": 1},
               {"designation": "B", "quantite": 1, "prix_unit": 1}])"
        << QStringList{"1", "", "2"};
    // One numbered price row ends the count for the whole table: the last row shows nothing rather
    // than its place.
    QTest::newRow("numbers: each row's own, empty where none")
        << kNumbered << QStringList{"1.1.01", "1.2", "1.2.01", ""};
    // A section's number does not end the count, and while the count is shown the section's own 1
    // stays hidden.
    QTest::newRow("a number on a section row only: the count")
        << R"([{"numero": "1", "designation": "Lot", "section": 1},
               {"designation": "A", "quantite": 1, "prix_unit": 1}])"
        << QStringList{"", "1"};
    QTest::newRow("an empty number: the count")
        << R"([{"numero": "", "designation": "A", "quantite": 1, "prix_unit": 1},
               {"designation": "B", "quantite": 1, "prix_unit": 1}])"
        << QStringList{"1", "2"};
    QTest::newRow("a number held as a number: its digits")
        << R"([{"designation": "A", "quantite": 1, "prix_unit": 1, "numero": 12},
               {"designation": "B", "quantite": 1, "prix_unit": 1}])"
        << QStringList{"12", ""};
}

void PriceNumbersTest::number_column() {
    QFETCH(QString, rows);
    QFETCH(QStringList, shown);
    start_with_rows(*app_, rows_from(rows.toUtf8().constData()));
    QCOMPARE(shown_numbers(*app_), shown);
}

void PriceNumbersTest::row_operations_keep_numbers_data() {
    QTest::addColumn<Positions>("selected");
    QTest::addColumn<Action>("act");
    QTest::addColumn<QStringList>("shown");

    // Builds an action to run later, once the window exists and the rows are selected. The name
    // must be the object name of a QAction in the window, as findChild returns null otherwise.
    const auto trigger = [](const char* name) {
        return Action([name](MainWindow& app) {
            app.findChild<QAction*>(QString::fromLatin1(name))->trigger();
        });
    };
    // Pasting with the last row selected puts the copies after it, at 4 and 5, with the numbers of
    // their originals: numbers need not be unique.
    QTest::newRow("copy and paste") << Positions{0, 2} << Action([trigger](MainWindow& app) {
        trigger("copy_action")(app);
        select_rows(app, {3});
        trigger("paste_action")(app);
    }) << QStringList{"1.1.01", "1.2", "1.2.01", "", "1.1.01", "1.2.01"};
    QTest::newRow("duplicate") << Positions{2} << trigger("duplicate_action")
                               << QStringList{"1.1.01", "1.2", "1.2.01", "1.2.01", ""};
    QTest::newRow("move up") << Positions{2, 3} << trigger("move_up_action")
                             << QStringList{"1.1.01", "1.2.01", "", "1.2"};
    QTest::newRow("move down") << Positions{0} << trigger("move_down_action")
                               << QStringList{"1.2", "1.1.01", "1.2.01", ""};
    // What remains is the chapter, whose 1.2 does not count, and Longrines without a number, so
    // the count starts again at 1.
    QTest::newRow("delete the numbered rows: back to the count")
        << Positions{0, 2} << trigger("delete_action") << QStringList{"", "1"};
    QTest::newRow("price typed") << Positions{} << Action([](MainWindow& app) {
        app.document().set_number(2, bordereau::kPrixUnit, 7.5);
    }) << QStringList{"1.1.01", "1.2", "1.2.01", ""};
    QTest::newRow("section converted and back")
        << Positions{1} << Action([trigger](MainWindow& app) {
               trigger("to_price_row_action")(app);
               app.table().select_positions({1});
               trigger("to_section_action")(app);
           })
        << QStringList{"1.1.01", "1.2", "1.2.01", ""};
}

// Each operation moves the numbers with their rows; undoing gives back the very rows, and
// redoing the rows the operation made.
void PriceNumbersTest::row_operations_keep_numbers() {
    QFETCH(Positions, selected);
    QFETCH(Action, act);
    QFETCH(QStringList, shown);
    dialogs_->section_answers.emplace_back(
        bordereau::SectionFields{{}, bordereau::RowKind::Chapter});
    start_with_rows(*app_, rows_from(kNumbered));
    const QStringList before = texts(table_rows(*app_));
    select_rows(*app_, selected);

    act(*app_);
    QCOMPARE(shown_numbers(*app_), shown);
    const QStringList after = texts(table_rows(*app_));
    // Every row keeps the number it came with: a designation never changes its number.
    for (const QString& row : after) {
        // Rows are matched by designation because the operation may have moved them. This works as
        // the four designations in kNumbered differ, and copies share both designation and number.
        const bordereau::JsonValue value = bordereau::parse_json(row.toStdString());
        const std::string designation = bordereau::table_text(value, bordereau::kDesignation);
        bool found = false;
        for (const QString& original : before) {
            const bordereau::JsonValue was = bordereau::parse_json(original.toStdString());
            if (bordereau::table_text(was, bordereau::kDesignation) == designation) {
                QCOMPARE(bordereau::table_text(value, bordereau::kNumero),
                         bordereau::table_text(was, bordereau::kNumero));
                found = true;
            }
        }
        // Without this check a row whose designation matched none of the originals would pass with
        // its number never compared.
        QVERIFY2(found, qPrintable(row));
    }

    // Undoing until nothing is left keeps the check free of how many steps a case makes; the
    // section case runs two conversions.
    while (app_->document().undo_stack().canUndo()) {
        app_->document().undo_stack().undo();
    }
    QCOMPARE(texts(table_rows(*app_)), before);
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(shown_numbers(*app_), (QStringList{"1.1.01", "1.2", "1.2.01", ""}));
    while (app_->document().undo_stack().canRedo()) {
        app_->document().undo_stack().redo();
    }
    QCOMPARE(texts(table_rows(*app_)), after);
    QCOMPARE(shown_numbers(*app_), shown);
}

void PriceNumbersTest::edit_dialog_sets_the_number_data() {
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("shown");

    // A row that had no number gets the key at its end.
    QTest::newRow("added, last") << kNumbered << 3 << "1.2.02"
                                 << R"({"designation": "Longrines", "unite": "m³", )"
                                    R"("quantite": 1.0, "prix_unit": 0.0, "numero": "1.2.02"})"
                                 << QStringList{"1.1.01", "1.2", "1.2.01", "1.2.02"};
    // The key keeps its first place, and the blanks around A-12 are dropped.
    QTest::newRow("changed in its place")
        << kNumbered << 0 << "  A-12 "
        << R"({"numero": "A-12", "designation": "Fouilles", "unite": "m³", "quantite": 12.0, )"
           R"("prix_unit": 0.0})"
        << QStringList{"A-12", "1.2", "1.2.01", ""};
    // A lone blank counts as empty: the key goes away altogether and the note stays.
    QTest::newRow("emptied: removed")
        << kNumbered << 2 << " "
        << R"({"designation": "Semelles", "unite": "m³", "quantite": 3.0, "prix_unit": 0.0, )"
           R"("note": "à vérifier"})"
        << QStringList{"1.1.01", "1.2", "", ""};
    // The chapter keeps 1.2, but no price row has a number any more, so the count returns as 1, 2,
    // 3 with the chapter left blank.
    QTest::newRow("last number removed: back to the count")
        << R"([{"numero": "1.1.01", "designation": "Fouilles", "unite": "m³", "quantite": 12.0,
                "prix_unit": 0.0},
               {"numero": "1.2", "designation": "Béton", "section": 2},
               {"designation": "Semelles", "quantite": 3.0, "prix_unit": 0.0},
               {"designation": "Longrines", "quantite": 1.0, "prix_unit": 0.0}])"
        << 0 << ""
        << R"({"designation": "Fouilles", "unite": "m³", "quantite": 12.0, )"
           R"("prix_unit": 0.0})"
        << QStringList{"1", "", "2", "3"};
}

void PriceNumbersTest::edit_dialog_sets_the_number() {
    QFETCH(QString, rows);
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(QStringList, shown);
    start_with_rows(*app_, rows_from(rows.toUtf8().constData()));
    const auto index = static_cast<std::size_t>(row);

    // Confirmed unchanged, the row stays as it was, with no step.
    EditDialog* dialog = app_->row_editing().open_editor(index);
    QCOMPARE(dialog->field(bordereau::kNumero)->whole_text(),
             QString::fromStdString(bordereau::table_text(
                 bordereau::parse_json(table_rows(*app_).text(index)), bordereau::kNumero)));
    dialog->save_button()->click();
    // Lets the deletion of the closed dialog run, so the pointer must not be used again until it
    // is reassigned.
    flush_deletions();
    QCOMPARE(app_->document().undo_stack().count(), 0);

    dialog = app_->row_editing().open_editor(index);
    dialog->field(bordereau::kNumero)->set_whole_text(typed);
    dialog->save_button()->click();
    flush_deletions();
    QCOMPARE(QString::fromStdString(std::string(table_rows(*app_).text(index))), expected);
    QCOMPARE(shown_numbers(*app_), shown);
    QCOMPARE(app_->document().undo_stack().count(), 1);
}

void PriceNumbersTest::numbers_are_saved() {
    start_with_rows(*app_, rows_from(kNumbered));
    // Longrines has no number in kNumbered, so the one found in the file can only come from this
    // dialog.
    EditDialog* dialog = app_->row_editing().open_editor(3);
    dialog->field(bordereau::kNumero)->set_whole_text(QStringLiteral("1.2.02"));
    dialog->save_button()->click();
    flush_deletions();
    const QString path = folder_.filePath(QStringLiteral("numeros.json"));
    // Queued before the save, which asks for the path while trigger() runs; the file can be read
    // as soon as it returns.
    dialogs_->file_answers << path;
    app_->actions.save->trigger();

    const bordereau::Project saved = bordereau::read_project(path.toStdString());
    QCOMPARE(texts(saved.rows), texts(table_rows(*app_)));
    // Equal texts alone would also pass if window and file both lacked the number, so the value
    // itself is checked.
    QCOMPARE(QString::fromStdString(bordereau::table_text(bordereau::parse_json(saved.rows.text(3)),
                                                          bordereau::kNumero)),
             QStringLiteral("1.2.02"));
}

QTEST_MAIN(PriceNumbersTest)
#include "price_numbers_test.moc"
