/*
 * Drives a real MainWindow through its named actions, its keys and the clipboard, and checks how
 * lot and chapter rows behave beside price rows. Each test selects rows by position, queues
 * answers in the fake dialogs where an action will ask for one, triggers the action, then compares
 * designations, level letters, selection and undo index with the values expected. The window and
 * the tests share one FakeDialogs object: answers go in before an action runs, and requests and
 * messages are read back after it. Most expected values are positions in kProject, so a change to
 * its rows shifts them throughout.
 */
#include "fake_dialogs.h"
#include "model/price_row.h"
#include "ui/main_window.h"
#include "ui/pasted_rows.h"
#include "ui/price_table_view.h"
#include "ui/project_document.h"
#include "ui/project_files.h"
#include "window_parts.h"
#include "window_state.h"
#include "json/json_reader.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <functional>
#include <memory>

using bordereau::MainWindow;
using bordereau::Positions;
using bordereau::RowKind;
using bordereau::RowList;
using bordereau::SectionFields;
using bordereau::test::designations;
using bordereau::test::FakeDialogs;

namespace {

using Action = std::function<void(MainWindow&, FakeDialogs&)>;

// Two lots, the first with two chapters; every section row has a member of its own.
constexpr const char* kProject = R"({"project_name": "Sections", "rows": [
    {"designation": "LOT A", "section": 1, "ref": "A"},
    {"designation": "Ch 1", "section": 2, "ref": "a1"},
    {"designation": "P1", "unite": "U", "quantite": 1.0, "prix_unit": 10.0},
    {"designation": "P2", "unite": "U", "quantite": 2.0, "prix_unit": 10.0},
    {"designation": "Ch 2", "section": 2, "ref": "a2"},
    {"designation": "P3", "unite": "U", "quantite": 3.0, "prix_unit": 10.0},
    {"designation": "LOT B", "section": 1, "ref": "B"},
    {"designation": "P4", "unite": "U", "quantite": 4.0, "prix_unit": 10.0}]})";

// Widgets and actions are found by object name, and findChild gives null for a name it does not
// know. The names set in the window are therefore a contract with these tests.
QTableView* tree_of(const MainWindow& app) {
    return app.findChild<QTableView*>(QStringLiteral("price_table"));
}

QAction* action(const MainWindow& app, const char* name) {
    return app.findChild<QAction*>(QString::fromLatin1(name));
}

// Returns a copy, so a caller's rows stay as they were taken even if a later action changes the
// project.
RowList rows_of(const MainWindow& app) {
    return app.document().project().rows;
}

// One letter per row: L a lot, C a chapter, P a price row.
QString levels(const MainWindow& app) {
    // kProject gives "LCPPCPLP", the string from which the expected levels in the tables below are
    // derived.
    const RowList rows = rows_of(app);
    QString letters;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        letters += rows.kind(i) == RowKind::Lot       ? QLatin1Char('L')
                   : rows.kind(i) == RowKind::Chapter ? QLatin1Char('C')
                                                      : QLatin1Char('P');
    }
    return letters;
}

// A row's compact text as the project holds it.
std::string compact(const char* json) {
    // The expected JSON goes through a RowList of its own, so both sides of a comparison are text
    // given by RowList::text and the spacing of the literals plays no part. The result is copied
    // into a std::string because the local row ends with this function.
    RowList row;
    row.push_back(bordereau::parse_json(json));
    return std::string(row.text(0));
}

// What undo and redo must give back: the window's state and also the selected positions, which are
// compared separately.
struct Snapshot {
    bordereau::test::WindowState state;
    Positions selected;
};

Snapshot snapshot(const MainWindow& app) {
    return {bordereau::test::state_of(app), app.table().selected_positions()};
}

// A failed QCOMPARE returns from the function it stands in. Here and in compare_spans that is the
// helper, so the failure is recorded but the calling test goes on to its next line.
void compare_snapshots(const Snapshot& actual, const Snapshot& expected) {
    bordereau::test::compare_states(actual.state, expected.state);
    QCOMPARE(actual.selected, expected.selected);
}

