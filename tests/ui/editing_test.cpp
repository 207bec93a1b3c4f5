/*
 * Drives a real MainWindow through row edits, key presses, pasting, saving, closing and loading,
 * with FakeDialogs standing in for the person: a case queues its answers first and reads back what
 * was asked or shown. QtTest runs init() and cleanup() around every data row, so a case begins
 * with a new window holding L1 to L5. The table-driven cases keep their action as a function in a
 * column and compare rows, selection, shown text and total around it. Edit dialogs go by deferred
 * deletion, so a case flushes deletions after closing one, before it searches for dialogs again.
 * The temporary folder is shared by the whole run.
 */
#include "fake_dialogs.h"
#include "model/price_row.h"
#include "model/project_file.h"
#include "ui/edit_dialog.h"
#include "ui/main_window.h"
#include "ui/price_table_view.h"
#include "ui/project_document.h"
#include "ui/row_editing.h"
#include "window_parts.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QUndoStack>

#include <functional>
#include <memory>

using bordereau::EditDialog;
using bordereau::MainWindow;
using bordereau::make_row;
using bordereau::Positions;
using bordereau::RowList;
using bordereau::SaveChoice;
using bordereau::test::designations;
using bordereau::test::FakeDialogs;
using bordereau::test::flush_deletions;
using bordereau::test::header_field;
using bordereau::test::price_table;
using bordereau::test::start_with_rows;
using bordereau::test::table_rows;

namespace {

using Action = std::function<void(MainWindow&)>;

// Rows L1 … Ln, each with its own amount.
RowList numbered(int count) {
    RowList rows;
    // Row i has quantity i at price 10.0, so the amounts are 10, 20, 30 and so on and numbered(5)
    // totals 150; a row lost or doubled shows in the total. A count of zero gives an empty list.
    for (int i = 1; i <= count; ++i) {
        rows.push_back(make_row(QStringLiteral("L%1").arg(i).toStdString(), "U", i, 10.0));
    }
    return rows;
}

// Holds the row data beside what the window displays, so an undo that restores the rows but leaves
// a stale selection, cell or total label is caught. The members are values: a snapshot taken
// before an action keeps the old state after it.
struct Snapshot {
    RowList rows;
    Positions selected;
    QStringList shown;
    QString total;
};

Snapshot snapshot(const MainWindow& app) {
    return {table_rows(app), app.table().selected_positions(), designations(app),
            bordereau::test::window_part<QLabel>(app, "lbl_ht")->text()};
}

// The total is compared as label text, so its format and currency count as well as its figure.
bool same(const Snapshot& a, const Snapshot& b) {
    return a.rows == b.rows && a.selected == b.selected && a.shown == b.shown && a.total == b.total;
}

// Confirms the one open edit dialog after `type` has filled it.
void confirm_edit(MainWindow& app, const std::function<void(EditDialog&)>& type) {
    const QList<EditDialog*> open = app.findChildren<EditDialog*>();
    // Positions and row data do not lead to the dialog: it is found as a child of the window, so a
    // second one left open by an earlier step would make the choice ambiguous. A failed QCOMPARE
    // leaves this helper, not the test that called it.
    QCOMPARE(open.size(), 1);
    type(*open.constFirst());
    open.constFirst()->save_button()->click();
    // The confirmed dialog is still a child of the window until its deferred deletion runs;
    // without this the next search would find it again.
    flush_deletions();
}

} // namespace

// QtTest moves column values by meta-type. The macro specialises a Qt template, so it has to stand
// outside the unnamed namespace and before the first addColumn that uses the type.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Positions)

class EditingTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest takes private slots as tests in the order declared, except init and cleanup, and a
    // slot ending in _data, which fills the table of the test it is named after.
    void init();
    void cleanup();
    void undo_and_redo_data();
    void undo_and_redo();
    void keys_reach_the_actions_data();
    void keys_reach_the_actions();
    void edit_keeps_scroll_selection_and_current();
    void paste_refusal_inserts_nothing();
    void unsaved_work_data();
    void unsaved_work();
    void save_writes_into_the_current_file();
    void edit_dialog_keys();
    void cut_cells_show_their_text_as_tooltip();
    void side_panel_fits_small_screens_data();
    void side_panel_fits_small_screens();

