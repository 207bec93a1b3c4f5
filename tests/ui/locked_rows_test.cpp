/*
 * Drives a real main window, with scripted dialogs in place of real ones, to check what a locked
 * price list refuses and what it still lets through. Each test starts from a freshly written
 * project file that the window has opened and saved once, so later saves can be compared with it
 * byte for byte. Changes come in by menu action, key press, cell typing, the edit dialog or a
 * direct call on the document. Results are read from the row texts, the status line, the undo
 * stack and the saved file. Text goes to the widget that has the keyboard focus, so the window
 * must be active before a test types.
 */
#include "fake_dialogs.h"
#include "model/price_row.h"
#include "model/project_file.h"
#include "ui/edit_dialog.h"
#include "ui/main_window.h"
#include "ui/price_table_view.h"
#include "ui/project_document.h"
#include "ui/project_files.h"
#include "ui/row_editing.h"
#include "ui/text_entry.h"
#include "window_parts.h"
#include "json/json_reader.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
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
using bordereau::RowKind;
using bordereau::RowList;
using bordereau::SectionFields;
using bordereau::test::FakeDialogs;
using bordereau::test::flush_deletions;
using bordereau::test::price_table;
using bordereau::test::table_rows;

namespace {

using Action = std::function<void(MainWindow&)>;

// Compared with the status line as a whole, so a change to the wording in the program must be made
// here too.
constexpr const char* kRefusal = "Bordereau imposé : les lignes de l'acheteur ne peuvent pas être "
                                 "modifiées (Déverrouiller le bordereau pour le faire).";

// The buyer's list, imported and locked.
constexpr const char* kProject = R"({"project_name": "École", "rows": [
    {"numero": "1", "designation": "LOT 1", "section": 1},
    {"numero": "1.01", "designation": "Fouilles", "unite": "m³", "quantite": 12.0,
     "prix_unit": 0.0},
    {"numero": "1.02", "designation": "Semelles", "unite": "m³", "quantite": 3.0,
     "prix_unit": 0.0}],
    "bordereau_impose": true})";

// A buyer's list with a quantity left to the bidder and a price cell holding a mention.
constexpr const char* kBidderProject = R"({"project_name": "Collège", "rows": [
    {"designation": "Fouilles", "unite": "m³", "quantite": 12.0, "prix_unit": 0.0},
    {"designation": "Béton", "unite": "m³", "prix_unit": 50.0, "quantite_soumissionnaire": true},
    {"designation": "Installation", "unite": "ft", "quantite": 1.0, "mention": "PM"}],
    "bordereau_impose": true})";

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Looks the action up by its object name and gives null when no child has that name; callers use
// the result unchecked, so the name must match exactly.
QAction* action(const MainWindow& app, const char* name) {
    return app.findChild<QAction*>(QString::fromLatin1(name));
}

// The closure keeps only the pointer, so the name must outlive it; the string literals passed here
// do.
Action trigger(const char* name) {
    return [name](MainWindow& app) { action(app, name)->trigger(); };
}

// Types `text` wherever the keyboard focus is, as a person does.
void type(const QString& text) {
    // The focus widget is asked for again at each character because the first key can open a cell
    // editor that takes the focus, and the rest must go there. Characters outside Latin-1 would be
    // lost in the conversion.
    for (const QChar c : text) {
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
}

// Types into the cell at `row`, `column` of the table and confirms with Return.
void type_in_cell(MainWindow& app, int row, int column, const QString& text) {
    QTableView* tree = price_table(app);
    tree->setFocus();
    tree->setCurrentIndex(tree->model()->index(row, column));
    type(text);
    // When typing opened no editor, as in a refused cell, the focus is still on the table. Return
    // is then held back, since on the table it is a command of its own, tested below as a way to
    // edit a section title.
    if (QApplication::focusWidget() != tree) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
}

} // namespace

