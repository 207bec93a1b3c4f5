/*
 * Checks the two actions that turn price rows into sections and back, in a real main window whose
 * dialogs are answered by FakeDialogs. Each test starts from the same five rows, queues the level
 * to be given, selects rows and triggers an action by name or by key. The result is read back from
 * the document as one compact JSON text per row, so a member lost, added or moved shows up as a
 * difference. Undo steps, the selection and the number of questions asked are checked as well.
 */
#include "fake_dialogs.h"
#include "model/price_row.h"
#include "ui/main_window.h"
#include "ui/price_table_view.h"
#include "ui/project_document.h"
#include "window_parts.h"
#include "json/json_reader.h"

#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QUndoStack>

#include <memory>
#include <optional>
#include <string>

using bordereau::MainWindow;
using bordereau::Positions;
using bordereau::RowKind;
using bordereau::RowList;
using bordereau::SectionFields;
using bordereau::test::FakeDialogs;
using bordereau::test::flush_deletions;
using bordereau::test::price_table;
using bordereau::test::start_with_rows;
using bordereau::test::table_rows;

namespace {

// A buyer's list as pasted: lot and chapter titles arrived as priced lines.
constexpr const char* kRows = R"([
    {"numero": "1", "designation": "LOT 1 GROS ŒUVRE", "unite": "", "quantite": 1.0,
     "prix_unit": 0.0, "ref": "x"},
    {"numero": "1.1.01", "designation": "Fouilles", "unite": "m³", "quantite": 12.0,
     "prix_unit": 40.0},
    {"designation": "Béton", "section": 2, "ref": "b"},
    {"designation": "Semelles", "unite": "m³", "quantite": 3.0, "prix_unit": 0.0},
    {"designation": "LOT 2", "section": 1}])";

// Comparing serialized rows rather than parsed values also catches a change in member order or in
// how a number is written.
QStringList texts(const RowList& rows) {
    QStringList all;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        all << QString::fromStdString(std::string(rows.text(i)));
    }
    return all;
}

// The rows with `changed` put in place of some of them (row number → compact text).
QStringList with(const QStringList& rows, const QList<QPair<int, QString>>& changed) {
    // Works on a copy, so rows absent from the list are expected to stay exactly as they were.
    QStringList result = rows;
    for (const auto& [row, text] : changed) {
        result[row] = text;
    }
    return result;
}

// Rows replaced: row number → compact text.
using Changes = QList<QPair<int, QString>>;

} // namespace

// Qt Test carries table values in its meta-type system; these declarations let addColumn and
// QFETCH use the two types.
Q_DECLARE_METATYPE(Positions)
Q_DECLARE_METATYPE(std::optional<SectionFields>)

class RowConversionTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void convert_data();
    void convert();
    void keys_and_level_asked_once();

private:
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<MainWindow> app_;
};

// The dialogs are made first because the window is built on a reference to them.
void RowConversionTest::init() {
    dialogs_ = std::make_unique<FakeDialogs>();
    app_ = std::make_unique<MainWindow>(*dialogs_);
    start_with_rows(*app_, RowList(bordereau::parse_json(kRows).as_array()));
}

// Reverse order of init(): the window goes first, then deletions still pending are run, and the
// dialogs it referred to go last.
void RowConversionTest::cleanup() {
    app_.reset();
    flush_deletions();
    dialogs_.reset();
}

void RowConversionTest::convert_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<Positions>("selected");
    QTest::addColumn<std::optional<SectionFields>>("level");
    QTest::addColumn<Changes>("changed");

    // The title is left empty and marked as not asked, so an answer carries nothing but the level.
    const auto answer = [](RowKind kind) {
        return std::optional<SectionFields>(SectionFields{{}, kind, false});
    };
    // Quantity and price are dropped and "section": 1 is added at the end; the empty unit and the
    // "ref" member stay.
    QTest::newRow("a price row into a lot, its members kept but quantity and price")
        << "to_section_action" << Positions{0} << answer(RowKind::Lot)
        << Changes{{0, R"({"numero": "1", "designation": "LOT 1 GROS ŒUVRE", "unite": "", )"
                       R"("ref": "x", "section": 1})"}};
    // Row 2 is selected too but is already a section, so it has no entry among the changes and
    // must keep its text.
    QTest::newRow("price rows into chapters, section rows left alone")
        << "to_section_action" << Positions{1, 2, 3} << answer(RowKind::Chapter)
        << Changes{{1, R"({"numero": "1.1.01", "designation": "Fouilles", "unite": "m³", )"
                       R"("section": 2})"},
                   {3, R"({"designation": "Semelles", "unite": "m³", "section": 2})"}};
    QTest::newRow("level not given: nothing")
        << "to_section_action" << Positions{0} << std::optional<SectionFields>() << Changes{};
    // The old quantity and price are not recovered: a converted section gets quantity 1.0 and
    // price 0.0, appended after the members it keeps.
    QTest::newRow("sections into price rows as a new row has them, price rows left alone")
        << "to_price_row_action" << Positions{1, 2, 4} << std::optional<SectionFields>()
        << Changes{
               {2, R"({"designation": "Béton", "ref": "b", "quantite": 1.0, "prix_unit": 0.0})"},
               {4, R"({"designation": "LOT 2", "quantite": 1.0, "prix_unit": 0.0})"}};
}