private:
    // Declared before app_, which keeps a reference to it: members are destroyed in reverse order,
    // so the window still goes first if cleanup() has not run.
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<MainWindow> app_;
    // Lives as long as the test object, not one case, so a case that checks whether a file exists
    // must remove what it wrote.
    QTemporaryDir folder_;
};

void EditingTest::init() {
    dialogs_ = std::make_unique<FakeDialogs>();
    app_ = std::make_unique<MainWindow>(*dialogs_);
    // These rows count as the starting state, not as an edit: paste_refusal_inserts_nothing
    // expects an empty undo stack right after this.
    start_with_rows(*app_, numbered(5));
}

void EditingTest::cleanup() {
    app_.reset();
    // Objects the window left for later deletion go while the dialogs they may refer to still
    // exist.
    flush_deletions();
    dialogs_.reset();
}

void EditingTest::undo_and_redo_data() {
    QTest::addColumn<Positions>("selected");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<Positions>("selected_after");

    // The typed parameters let the cases below write bare braces and lambdas. QtTest's own <<
    // takes the column type from its argument, so there Positions and Action would have to be
    // spelled out.
    const auto row = [](const char* name, Positions selected, Action action,
                        const QStringList& after, Positions selected_after) {
        QTest::newRow(name) << selected << action << after << selected_after;
    };
    // Adding ignores the selection: with position 1 selected the new row still goes to the end,
    // position 5. Positions count from 0.
    row("add", {1}, [](MainWindow& app) { app.actions.add->trigger(); },
        {"L1", "L2", "L3", "L4", "L5", "Nouvelle désignation"}, {5});
    row("insert below the current row", {1},
        [](MainWindow& app) {
            // Inserting opens the edit dialog; confirmed with nothing typed, the row keeps its
            // default designation and lands at position 2, just under the selected 1.
            app.row_editing().insert();
            confirm_edit(app, [](EditDialog&) {});
        },
        {"L1", "L2", "Nouvelle désignation", "L3", "L4", "L5"}, {2});
    // The copies stay together under the last selected row: L1 and L3, from positions 0 and 2, are
    // copied to 3 and 4, and the copies become the selection.
    row("duplicate rows apart", {0, 2}, [](MainWindow& app) { app.row_editing().duplicate(); },
        {"L1", "L2", "L3", "L1", "L3", "L4", "L5"}, {3, 4});
    row("edit", {3},
        [](MainWindow& app) {
            app.row_editing().open_editor(3);
            confirm_edit(app, [](EditDialog& dialog) {
                dialog.field(bordereau::kDesignation)->setText(QStringLiteral("Changée"));
                dialog.field(bordereau::kQuantite)->setText(QStringLiteral("7"));
            });
        },
        {"L1", "L2", "L3", "Changée", "L5"}, {3});
    row("delete rows apart", {0, 2, 4}, [](MainWindow& app) { app.row_editing().remove(); },
        {"L2", "L4"}, {});
    // Separate rows move independently: 1 changes places with 0 and 3 with 2, and the selection
    // follows to 0 and 2.
    row("move up rows apart", {1, 3}, [](MainWindow& app) { app.row_editing().move(-1); },
        {"L2", "L1", "L4", "L3", "L5"}, {0, 2});
    // A run moves as a block: L4 passes above both L2 and L3 instead of ending up between them.
    row("move down a run", {1, 2}, [](MainWindow& app) { app.row_editing().move(1); },
        {"L1", "L4", "L2", "L3", "L5"}, {2, 3});
    row("paste below the current row", {0},
        [](MainWindow& app) {
            // Tabs part the cells and line breaks the rows. The final line break adds no third
            // row, a price with a decimal comma is accepted, and a line with a designation alone
            // is enough for a row.
            QGuiApplication::clipboard()->setText(QStringLiteral("P1\tm\t2\t3,5\nP2\n"));
            app.row_editing().paste();
        },
        {"L1", "P1", "P2", "L2", "L3", "L4", "L5"}, {1, 2});
}