// Qt Test carries data columns in QVariant, so both types must be declared as metatypes, at global
// scope, before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Positions)

class LockedRowsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each test function, and around each data row of those
    // that have a _data partner, so no row sees the edits of another.
    void init();
    void cleanup();
    void refused_data();
    void refused();
    void document_refuses_the_buyers_text_data();
    void document_refuses_the_buyers_text();
    void price_stays_editable();
    void unlock_then_undo_relocks();
    void bidders_quantity_and_buyers_mention();

private:
    // The window is built on a reference to this object, so it must outlive app_; declaring it
    // first gives that order on destruction too.
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<MainWindow> app_;
    // Lives as long as the test object, so tests share the folder and each one overwrites the
    // project file.
    QTemporaryDir folder_;
    QString path_;
};

void LockedRowsTest::init() {
    dialogs_ = std::make_unique<FakeDialogs>();
    app_ = std::make_unique<MainWindow>(*dialogs_);
    path_ = folder_.filePath(QStringLiteral("ecole.json"));
    QFile file(path_);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(kProject);
    file.close();
    app_->files().open_file(path_);
    app_->actions.save->trigger(); // the file as this program writes it
    // Saving says what the price library learnt, once it has; the tests read the line for
    // refusals only.
    QTRY_VERIFY(app_->status_line()->currentMessage().contains(QStringLiteral("prix appris")));
    // Several tests take an empty status line to mean that nothing was refused, so the message
    // left by saving must go.
    app_->status_line()->clearMessage();
    app_->show();
    // Without an active window QApplication::focusWidget() can be null, and the typing helpers
    // would have no target.
    QVERIFY(QTest::qWaitForWindowActive(app_.get()));
    QVERIFY(app_->document().rows_locked());
}

void LockedRowsTest::cleanup() {
    // The window goes first, then the deletions still pending, and the dialogs last, because the
    // first two may still refer to them.
    app_.reset();
    flush_deletions();
    dialogs_.reset();
}

void LockedRowsTest::refused_data() {
    QTest::addColumn<Positions>("selected");
    QTest::addColumn<Action>("act");

    // Sends the key to the table itself, so the row also covers the link from shortcut to command.
    // Key and modifiers are captured by value because the closure runs after this function has
    // returned.
    const auto keys = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        return Action([key, modifiers](MainWindow& app) {
            price_table(app)->setFocus();
            QTest::keyClick(price_table(app), key, modifiers);
        });
    };
    QTest::newRow("add") << Positions{} << trigger("add_action");
    QTest::newRow("insert (Insert)") << Positions{1} << keys(Qt::Key_Insert, Qt::NoModifier);
    QTest::newRow("insert a section") << Positions{1} << trigger("insert_section_action");
    QTest::newRow("duplicate (Ctrl+D)") << Positions{1} << keys(Qt::Key_D, Qt::ControlModifier);
    QTest::newRow("delete (Delete)") << Positions{2} << keys(Qt::Key_Delete, Qt::NoModifier);
    QTest::newRow("move up (Alt+Up)") << Positions{2} << keys(Qt::Key_Up, Qt::AltModifier);
    QTest::newRow("move down") << Positions{1} << trigger("move_down_action");
    // The clipboard is filled just before pasting, with one tab-separated line that would add a
    // row if the lock let it in.
    QTest::newRow("paste rows") << Positions{1} << Action([](MainWindow& app) {
        QGuiApplication::clipboard()->setText(QStringLiteral("Béton\tm³\t2\t100\n"));
        trigger("paste_action")(app);
    });
    QTest::newRow("convert to a section (Ctrl+T)")
        << Positions{1} << keys(Qt::Key_T, Qt::ControlModifier);
    QTest::newRow("convert to a price row") << Positions{0} << trigger("to_price_row_action");
    QTest::newRow("lot made a chapter") << Positions{0} << trigger("lower_section_action");
    QTest::newRow("section title (Return)") << Positions{0} << keys(Qt::Key_Return, Qt::NoModifier);
    // No selection is needed: the helper makes row 1, column 3 current itself. The 5 would replace
    // the 12.0 of that row.
    QTest::newRow("quantity typed in its cell")
        << Positions{}
        << Action([](MainWindow& app) { type_in_cell(app, 1, 3, QStringLiteral("5")); });
}