// One step, undone to the very bytes and redone to the same rows.
void RowConversionTest::convert() {
    QFETCH(QString, action);
    QFETCH(Positions, selected);
    QFETCH(std::optional<SectionFields>, level);
    QFETCH(Changes, changed);
    // An empty level is queued as well and acts as a cancelled question, after which nothing may
    // change.
    dialogs_->section_answers.push_back(level);
    const QStringList before = texts(table_rows(*app_));
    app_->table().select_positions(selected);

    app_->findChild<QAction*>(action)->trigger();
    const QStringList expected = with(before, changed);
    QCOMPARE(texts(table_rows(*app_)), expected);
    // A conversion is one undo step however many rows it touches, and one that changes nothing
    // leaves no step.
    QCOMPARE(app_->document().undo_stack().count(), changed.isEmpty() ? 0 : 1);
    QCOMPARE(app_->table().selected_positions(), selected);
    // A row made a section shows its title across the row and no amount of its own.
    for (const auto& [row, text] : changed) {
        // The expected kind is derived from the expected text: a row holding a "section" member
        // must no longer be a price row, and one without it must be.
        const bool section = text.contains(QStringLiteral("\"section\""));
        QCOMPARE(table_rows(*app_).kind(static_cast<std::size_t>(row)) != RowKind::Price, section);
    }
    if (changed.isEmpty()) {
        return;
    }
    app_->document().undo_stack().undo();
    QCOMPARE(texts(table_rows(*app_)), before);
    app_->document().undo_stack().redo();
    QCOMPARE(texts(table_rows(*app_)), expected);
}

// The keys reach both actions from the table; the level is asked once for all the rows, with
// no title to type, and offered as a chapter below another section.
void RowConversionTest::keys_and_level_asked_once() {
    app_->show();
    // Key presses reach the window's shortcuts once it is active and the table has the focus.
    QVERIFY(QTest::qWaitForWindowActive(app_.get()));
    QTableView* tree = price_table(*app_);
    tree->setFocus();
    app_->table().select_positions({1, 3});
    dialogs_->section_answers.emplace_back(SectionFields{{}, RowKind::Chapter, false});
    QTest::keyClick(tree, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(dialogs_->section_requests.size(), 1);
    QVERIFY(!dialogs_->section_requests.constFirst().initial.title_asked);
    // Row 0 is still a priced line, so no section stands above row 1 and the level offered is a
    // lot.
    QCOMPARE(dialogs_->section_requests.constFirst().initial.kind, RowKind::Lot);
    QCOMPARE(table_rows(*app_).kind(1), RowKind::Chapter);
    QCOMPARE(table_rows(*app_).kind(3), RowKind::Chapter);
    // The title cell of the new section covers four columns, starting at column 1.
    QCOMPARE(tree->columnSpan(3, 1), 4);

    app_->table().select_positions({3});
    // An answer is queued although none should be needed; the request count staying at 1 is what
    // proves that no question was put.
    dialogs_->section_answers.emplace_back(SectionFields{{}, RowKind::Lot, false});
    QTest::keyClick(tree, Qt::Key_T, Qt::ControlModifier);
    // Already a section: nothing asked, nothing done.
    QCOMPARE(dialogs_->section_requests.size(), 1);

    app_->table().select_positions({1, 3});
    QTest::keyClick(tree, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(table_rows(*app_).kind(1), RowKind::Price);
    QCOMPARE(table_rows(*app_).kind(3), RowKind::Price);
    // One step for the conversion to chapters and one for the way back; the key press on the
    // existing section added none.
    QCOMPARE(app_->document().undo_stack().count(), 2);
}

QTEST_MAIN(RowConversionTest)
#include "row_conversion_test.moc"