void EditingTest::undo_and_redo() {
    QFETCH(Positions, selected);
    QFETCH(Action, action);
    QFETCH(QStringList, after);
    QFETCH(Positions, selected_after);

    MainWindow& app = *app_;
    // Selected before the snapshot, because undo has to bring this selection back along with the
    // rows.
    app.table().select_positions(selected);
    const Snapshot before = snapshot(app);

    action(app);
    const Snapshot done = snapshot(app);
    QCOMPARE(done.shown, after);
    QCOMPARE(done.selected, selected_after);
    // The total alone would miss a move, which leaves five rows and 150; comparing the rows
    // themselves proves that the action did something, so that the undo check below means
    // something.
    QVERIFY(done.total != before.total || before.rows.size() != done.rows.size() ||
            !(done.rows == before.rows));
    QVERIFY(dialogs_->messages.isEmpty());

    // Undo and redo are judged against complete snapshots, so redo must also select what the
    // action had selected.
    app.actions.undo->trigger();
    QVERIFY(same(snapshot(app), before));
    app.actions.redo->trigger();
    QVERIFY(same(snapshot(app), done));
}

void EditingTest::keys_reach_the_actions_data() {
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QStringList>("after");

    // The test selects position 1, so these keys act on L2.
    QTest::newRow("Delete") << QKeyCombination(Qt::Key_Delete)
                            << QStringList{"L1", "L3", "L4", "L5"};
    QTest::newRow("Ctrl+D") << QKeyCombination(Qt::CTRL, Qt::Key_D)
                            << QStringList{"L1", "L2", "L2", "L3", "L4", "L5"};
    QTest::newRow("Alt+Up") << QKeyCombination(Qt::ALT, Qt::Key_Up)
                            << QStringList{"L2", "L1", "L3", "L4", "L5"};
    QTest::newRow("Alt+Down") << QKeyCombination(Qt::ALT, Qt::Key_Down)
                              << QStringList{"L1", "L3", "L2", "L4", "L5"};
    QTest::newRow("Ctrl+Z after Delete")
        << QKeyCombination(Qt::CTRL, Qt::Key_Z) << QStringList{"L1", "L2", "L3", "L4", "L5"};
}

void EditingTest::keys_reach_the_actions() {
    QFETCH(QKeyCombination, key);
    QFETCH(QStringList, after);

    MainWindow& app = *app_;
    app.show();
    // Shortcuts and key presses depend on window activation and focus, so being shown is not
    // enough here.
    QVERIFY(QTest::qWaitForWindowActive(&app));
    QTableView* tree = price_table(app);
    tree->setFocus();
    app.table().select_positions({1});
    // Ctrl+Z needs a step to undo: Delete first takes L2 out, and the undo must return all five
    // rows.
    if (key.key() == Qt::Key_Z) {
        QTest::keyClick(tree, Qt::Key_Delete);
    }
    QTest::keyClick(tree, key.key(), key.keyboardModifiers());
    QCOMPARE(designations(app), after);
}

void EditingTest::edit_keeps_scroll_selection_and_current() {
    MainWindow& app = *app_;
    // Far more rows than the window can show, so that the scroll bar has a real range.
    start_with_rows(app, numbered(5000));
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    // The edited row, 2401, lies between the selected ones without being selected, so an edit that
    // selected its own row would be noticed.
    app.table().select_positions({2400, 2402});
    QTableView* tree = price_table(app);
    tree->scrollTo(tree->model()->index(2401, 0), QAbstractItemView::PositionAtCenter);
    const int scrolled = tree->verticalScrollBar()->value();
    // At zero, a view that jumped back to the top would pass unseen.
    QVERIFY(scrolled > 0);
    // A model reset makes a view drop its selection and current cell. The spy begins here, after
    // the loading of the rows, so it counts what the edit causes.
    QSignalSpy resets(tree->model(), &QAbstractItemModel::modelReset);

    app.row_editing().open_editor(2401);
    confirm_edit(app, [](EditDialog& dialog) {
        dialog.field(bordereau::kDesignation)->setText(QStringLiteral("Changée"));
    });

    QCOMPARE(tree->model()->index(2401, 1).data().toString(), QStringLiteral("Changée"));
    QCOMPARE(resets.count(), 0);
    QCOMPARE(tree->verticalScrollBar()->value(), scrolled);
    QCOMPARE(app.table().selected_positions(), (Positions{2400, 2402}));
    // The current row is the last of the selected positions and stays there, though the dialog was
    // opened on 2401.
    QCOMPARE(tree->currentIndex().row(), 2402);
}