// Each is refused with the reason in the status line, nothing asked or changed, and the file
// saved afterwards is the same to the byte.
void LockedRowsTest::refused() {
    QFETCH(Positions, selected);
    QFETCH(Action, act);
    // Gives a section command that wrongly got as far as asking a usable answer, so that the
    // failure shows in the checks below.
    dialogs_->section_answers.emplace_back(SectionFields{QStringLiteral("Nouveau"), RowKind::Lot});
    const QByteArray saved = file_bytes(path_);
    const RowList before = table_rows(*app_);
    app_->table().select_positions(selected);

    act(*app_);
    // Dialogs waiting for deferred deletion are still children of the window; flushing them keeps
    // the search for EditDialog below exact.
    flush_deletions();
    QCOMPARE(app_->status_line()->currentMessage(), QString::fromUtf8(kRefusal));
    QVERIFY(table_rows(*app_) == before);
    // The count includes undone steps, so zero also rules out a change that was made and then
    // taken back.
    QCOMPARE(app_->document().undo_stack().count(), 0);
    QVERIFY(dialogs_->section_requests.isEmpty());
    QVERIFY(dialogs_->messages.isEmpty());
    QVERIFY(app_->findChildren<EditDialog*>().isEmpty());
    // Saving comes after the status line check because it writes its own message there.
    app_->actions.save->trigger();
    QCOMPARE(file_bytes(path_), saved);
}

void LockedRowsTest::document_refuses_the_buyers_text_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("designation") << 1
                                 << R"({"numero": "1.01", "designation": "85", )"
                                    R"("unite": "m³", "quantite": 12.0, "prix_unit": 0.0})"
                                 << false;
    QTest::newRow("unit") << 1
                          << R"({"numero": "1.01", "designation": "Fouilles", )"
                             R"("unite": "m²", "quantite": 12.0, "prix_unit": 0.0})"
                          << false;
    // 12 and 12.0 are the same number, yet the edit is refused: the buyer's value must keep its
    // spelling, not just its amount.
    QTest::newRow("quantity spelled otherwise")
        << 1
        << R"({"numero": "1.01", "designation": "Fouilles", "unite": "m³", )"
           R"("quantite": 12, "prix_unit": 0.0})"
        << false;
    QTest::newRow("number removed") << 1
                                    << R"({"designation": "Fouilles", "unite": "m³", )"
                                       R"("quantite": 12.0, "prix_unit": 0.0})"
                                    << false;
    QTest::newRow("section priced") << 0
                                    << R"({"numero": "1", "designation": "LOT 1", )"
                                       R"("section": 1, "prix_unit": 5.0})"
                                    << false;
    QTest::newRow("price") << 1
                           << R"({"numero": "1.01", "designation": "Fouilles", )"
                              R"("unite": "m³", "quantite": 12.0, "prix_unit": 45.5})"
                           << true;
    // A member the buyer's row does not have may be added, as long as the buyer's own members stay
    // as they were.
    QTest::newRow("a member of the bidder's own")
        << 2
        << R"({"numero": "1.02", "designation": "Semelles", "unite": "m³", )"
           R"("quantite": 3.0, "prix_unit": 0.0, "note": "fournisseur B"})"
        << true;
}