// Each section row lies across Désignation to Prix unitaire; no other row has a span.
void compare_spans(const MainWindow& app) {
    const RowList rows = rows_of(app);
    const QTableView* tree = tree_of(app);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        // A span of 4 starting at column 1 covers columns 1 to 4. In kProject, row 0 (LOT A) must
        // give 4 and row 2 (P1) must give 1, which is also what QTableView reports for a cell
        // without a span.
        QCOMPARE(tree->columnSpan(row, 1), rows.kind(i) == RowKind::Price ? 1 : 4);
        QCOMPARE(tree->rowSpan(row, 1), 1);
        // Columns 0 and 5 lie on either side of the span and keep cells of their own, on section
        // rows too.
        QCOMPARE(tree->columnSpan(row, 0), 1);
        QCOMPARE(tree->columnSpan(row, 5), 1);
    }
}

} // namespace

// addColumn and QFETCH carry these types through Qt's metatype system. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Positions)
Q_DECLARE_METATYPE(bordereau::RowKind)

class SectionsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each data row, so no row sees the changes of the
    // one before. A slot ending in _data fills the table for the slot of the same name and is not
    // run as a test itself.
    void init();
    void cleanup();
    void undo_and_redo_data();
    void undo_and_redo();
    void changes_keep_every_other_member_data();
    void changes_keep_every_other_member();
    void section_dialog_offers_data();
    void section_dialog_offers();
    void keys_reach_the_actions_data();
    void keys_reach_the_actions();
    void enabled_actions_data();
    void enabled_actions();
    void copy_gives_text_and_rows();
    void spans_follow_the_rows();
    void project_without_sections_looks_as_before();

private:
    void load(const char* json);

    // Declared before the window because the window is built on it: members are destroyed in
    // reverse order, so the dialogs outlive the window even without cleanup.
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<MainWindow> app_;
    // Shared by all the tests of the run; each load overwrites the same file in it.
    QTemporaryDir folder_;
};