void EditingTest::paste_refusal_inserts_nothing() {
    MainWindow& app = *app_;
    const RowList before = table_rows(app);
    // The first line is valid and the second has a word for its quantity. The paste is refused
    // whole, so A must not appear either, and the message counts lines and columns from 1.
    QGuiApplication::clipboard()->setText(QStringLiteral("A\tU\t1\t2\nB\tU\tdix\t2\n"));
    app.row_editing().paste();
    QVERIFY(table_rows(app) == before);
    QCOMPARE(dialogs_->messages.size(), 1);
    QCOMPARE(dialogs_->messages.constFirst().kind, FakeDialogs::Kind::Error);
    QCOMPARE(dialogs_->messages.constFirst().title, QStringLiteral("Erreur"));
    QVERIFY(dialogs_->messages.constFirst().text.startsWith(QStringLiteral("Ligne 2, colonne 3")));
    // A refused paste must not leave an empty undo step behind.
    QVERIFY(!app.document().undo_stack().canUndo());
}

void EditingTest::unsaved_work_data() {
    // "asked" tells whether the save question appears, "goes_on" whether the close or load then
    // happens, and "saved" whether the file is written.
    QTest::addColumn<Action>("change");
    QTest::addColumn<QList<SaveChoice>>("answers");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("goes_on");
    QTest::addColumn<bool>("saved");

    const Action nothing = [](MainWindow&) {};
    const Action add = [](MainWindow& app) { app.actions.add->trigger(); };
    const Action header = [](MainWindow& app) {
        header_field(app, "client_name")->setText(QStringLiteral("M. Alami"));
    };
    // Undoing back to the starting state makes the project unmodified again, so no question is
    // due.
    const Action undone = [](MainWindow& app) {
        app.actions.add->trigger();
        app.actions.undo->trigger();
    };
    QTest::newRow("unchanged") << nothing << QList<SaveChoice>{} << false << true << false;
    QTest::newRow("added row undone") << undone << QList<SaveChoice>{} << false << true << false;
    QTest::newRow("row added, not saved")
        << add << QList<SaveChoice>{SaveChoice::Discard} << true << true << false;
    QTest::newRow("header changed, cancelled")
        << header << QList<SaveChoice>{SaveChoice::Cancel} << true << false << false;
    QTest::newRow("row added, saved")
        << add << QList<SaveChoice>{SaveChoice::Save} << true << true << true;
}

void EditingTest::unsaved_work() {
    QFETCH(Action, change);
    QFETCH(QList<SaveChoice>, answers);
    QFETCH(bool, asked);
    QFETCH(bool, goes_on);
    QFETCH(bool, saved);

    const QString question =
        QStringLiteral("Le projet a été modifié. Enregistrer les modifications ?");
    const QString saved_file = folder_.filePath(QStringLiteral("enregistré.json"));
    const QString other = folder_.filePath(QStringLiteral("autre.json"));
    // A real file under another project name, so that the load below can be recognised by its
    // header.
    bordereau::Project project = bordereau::startup_project();
    project.project_name = "Autre";
    bordereau::save_project(other.toStdString(), project);

    // Closing the window.
    {
        // Both parts use a window of their own, since the close and the load each need the change
        // made afresh.
        FakeDialogs dialogs;
        MainWindow app(dialogs);
        change(app);
        dialogs.save_answers.assign(answers.begin(), answers.end());
        dialogs.file_answers << saved_file;
        // Sent directly, because close() would not hand back the event whose acceptance tells
        // whether the window agreed. sendEvent returns once it has been handled.
        QCloseEvent close;
        QCoreApplication::sendEvent(&app, &close);
        QCOMPARE(dialogs.save_questions, asked ? QStringList{question} : QStringList{});
        QCOMPARE(close.isAccepted(), goes_on);
        QCOMPARE(QFile::exists(saved_file), saved);
        // Discarding lets the window close without marking the project saved, so it stays modified
        // just as after a cancel.
        QCOMPARE(app.document().is_modified(), asked && !saved);
        // The folder outlives this block and this case; a file left here would upset the next
        // existence check.
        QFile::remove(saved_file);
    }
    // Loading over it.
    {
        FakeDialogs dialogs;
        MainWindow app(dialogs);
        change(app);
        dialogs.save_answers.assign(answers.begin(), answers.end());
        // File answers are taken in order. When a save comes first its file must be queued before
        // the load's; queued without a save, it would be taken by the load instead.
        if (saved) {
            dialogs.file_answers << saved_file;
        }
        dialogs.file_answers << other;
        app.findChild<QPushButton*>(QStringLiteral("load_button"))->click();
        QCOMPARE(dialogs.save_questions, asked ? QStringList{question} : QStringList{});
        QCOMPARE(header_field(app, "project_name")->text(),
                 goes_on ? QStringLiteral("Autre") : QStringLiteral("Mon Projet"));
        QCOMPARE(QFile::exists(saved_file), saved);
        // Once another file is loaded the project is unmodified, whether the old one was saved or
        // discarded; after a cancel the change is still there.
        QCOMPARE(app.document().is_modified(), !goes_on);
        QFile::remove(saved_file);
    }
}