// The document itself holds the lock, whatever path a change takes.
void LockedRowsTest::document_refuses_the_buyers_text() {
    QFETCH(int, row);
    QFETCH(QString, edited);
    QFETCH(bool, accepted);
    const RowList before = table_rows(*app_);
    const bool done = app_->document().edit_row(static_cast<std::size_t>(row),
                                                bordereau::parse_json(edited.toStdString()));
    QCOMPARE(done, accepted);
    // One flag drives all three checks: a refused edit leaves the rows equal and a message
    // showing, an accepted one changes the rows and leaves the line empty.
    QCOMPARE(table_rows(*app_) == before, !accepted);
    QCOMPARE(app_->status_line()->currentMessage().isEmpty(), accepted);
}

// The edit dialog opens with only the price to change; the price cell takes typing.
void LockedRowsTest::price_stays_editable() {
    EditDialog* dialog = app_->row_editing().open_editor(1);
    for (const std::string_view member :
         {bordereau::kNumero, bordereau::kDesignation, bordereau::kUnite, bordereau::kQuantite}) {
        QVERIFY2(dialog->field(member)->isReadOnly(), member.data());
    }
    QVERIFY(!dialog->field(bordereau::kPrixUnit)->isReadOnly());
    QCOMPARE(dialog->focusWidget(), dialog->field(bordereau::kPrixUnit));
    // The decimal comma is read as a decimal point: 45,5 is stored as 45.5.
    dialog->field(bordereau::kPrixUnit)->set_whole_text(QStringLiteral("45,5"));
    dialog->save_button()->click();
    flush_deletions();
    type_in_cell(*app_, 2, 4, QStringLiteral("120"));

    // Comparing the raw text shows more than the new price: the member order and spellings such as
    // 12.0 survive the edit.
    QCOMPARE(QString::fromStdString(std::string(table_rows(*app_).text(1))),
             QStringLiteral(R"({"numero": "1.01", "designation": "Fouilles", "unite": "m³", )"
                            R"("quantite": 12.0, "prix_unit": 45.5})"));
    QCOMPARE(QString::fromStdString(std::string(table_rows(*app_).text(2))),
             QStringLiteral(R"({"numero": "1.02", "designation": "Semelles", "unite": "m³", )"
                            R"("quantite": 3.0, "prix_unit": 120.0})"));
    // One step for the dialog and one for the cell.
    QCOMPARE(app_->document().undo_stack().count(), 2);
    // Nothing refused: the status line only says that no row is left to price.
    QCOMPARE(app_->status_line()->currentMessage(),
             QStringLiteral("Toutes les lignes ont un prix."));
    // Header texts stay free too.
    app_->document().set_header(0, QStringLiteral("École Jules Ferry"));
    QCOMPARE(app_->document().project().project_name, std::string("École Jules Ferry"));
}

// Unlocking asks first, is one step, and is saved; undoing it locks again.
void LockedRowsTest::unlock_then_undo_relocks() {
    QAction* unlock = action(*app_, "unlock_action");
    QVERIFY(unlock->isEnabled());
    QVERIFY(bordereau::test::window_part<QLabel>(*app_, "lock_label")->isVisible());

    // The first answer is no: the question is recorded, and the lock must hold.
    dialogs_->yes_no_answers.push_back(false);
    unlock->trigger();
    QCOMPARE(dialogs_->messages.size(), 1);
    QCOMPARE(dialogs_->messages.constFirst().kind, FakeDialogs::Kind::Question);
    QVERIFY(app_->document().rows_locked());

    dialogs_->yes_no_answers.push_back(true);
    unlock->trigger();
    QVERIFY(!app_->document().rows_locked());
    QVERIFY(!unlock->isEnabled());
    QVERIFY(!bordereau::test::window_part<QLabel>(*app_, "lock_label")->isVisible());
    app_->actions.save->trigger();
    // Unlocking removes the member from the file altogether instead of writing it as false.
    QVERIFY(!file_bytes(path_).contains("bordereau_impose"));
    app_->table().select_positions({2});
    // Now that the lock is off, the same command that is refused elsewhere takes the rows from 3
    // to 2.
    action(*app_, "delete_action")->trigger();
    QCOMPARE(table_rows(*app_).size(), std::size_t{2});

    app_->document().undo_stack().undo(); // the row comes back
    app_->document().undo_stack().undo(); // the lock comes back
    QVERIFY(app_->document().rows_locked());
    QVERIFY(unlock->isEnabled());
    app_->table().select_positions({2});
    // With the lock back, deletion is refused again and the count stays at 3.
    action(*app_, "delete_action")->trigger();
    QCOMPARE(table_rows(*app_).size(), std::size_t{3});
    app_->actions.save->trigger();
    QVERIFY(file_bytes(path_).contains("\"bordereau_impose\": true"));
}