// Puts the JSON on disk and opens it the way a project is opened in the window, so a test starts
// from rows that went through the real reading path. It may be called again within a test to
// replace the project in the same window.
void SectionsTest::load(const char* json) {
    const QString path = folder_.filePath(QStringLiteral("sections.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(json);
    // Closing flushes the written bytes, without which open_file could read an incomplete file.
    file.close();
    app_->files().open_file(path);
    // A message shown while opening counts as a failure, so a test never goes on with a project
    // the window complained about.
    QVERIFY(dialogs_->messages.isEmpty());
}

void SectionsTest::init() {
    dialogs_ = std::make_unique<FakeDialogs>();
    app_ = std::make_unique<MainWindow>(*dialogs_);
    load(kProject);
}

void SectionsTest::cleanup() {
    // The window goes first, while the dialogs it was given still exist. Objects it left to
    // deleteLater are then destroyed by delivering the deferred deletions by hand, since no event
    // loop runs between tests to do it. Only after that are the dialogs freed.
    app_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dialogs_.reset();
}

void SectionsTest::undo_and_redo_data() {
    QTest::addColumn<Positions>("selected");
    QTest::addColumn<Action>("prepare");
    QTest::addColumn<Action>("act");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("levels_after");
    QTest::addColumn<Positions>("selected_after");

    // `prepare` runs before the state that undo must give back: a selection or a copy, which
    // are no steps of their own.
    const Action nothing = [](MainWindow&, FakeDialogs&) {};
    // Wraps an action's name as a step for the table. The lambda keeps only the pointer and runs
    // much later, in undo_and_redo, so the name must be a string literal or otherwise outlive the
    // table.
    const auto trigger = [](const char* name) {
        return Action([name](MainWindow& app, FakeDialogs&) { action(app, name)->trigger(); });
    };
    const Action select_block = trigger("select_block_action");
    const auto row = [nothing](const char* name, Positions selected, Action act,
                               const QStringList& after, const char* levels_after,
                               Positions selected_after) {
        QTest::newRow(name) << selected << nothing << act << after
                            << QString::fromLatin1(levels_after) << selected_after;
    };
    // As `row`, but the selection is first widened to its block. That happens in `prepare`, so the
    // state undo must restore has the whole block selected: selecting {4} in kProject makes it {4,
    // 5}.
    const auto block_row = [select_block](const char* name, Positions selected, Action act,
                                          const QStringList& after, const char* levels_after,
                                          Positions selected_after) {
        QTest::newRow(name) << selected << select_block << act << after
                            << QString::fromLatin1(levels_after) << selected_after;
    };
    // Row 3 is P2, the last row of Ch 1. The new chapter lands right below it at 4 and pushes Ch 2
    // to 5.
    row("insert a section below the current row", {3},
        [](MainWindow& app, FakeDialogs& dialogs) {
            // The answer is queued before the trigger because the action asks its dialog while
            // trigger() is still running.
            dialogs.section_answers.emplace_back(SectionFields{"Ch N", RowKind::Chapter});
            action(app, "insert_section_action")->trigger();
        },
        {"LOT A", "Ch 1", "P1", "P2", "Ch N", "Ch 2", "P3", "LOT B", "P4"}, "LCPPCCPLP", {4});
    // With eight rows and none current, the new lot becomes row 8.
    row("insert a section at the end when no row is current", {},
        [](MainWindow& app, FakeDialogs& dialogs) {
            dialogs.section_answers.emplace_back(SectionFields{"LOT C", RowKind::Lot});
            action(app, "insert_section_action")->trigger();
        },
        {"LOT A", "Ch 1", "P1", "P2", "Ch 2", "P3", "LOT B", "P4", "LOT C"}, "LCPPCPLPL", {8});
    row("edit a section's title", {1},
        [](MainWindow& app, FakeDialogs& dialogs) {
            dialogs.section_answers.emplace_back(SectionFields{"Terrassements", RowKind::Chapter});
            action(app, "edit_action")->trigger();
        },
        {"LOT A", "Terrassements", "P1", "P2", "Ch 2", "P3", "LOT B", "P4"}, "LCPPCPLP", {1});
    // The title is answered unchanged, so only the letter at position 4 turns from C to L; P3
    // below it stays where it is.
    row("edit a section's level", {4},
        [](MainWindow& app, FakeDialogs& dialogs) {
            dialogs.section_answers.emplace_back(SectionFields{"Ch 2", RowKind::Lot});
            action(app, "edit_action")->trigger();
        },
        {"LOT A", "Ch 1", "P1", "P2", "Ch 2", "P3", "LOT B", "P4"}, "LCPPLPLP", {4});
    // The selection mixes chapters 1 and 4 with price rows 2 and 3. Only the chapters change
    // level, while the price rows keep their letters and stay selected.
    row("raise the selected chapters", {1, 2, 3, 4}, trigger("raise_section_action"),
        {"LOT A", "Ch 1", "P1", "P2", "Ch 2", "P3", "LOT B", "P4"}, "LLPPLPLP", {1, 2, 3, 4});
    // The two lots are not adjacent, yet changing both must count as a single undo step.
    row("lower the selected lots", {0, 6}, trigger("lower_section_action"),
        {"LOT A", "Ch 1", "P1", "P2", "Ch 2", "P3", "LOT B", "P4"}, "CCPPCPCP", {0, 6});
    // The block {4, 5} moves by one row, not past a whole block: P2 goes from 3 to 5, and Ch 2
    // with P3 takes 3 and 4. P2 thereby ends up below Ch 2.
    block_row("move a chapter's block up", {4}, trigger("move_up_action"),
              {"LOT A", "Ch 1", "P1", "Ch 2", "P3", "P2", "LOT B", "P4"}, "LCPCPPLP", {3, 4});
    // The lot's block is rows 0 to 5. LOT B alone passes above it to row 0, the block becomes 1 to
    // 6, and P4 is left after P3.
    block_row("move a lot's block down", {0}, trigger("move_down_action"),
              {"LOT B", "LOT A", "Ch 1", "P1", "P2", "Ch 2", "P3", "P4"}, "LLCPPCPP",
              {1, 2, 3, 4, 5, 6});
    // Row 5 is the price row P3; its block is that of the chapter above it, rows 4 and 5. Nothing
    // is selected once they are gone.
    block_row("delete the block of a price row's chapter", {5}, trigger("delete_action"),
              {"LOT A", "Ch 1", "P1", "P2", "LOT B", "P4"}, "LCPPLP", {});
    // The copies go below the block they come from, rows 6 and 7, and become the selection at 8
    // and 9.
    block_row("duplicate a lot's block", {6}, trigger("duplicate_action"),
              {"LOT A", "Ch 1", "P1", "P2", "Ch 2", "P3", "LOT B", "P4", "LOT B", "P4"},
              "LCPPCPLPLP", {8, 9});
    // Copying and moving the selection to row 7 belong to `prepare`, so that the paste alone is
    // the step counted and undone.
    QTest::newRow("copy and paste a chapter's block")
        << Positions{4, 5} << Action([](MainWindow& app, FakeDialogs&) {
               action(app, "copy_action")->trigger();
               app.table().select_positions({7});
           })
        << Action([](MainWindow& app, FakeDialogs&) {
               action(app, "paste_action")->trigger();
               const RowList rows = rows_of(app);
               // Comparing the whole row text also covers "ref", which neither the designations
               // nor the level letters would show.
               QCOMPARE(rows.text(8), rows.text(4));
               QCOMPARE(rows.text(9), rows.text(5));
           })
        << QStringList{"LOT A", "Ch 1", "P1", "P2", "Ch 2", "P3", "LOT B", "P4", "Ch 2", "P3"}
        << QStringLiteral("LCPPCPLPCP") << Positions{8, 9};
}

void SectionsTest::undo_and_redo() {
    QFETCH(Positions, selected);
    QFETCH(Action, prepare);
    QFETCH(Action, act);
    QFETCH(QStringList, after);
    QFETCH(QString, levels_after);
    QFETCH(Positions, selected_after);

    MainWindow& app = *app_;
    app.table().select_positions(selected);
    prepare(app, *dialogs_);
    // Taken after `prepare`, so undo has to bring back the selection as it was just before the
    // action and not the one first fetched from the table.
    const Snapshot before = snapshot(app);
    const int steps = app.document().undo_stack().index();

    act(app, *dialogs_);
    const Snapshot done = snapshot(app);
    QCOMPARE(designations(app), after);
    QCOMPARE(levels(app), levels_after);
    QCOMPARE(app.table().selected_positions(), selected_after);
    // One action makes exactly one step, however many rows it touches; otherwise the single undo
    // below could not restore `before`.
    QCOMPARE(app.document().undo_stack().index(), steps + 1);
    QVERIFY(dialogs_->messages.isEmpty());
    compare_spans(app);

    action(app, "undo_action")->trigger();
    // Undo must restore the selection as well as the rows, and redo must reach the same state as
    // the first run. The spans are checked each time because they belong to the view and have to
    // follow the rows.
    compare_snapshots(snapshot(app), before);
    compare_spans(app);
    action(app, "redo_action")->trigger();
    compare_snapshots(snapshot(app), done);
    compare_spans(app);
}

void SectionsTest::changes_keep_every_other_member_data() {
    QTest::addColumn<Positions>("selected");
    QTest::addColumn<Action>("act");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected");

    // Title and level change together here, and "ref" must survive both. The raise and lower cases
    // change only the level number: 2 becomes 1, and 1 becomes 2.
    QTest::newRow("edit") << Positions{1} << Action([](MainWindow& app, FakeDialogs& dialogs) {
        dialogs.section_answers.emplace_back(SectionFields{"Fouilles", RowKind::Lot});
        action(app, "edit_action")->trigger();
    }) << 1 << R"({"designation": "Fouilles", "section": 1, "ref": "a1"})";
    QTest::newRow("raise") << Positions{4} << Action([](MainWindow& app, FakeDialogs&) {
        action(app, "raise_section_action")->trigger();
    }) << 4 << R"({"designation": "Ch 2", "section": 1, "ref": "a2"})";
    QTest::newRow("lower") << Positions{6} << Action([](MainWindow& app, FakeDialogs&) {
        action(app, "lower_section_action")->trigger();
    }) << 6 << R"({"designation": "LOT B", "section": 2, "ref": "B"})";
}

void SectionsTest::changes_keep_every_other_member() {
    QFETCH(Positions, selected);
    QFETCH(Action, act);
    QFETCH(int, row);
    QFETCH(QString, expected);

    app_->table().select_positions(selected);
    act(*app_, *dialogs_);
    // The row is compared as a whole text, so a member that was lost, added or altered fails the
    // test, not just a wrong title or level.
    QCOMPARE(rows_of(*app_).text(static_cast<std::size_t>(row)),
             compact(expected.toUtf8().constData()));
}

void SectionsTest::section_dialog_offers_data() {
    QTest::addColumn<Positions>("selected");
    QTest::addColumn<QString>("action_name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("initial_title");
    QTest::addColumn<RowKind>("initial_kind");

    // The empty selection makes the test load a project without rows; the level offered there is a
    // lot.
    QTest::newRow("insert above every section") << Positions{} << "insert_section_action"
                                                << "Insérer une section"
                                                << "" << RowKind::Lot;
    // Row 2 is the price row P1 inside Ch 1, and the level offered for a section inserted there is
    // a chapter.
    QTest::newRow("insert below a section") << Positions{2} << "insert_section_action"
                                            << "Insérer une section"
                                            << "" << RowKind::Chapter;
    // An edit starts from the row's own title and level, unlike an insertion, which starts with an
    // empty title.
    QTest::newRow("edit a lot") << Positions{6} << "edit_action"
                                << "Modifier la section"
                                << "LOT B" << RowKind::Lot;
    QTest::newRow("edit a chapter") << Positions{4} << "edit_action"
                                    << "Modifier la section"
                                    << "Ch 2" << RowKind::Chapter;
}

void SectionsTest::section_dialog_offers() {
    QFETCH(Positions, selected);
    QFETCH(QString, action_name);
    QFETCH(QString, title);
    QFETCH(QString, initial_title);
    QFETCH(RowKind, initial_kind);

    MainWindow& app = *app_;
    if (selected.empty()) {
        // With no row current the section goes at the end: here, as the first of a new project.
        load(R"({"rows": []})");
    }
    app.table().select_positions(selected);
    const Snapshot before = snapshot(app);
    const int steps = app.document().undo_stack().index();
    // Cancelled: the dialog was asked with its own texts and nothing changed.
    app.findChild<QAction*>(action_name)->trigger();
    // Checked before constFirst, which needs a non-empty list. It also shows that the action asked
    // exactly once.
    QCOMPARE(dialogs_->section_requests.size(), 1);
    QCOMPARE(dialogs_->section_requests.constFirst().title, title);
    QCOMPARE(dialogs_->section_requests.constFirst().initial.title, initial_title);
    QCOMPARE(dialogs_->section_requests.constFirst().initial.kind, initial_kind);
    compare_snapshots(snapshot(app), before);
    QCOMPARE(app.document().undo_stack().index(), steps);
    // An edit confirmed unchanged leaves nothing to undo either.
    if (action_name == QStringLiteral("edit_action")) {
        // Answering with the values the dialog was opened with must not push a command, so the
        // undo index stays at `steps`.
        dialogs_->section_answers.emplace_back(SectionFields{initial_title, initial_kind});
        app.findChild<QAction*>(action_name)->trigger();
        compare_snapshots(snapshot(app), before);
        QCOMPARE(app.document().undo_stack().index(), steps);
    }
}

void SectionsTest::keys_reach_the_actions_data() {
    QTest::addColumn<Positions>("selected");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("levels_after");
    QTest::addColumn<Positions>("selected_after");

    // Row 7 is P4, the last row, so the inserted chapter becomes row 8 and adds the final C.
    QTest::newRow("Ctrl+Shift+Insert")
        << Positions{7} << QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Insert) << "LCPPCPLPC"
        << Positions{8};
    QTest::newRow("Alt+Left") << Positions{1} << QKeyCombination(Qt::ALT, Qt::Key_Left)
                              << "LLPPCPLP" << Positions{1};
    QTest::newRow("Alt+Right") << Positions{0} << QKeyCombination(Qt::ALT, Qt::Key_Right)
                               << "CCPPCPLP" << Positions{0};
    // On a lot the block runs up to the next lot: rows 0 to 5, chapters included. On price row 2
    // it is only Ch 1 with its two price rows, 1 to 3.
    QTest::newRow("Ctrl+B on a lot") << Positions{0} << QKeyCombination(Qt::CTRL, Qt::Key_B)
                                     << "LCPPCPLP" << Positions{0, 1, 2, 3, 4, 5};
    QTest::newRow("Ctrl+B on a chapter's price row")
        << Positions{2} << QKeyCombination(Qt::CTRL, Qt::Key_B) << "LCPPCPLP" << Positions{1, 2, 3};
    // Return opens the edit dialog, and the answer queued by the test turns Ch 2 into a lot, hence
    // the L at position 4.
    QTest::newRow("Return on a section")
        << Positions{4} << QKeyCombination(Qt::Key_Return) << "LCPPLPLP" << Positions{4};
}

void SectionsTest::keys_reach_the_actions() {
    QFETCH(Positions, selected);
    QFETCH(QKeyCombination, key);
    QFETCH(QString, levels_after);
    QFETCH(Positions, selected_after);

    MainWindow& app = *app_;
    // Queued whichever key is tested. The keys that open no dialog leave it unused, and Insert has
    // it replaced by a new chapter.
    dialogs_->section_answers.emplace_back(SectionFields{"Ch 2", RowKind::Lot});
    if (key.key() == Qt::Key_Insert) {
        dialogs_->section_answers.front() = SectionFields{"Ch N", RowKind::Chapter};
    }
    app.show();
    // Qt matches shortcuts against the active window, so a key sent before the window is active
    // might not reach its action.
    QVERIFY(QTest::qWaitForWindowActive(&app));
    QTableView* tree = tree_of(app);
    tree->setFocus();
    app.table().select_positions(selected);
    QTest::keyClick(tree, key.key(), key.keyboardModifiers());
    QCOMPARE(levels(app), levels_after);
    QCOMPARE(app.table().selected_positions(), selected_after);
}

void SectionsTest::enabled_actions_data() {
    QTest::addColumn<Positions>("selected");
    QTest::addColumn<bool>("raise");
    QTest::addColumn<bool>("lower");

    // Raising needs a chapter in the selection and lowering needs a lot. One fitting row is
    // enough, so a lot and a chapter together enable both.
    QTest::newRow("price rows") << Positions{2, 3} << false << false;
    QTest::newRow("a chapter") << Positions{1} << true << false;
    QTest::newRow("a lot") << Positions{6} << false << true;
    QTest::newRow("a lot and a chapter") << Positions{0, 1} << true << true;
}

void SectionsTest::enabled_actions() {
    QFETCH(Positions, selected);
    QFETCH(bool, raise);
    QFETCH(bool, lower);

    MainWindow& app = *app_;
    app.table().select_positions(selected);
    QCOMPARE(action(app, "raise_section_action")->isEnabled(), raise);
    QCOMPARE(action(app, "lower_section_action")->isEnabled(), lower);
    // These two do not depend on the kind of row selected and must be enabled for all four
    // selections of the table.
    QVERIFY(action(app, "select_block_action")->isEnabled());
    QVERIFY(action(app, "insert_section_action")->isEnabled());
    // Being found in the window is not enough: the four actions must also be in the table's own
    // action list. The name is passed as the message so that a failure tells which one is absent.
    const QList<QAction*> menu = tree_of(app)->actions();
    for (const char* name : {"insert_section_action", "raise_section_action",
                             "lower_section_action", "select_block_action"}) {
        QVERIFY2(menu.contains(action(app, name)), name);
    }
}

void SectionsTest::copy_gives_text_and_rows() {
    MainWindow& app = *app_;
    app.table().select_positions({0, 1, 2});
    action(app, "copy_action")->trigger();
    // The clipboard owns this object, and it may be gone once the contents change, so it is read
    // for the last time when its text is handed to setText below.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // A section row gives its designation alone, without tabs, while a price row gives its four
    // fields separated by tabs. Each row ends with a newline, the last one too.
    QCOMPARE(data->text(), QStringLiteral("LOT A\nCh 1\nP1\tU\t1.0\t10.0\n"));
    const RowList copied =
        bordereau::read_copied_rows(data->data(QString::fromLatin1(bordereau::kRowsMimeType)));
    QVERIFY(copied == rows_of(app).picked({0, 1, 2}));

    // The same text from another program pastes as price rows.
    QGuiApplication::clipboard()->setText(data->text());
    // setText has replaced the clipboard's contents, so the row format is no longer there and the
    // paste has only text to work from. Its three lines land below row 7 as three price rows,
    // adding PPP to the levels: LOT A and Ch 1 lose their section level this way.
    app.table().select_positions({7});
    action(app, "paste_action")->trigger();
    QCOMPARE(levels(app), QStringLiteral("LCPPCPLPPPP"));
}

void SectionsTest::spans_follow_the_rows() {
    MainWindow& app = *app_;
    compare_spans(app);
    // The steps build on one another, so their positions refer to the rows as the earlier steps
    // left them and their order matters. The second step moves back the block still selected from
    // the first, and {0, 5} are the two lots only because the third has deleted P1.
    const std::function<void()> steps[] = {
        [&] {
            app.table().select_positions({4, 5});
            action(app, "move_up_action")->trigger();
        },
        [&] { action(app, "move_down_action")->trigger(); },
        [&] {
            app.table().select_positions({2});
            action(app, "delete_action")->trigger();
        },
        [&] {
            app.table().select_positions({0, 5});
            action(app, "duplicate_action")->trigger();
        },
        [&] {
            app.table().select_positions({1});
            action(app, "raise_section_action")->trigger();
        },
        [&] {
            app.table().select_positions({2});
            dialogs_->section_answers.emplace_back(SectionFields{"N", RowKind::Chapter});
            action(app, "insert_section_action")->trigger();
        },
        [&] { action(app, "undo_action")->trigger(); },
        [&] { action(app, "undo_action")->trigger(); },
        [&] { app.files().open_file(folder_.filePath(QStringLiteral("sections.json"))); },
    };
    // Checking after each step catches a span left behind on a row whose kind or position has just
    // changed, including after undo and after the file is opened again.
    for (const auto& step : steps) {
        step();
        compare_spans(app);
    }
}

void SectionsTest::project_without_sections_looks_as_before() {
    load(R"({"rows": [
        {"designation": "A", "unite": "U", "quantite": 1.0, "prix_unit": 2.0},
        {"designation": "B", "unite": "m", "quantite": 3.0, "prix_unit": 4.0}]})");
    MainWindow& app = *app_;
    compare_spans(app);
    const QAbstractItemModel* model = tree_of(app)->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        // Column 0 shows the row's number counted from 1, so row 0 reads "1".
        QCOMPARE(model->index(row, 0).data().toString(), QString::number(row + 1));
        for (int column = 0; column < model->columnCount(); ++column) {
            // An invalid QVariant means the model asks for no font or background of its own, so
            // the view draws the cell in its default look.
            QVERIFY(!model->index(row, column).data(Qt::FontRole).isValid());
            QVERIFY(!model->index(row, column).data(Qt::BackgroundRole).isValid());
        }
    }
}

QTEST_MAIN(SectionsTest)
#include "sections_test.moc"