void EditingTest::save_writes_into_the_current_file() {
    MainWindow& app = *app_;
    QCOMPARE(app.windowTitle(), QStringLiteral("Bordereau des Prix"));
    const QString file = folder_.filePath(QStringLiteral("chantier.json"));
    dialogs_->file_answers << file;
    app.actions.save->trigger();
    QCOMPARE(dialogs_->file_requests.size(), 1);
    // Qt shows the [*] mark as an asterisk while the window is modified, but windowTitle() returns
    // it as written.
    QCOMPARE(app.windowTitle(), QStringLiteral("chantier.json[*] — Bordereau des Prix"));
    QVERIFY(!app.isWindowModified());

    bordereau::test::add_row(app, make_row("Ajoutée", "U", 1.0, 2.0));
    QVERIFY(app.isWindowModified());
    app.actions.save->trigger();
    // Still one request: the second save goes to the known file without asking.
    QCOMPARE(dialogs_->file_requests.size(), 1);
    QVERIFY(!app.isWindowModified());
    QVERIFY(bordereau::read_project(file.toStdString()).rows == table_rows(app));
}

void EditingTest::edit_dialog_keys() {
    MainWindow& app = *app_;
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));

    EditDialog* dialog = app.row_editing().open_editor(1);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QLineEdit* designation = dialog->field(bordereau::kDesignation);
    QCOMPARE(dialog->focusWidget(), designation);
    // The text is selected on opening, so typing replaces L2; otherwise the result would be
    // "L2Mur".
    QCOMPARE(designation->selectedText(), QStringLiteral("L2"));
    QTest::keyClicks(designation, QStringLiteral("Mur"));
    // Escape drops what was typed; Return, further down, confirms it.
    QTest::keyClick(designation, Qt::Key_Escape);
    flush_deletions();
    QVERIFY(app.findChildren<EditDialog*>().isEmpty());
    QCOMPARE(designations(app).at(1), QStringLiteral("L2"));

    // A second dialog has to be opened, since the first has been deleted and its pointer is no
    // longer valid.
    dialog = app.row_editing().open_editor(1);
    QTest::keyClicks(dialog->field(bordereau::kDesignation), QStringLiteral("Mur"));
    QTest::keyClick(dialog->field(bordereau::kDesignation), Qt::Key_Return);
    flush_deletions();
    QVERIFY(app.findChildren<EditDialog*>().isEmpty());
    QCOMPARE(designations(app).at(1), QStringLiteral("Mur"));
}

void EditingTest::cut_cells_show_their_text_as_tooltip() {
    MainWindow& app = *app_;
    // The three characters of the tag and 1,500 x: cut at 1,000, 997 x are left before the
    // ellipsis. The tags also tell whether the tooltip would treat cell text as markup.
    const std::string long_text = "<b>" + std::string(1500, 'x') + "</b>";
    bordereau::test::add_row(app, make_row(long_text, "U", 1.0, 1.0));
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));

    const auto tip_at = [&](int row) {
        // A tip left by an earlier call would otherwise be read as this cell's.
        QToolTip::hideText();
        const QTableView* tree = price_table(app);
        const QRect cell = tree->visualRect(tree->model()->index(row, 1));
        // The event is sent by hand to the viewport, whose coordinates visualRect uses, so no
        // hovering or delay is involved.
        QHelpEvent help(QEvent::ToolTip, cell.center(),
                        tree->viewport()->mapToGlobal(cell.center()));
        QCoreApplication::sendEvent(tree->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // L1 fits its column, so it has no tip. The long row was added after the five others, at
    // position 5.
    QVERIFY(tip_at(0).isEmpty());
    const QString tip = tip_at(5);
    // The text as the cell holds it, cut at the display cap, with its markup shown as text.
    QVERIFY(tip.contains(QStringLiteral("&lt;b&gt;") + QString(997, QLatin1Char('x')) +
                         QStringLiteral("…")));
    QVERIFY(!tip.contains(QStringLiteral("<b>")));
}

void EditingTest::side_panel_fits_small_screens_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("tender_open");
    // Maximised under a 32 px task bar.
    QTest::newRow("1366x768") << QSize(1366, 768 - 32) << false;
    QTest::newRow("1280x720") << QSize(1280, 720 - 32) << false;
    QTest::newRow("1366x768, tender's heading open") << QSize(1366, 768 - 32) << true;
    QTest::newRow("1280x720, tender's heading open") << QSize(1280, 720 - 32) << true;
    QTest::newRow("narrowest window, tender's heading open") << QSize(900, 900) << true;
}