// The lock keeps the buyer's quantities but lets the bidder type the one the buyer left empty,
// in the table and in the edit dialog; a buyer's mention shows in the price and amount cells.
void LockedRowsTest::bidders_quantity_and_buyers_mention() {
    const QString path = folder_.filePath(QStringLiteral("college.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(kBidderProject);
    file.close();
    app_->files().open_file(path);
    QVERIFY(app_->document().rows_locked());
    const QAbstractItemModel* model = price_table(*app_)->model();
    QCOMPARE(model->index(2, 4).data().toString(), QStringLiteral("PM"));
    QCOMPARE(model->index(2, 5).data().toString(), QStringLiteral("PM"));
    // Row 1 has no quantity and is marked quantite_soumissionnaire, so its cell is editable; row 0
    // carries the buyer's 12.0 and is not.
    QVERIFY(model->index(1, 3).flags().testFlag(Qt::ItemIsEditable));
    QVERIFY(!model->index(0, 3).flags().testFlag(Qt::ItemIsEditable));

    type_in_cell(*app_, 1, 3, QStringLiteral("4"));
    // The new quantity is added after the existing members, and the typed 4 is written as 4.0.
    QCOMPARE(QString::fromStdString(std::string(table_rows(*app_).text(1))),
             QStringLiteral(R"({"designation": "Béton", "unite": "m³", "prix_unit": 50.0, )"
                            R"("quantite_soumissionnaire": true, "quantite": 4.0})"));
    // The amount follows the typed quantity: 50.0 × 4 = 200.00.
    QCOMPARE(model->index(1, 5).data().toString(), QStringLiteral("200.00"));
    QVERIFY(app_->status_line()->currentMessage().isEmpty());

    type_in_cell(*app_, 0, 3, QStringLiteral("5"));
    QCOMPARE(app_->status_line()->currentMessage(), QString::fromUtf8(kRefusal));
    // Still the single step from the accepted quantity; the refused one added none.
    QCOMPARE(app_->document().undo_stack().count(), 1);

    EditDialog* dialog = app_->row_editing().open_editor(1);
    QVERIFY(!dialog->field(bordereau::kQuantite)->isReadOnly());
    QVERIFY(dialog->field(bordereau::kDesignation)->isReadOnly());
    // A quantity already typed by the bidder stays open to change, here from 4 to 6.
    dialog->field(bordereau::kQuantite)->set_whole_text(QStringLiteral("6"));
    dialog->save_button()->click();
    flush_deletions();
    QCOMPARE(model->index(1, 3).data().toString(), QStringLiteral("6.00"));
    QCOMPARE(app_->document().undo_stack().count(), 2);

    // The bidder's quantity frees nothing else of the row.
    bordereau::JsonValue renamed = bordereau::parse_json(table_rows(*app_).text(1));
    // Only the designation differs from the current row, so the refusal can come from nothing
    // else.
    bordereau::set_member(renamed, bordereau::kDesignation, "Béton armé");
    QVERIFY(!app_->document().edit_row(1, renamed));
    QCOMPARE(app_->document().undo_stack().count(), 2);
}

// Supplies a main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(LockedRowsTest)
#include "locked_rows_test.moc"