void EditingTest::side_panel_fits_small_screens() {
    QFETCH(QSize, screen);
    QFETCH(bool, tender_open);

    MainWindow& app = *app_;
    // The minimum must be lowered first: resize() will not go below a widget's minimum size.
    app.setMinimumSize(MainWindow::minimum_size_within(screen));
    app.resize(screen);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    auto* toggle = bordereau::test::window_part<QToolButton>(app, "tender_toggle");
    QVERIFY(!toggle->isChecked());
    for (QWidget* field : bordereau::test::tender_fields(app)) {
        QVERIFY(!field->isVisible());
    }
    if (tender_open) {
        QTest::mouseClick(toggle, Qt::LeftButton);
    }
    // Opening the heading changes the layout; pending events are handled before sizes are read.
    QCoreApplication::processEvents();
    // The opened heading must not push the window beyond the screen.
    QCOMPARE(app.size(), screen);

    const auto* viewport =
        app.findChild<QScrollArea*>(QStringLiteral("project_panel_scroll"))->viewport();
    QList<QWidget*> parts{toggle};
    for (QWidget* field : bordereau::test::header_fields(app)) {
        parts << field;
    }
    for (QWidget* label : bordereau::test::total_labels(app)) {
        parts << label;
    }
    // The title band: each option's box and the PDF button whole, none over another.
    QList<QWidget*> band;
    for (const char* name :
         {"arrete_box", "rounding_box", "price_words_box", "signature_box", "pdf_button"}) {
        band << bordereau::test::window_part<QWidget>(app, name);
    }
    for (qsizetype i = 0; i < band.size(); ++i) {
        QVERIFY(band.at(i)->width() >= band.at(i)->sizeHint().width());
        // Each pair is compared once, by starting j below i. geometry() is relative to the parent,
        // so this suits widgets sharing one parent.
        for (qsizetype j = 0; j < i; ++j) {
            QVERIFY2(!band.at(i)->geometry().intersects(band.at(j)->geometry()),
                     qPrintable(band.at(i)->objectName()));
        }
    }
    parts << band;
    if (tender_open) {
        for (QWidget* field : bordereau::test::tender_fields(app)) {
            parts << field;
        }
    } else {
        for (const char* name :
             {"add_button", "delete_button", "load_button", "save_button", "excel_button"}) {
            parts << app.findChild<QPushButton*>(QString::fromLatin1(name));
        }
    }
    for (QWidget* part : parts) {
        QVERIFY(part->isVisible());
        // Mapped to window coordinates, since the parts sit at different depths.
        const QRect in_window(part->mapTo(&app, QPoint(0, 0)), part->size());
        QVERIFY2(app.rect().contains(in_window), qPrintable(part->objectName()));
        // Not clipped by what holds it: the scrolled part of the panel, or the panel itself.
        QVERIFY2(part->visibleRegion() == QRegion(part->rect()), qPrintable(part->objectName()));
        // The toggle or a field may sit in the scrolled area; those parts must fit without
        // scrolling.
        if (viewport->isAncestorOf(part)) {
            const QRect in_panel(part->mapTo(viewport, QPoint(0, 0)), part->size());
            QVERIFY2(viewport->rect().contains(in_panel), qPrintable(part->objectName()));
        }
        QVERIFY2(part->height() >= part->minimumSizeHint().height(),
                 qPrintable(part->objectName()));
    }
}

// Provides main() with a QApplication. The class is declared in a .cpp, so its generated moc code
// is included below.
QTEST_MAIN(EditingTest)
#include "editing_test.moc"
