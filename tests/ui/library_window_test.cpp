/*
 * Exercises the price library through the main window: a past job is saved and its prices learned,
 * then they are searched, inserted, applied or proposed for other rows. Each test gets its own
 * temporary folder, library path and cleared settings. The helpers are used in order: window()
 * chooses the library, save_past_job() teaches it and search() types a query. Learning and
 * searching end after the call that starts them, so a test waits for the status text or the number
 * of results before reading anything. Rows are then compared as JSON text, often along with the
 * number of undo steps.
 */
#include "buildup/resource_line.h"
#include "fake_dialogs.h"
#include "library/learned_project.h"
#include "library/price_library.h"
#include "model/price_row.h"
#include "model/project.h"
#include "ui/build_up_dock.h"
#include "ui/build_up_lines_model.h"
#include "ui/file_path.h"
#include "ui/library_dock.h"
#include "ui/library_results_model.h"
#include "ui/library_settings.h"
#include "ui/main_window.h"
#include "ui/price_table_view.h"
#include "ui/project_document.h"
#include "ui/proposal_review_dialog.h"
#include "ui/resource_search.h"
#include "window_parts.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <memory>
#include <string>
#include <vector>

using bordereau::LibraryDock;
using bordereau::MainWindow;
using bordereau::make_row;
using bordereau::make_section;
using bordereau::Project;
using bordereau::ProposalReviewDialog;
using bordereau::RowKind;
using bordereau::RowList;
using bordereau::test::FakeDialogs;
using bordereau::test::start_with_rows;
using bordereau::test::table_rows;
using bordereau::test::window_part;

namespace {

// Shared by the past job and the expected rows, so both sides are spelled alike. The queries leave
// out accents and change case on purpose.
const std::string kBeton = "Béton armé pour fondations";
const std::string kEnduit = "Enduit extérieur au mortier de ciment";
const std::string kPeinture = "Peinture acrylique sur murs intérieurs";

// The past job the library learns from: five priced rows and one without a price.
RowList past_rows() {
    RowList rows;
    rows.push_back(make_row(kBeton, "m³", 12.0, 1200.0));
    rows.push_back(make_row(kEnduit, "m²", 300.0, 85.0));
    rows.push_back(make_row(kPeinture, "m²", 150.0, 40.0));
    rows.push_back(make_row("Fouilles en rigole", "m³", 30.0, 95.0));
    rows.push_back(make_row("Menuiserie aluminium", "U", 4.0, 2500.0));
    // A unit price of 0 counts as no price, so six rows give the "5 prix appris" that tests wait
    // for.
    rows.push_back(make_row("Ligne sans prix", "U", 1.0, 0.0));
    return rows;
}

// The concrete's build-up in the past job: labour, material with waste, and plant.
constexpr std::string_view kBetonBuildUp =
    R"([{"nature": "MO", "designation": "Maçon qualifié", "unite": "h", "quantite": 0.8, )"
    R"("prix": 45.0}, {"nature": "MAT", "designation": "Béton prêt à l'emploi B25", "unite": )"
    R"("m³", "quantite": 1.0, "prix": 880.0, "perte": 0.05}, {"nature": "MATL", )"
    R"("designation": "Bétonnière 350 l", "unite": "h", "quantite": 0.2, "prix": 35.0}])";

// `row` with `build_up` (a JSON list) as its "sous_detail".
bordereau::JsonValue with_build_up(bordereau::JsonValue row, std::string_view build_up) {
    // The row is taken by value, so the caller's row keeps its own content and the result is a
    // changed copy.
    bordereau::set_member(row, bordereau::kSousDetail, bordereau::parse_json(build_up));
    return row;
}

// The past job whose concrete was priced from its build-up.
RowList built_up_past_rows() {
    RowList rows = past_rows();
    // Only the build-up is added: the concrete keeps its learned price of 1200, which the tests
    // rely on.
    rows.replace(0, with_build_up(rows[0], kBetonBuildUp));
    return rows;
}

// Row `row`'s build-up as compact JSON, "absent" when it has none.
std::string build_up_of(const RowList& rows, std::size_t row) {
    const bordereau::JsonValue fields = bordereau::parse_json(rows.text(row));
    const bordereau::JsonValue* build_up = fields.find(bordereau::kSousDetail);
    // The bare word absent is not valid JSON, so it cannot be confused with a build-up that is
    // there. A build-up found is written, parsed and written again, to end in the same form
    // compact() gives.
    return build_up == nullptr
               ? std::string("absent")
               : bordereau::to_json(bordereau::parse_json(bordereau::to_json(*build_up, "")), "");
}

// Brings a literal to the form build_up_of returns, so that spacing in the test's JSON does not
// matter.
std::string compact(std::string_view json) {
    return bordereau::to_json(bordereau::parse_json(json), "");
}

QString status_of(const MainWindow& app) {
    return window_part<QStatusBar>(app, "status_bar")->currentMessage();
}

std::vector<std::string> row_texts(const RowList& rows) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        texts.emplace_back(rows.text(i));
    }
    return texts;
}

// How many articles the panel shows.
int found(const MainWindow& app) {
    // Counts what is shown at the moment. A search answers later, so callers wait for the expected
    // number and do not read it once.
    return app.library_dock()->results().rowCount();
}

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    // Gives an empty array when the file cannot be opened, which can never equal the non-empty
    // bytes the tests compare it with.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The window's way to the price library: learning on save, the "Bibliothèque" panel that
// searches and inserts, and the review of proposed prices, each change one step to undo.
class LibraryWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void results_model_holds_to_the_model_rules();
    void saving_teaches_the_panel_which_inserts_in_one_step();
    void ctrl_return_gives_the_selected_price_rows_the_last_price();
    void ctrl_return_asks_first_for_rows_of_another_unit();
    void proposals_reviewed_and_undone_in_one_step_data();
    void proposals_reviewed_and_undone_in_one_step();
    void proposals_reviewed_by_keyboard_alone();
    void imposed_rows_refuse_an_insert_but_take_a_price();
    void a_damaged_library_is_refused_untouched_and_never_stops_saving();
    void learning_on_save_can_be_turned_off();
    void the_default_library_is_the_command_line_s();
    void a_read_only_library_is_searched_and_says_it_cannot_learn();
    void a_pasted_flood_is_searched_while_learning_waits_for_the_lock();
    void only_the_latest_search_is_shown();
    void return_at_once_acts_on_the_text_typed();
    void proposals_for_rows_changed_meanwhile_are_dropped();
    void a_build_up_comes_along_when_inserted_or_proposed();
    void resources_are_found_and_added_to_the_build_up_by_keyboard();

private:
    // A window using the library at library_ (chosen as a user would), its dialogs answered
    // by dialogs_.
    std::unique_ptr<MainWindow> window();
    // Saves `rows` as the project "Villa Haddad" in the temporary folder, through the window.
    void save_past_job(MainWindow& app, RowList rows = past_rows());
    // Shows the panel and types `text` in its search field.
    static void search(MainWindow& app, const QString& text);

    // Held by pointer so that init can give each test a fresh folder and cleanup can delete it.
    std::unique_ptr<QTemporaryDir> folder_;
    QString library_;
    // Kept for the whole run and used by the windows the tests make, so answers queued after a
    // window was made still reach it. What one test leaves in it has to be cleared before the
    // next.
    FakeDialogs dialogs_;
};

void LibraryWindowTest::init() {
    // The settings keep the chosen library and whether saving teaches it. Cleared, they give each
    // test the defaults whatever ran before.
    QSettings().clear();
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    // Only a path so far: no file is made here. A test may point it elsewhere before it calls
    // window().
    library_ = folder_->filePath(QStringLiteral("bibliotheque.sqlite"));
    // The default library lives in the user's data folder: a temporary one here.
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder_->filePath(QStringLiteral("donnees"))));
    dialogs_.messages.clear();
    dialogs_.file_answers.clear();
}

void LibraryWindowTest::cleanup() {
    // Deletes the folder with its files. A window made by the test is a local of it and is already
    // gone by now.
    folder_.reset();
}

std::unique_ptr<MainWindow> LibraryWindowTest::window() {
    auto app = std::make_unique<MainWindow>(dialogs_);
    // Queued first, because the action asks for the file while it is being triggered.
    dialogs_.file_answers << library_;
    app->actions.choose_library->trigger();
    // Opened on the library's thread; chosen once the settings keep it.
    if (!QTest::qWaitFor([this] { return bordereau::LibrarySettings::file() == library_; })) {
        QTest::qFail("la bibliothèque choisie n'a pas été ouverte", __FILE__, __LINE__);
    }
    return app;
}

void LibraryWindowTest::save_past_job(MainWindow& app, RowList rows) {
    // Starts from a copy of the window's project, so that everything but the name and the rows
    // stays as the window had it.
    Project project = app.document().project();
    project.project_name = "Villa Haddad";
    project.rows = std::move(rows);
    bordereau::test::show_project(app, std::move(project));
    dialogs_.file_answers << folder_->filePath(QStringLiteral("villa.json"));
    app.actions.save_as->trigger();
    // Saving is over when the trigger returns, while learning still goes on.
    QVERIFY(!app.document().is_modified());
    // Learned on the library's thread: done once the window says so.
    if (app.actions.learn_on_save->isChecked()) {
        // Waited for only while learning on save is on, since with it off this text would not
        // come. The number of prices is left out, so any rows may be passed in. Afterwards the
        // window still shows the saved job, unmodified.
        QTRY_VERIFY2(status_of(app).contains(QStringLiteral("prix appris")),
                     qPrintable(status_of(app)));
    }
}

void LibraryWindowTest::search(MainWindow& app, const QString& text) {
    // The action is a toggle: triggering it with the panel already open would close it.
    if (!app.actions.library_dock->isChecked()) {
        app.actions.library_dock->trigger();
    }
    auto* field = window_part<QLineEdit>(app, "library_search");
    // The old text goes first, then the new one is typed key by key, as a user would. The function
    // returns without waiting for the answer, so the caller has to.
    field->clear();
    QTest::keyClicks(field, text);
}

void LibraryWindowTest::results_model_holds_to_the_model_rules() {
    bordereau::LibraryResultsModel model;
    // Watches the model through both calls of set_hits and the change of figures, and reports a
    // broken rule as a failure of this test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    bordereau::library::SearchHit hit;
    hit.designation = kBeton;
    hit.unite = "m³";
    hit.last_price = 1234.5;
    hit.currency = "MAD";
    hit.median = 1200.0;
    hit.count = 3;
    hit.last_date = "01/05/2026";
    // The project's name holds markup to show that the model passes it on unchanged, neither
    // stripped nor escaped.
    hit.project = "Villa <b>Haddad</b>";
    // The hit is given twice and the cells are read from row 1, so the second row has to be filled
    // like the first.
    model.set_hits({hit, hit});
    QCOMPARE(model.rowCount(), 2);
    using Column = bordereau::LibraryResultsModel::Column;
    const auto cell = [&](Column column) {
        return model.index(1, static_cast<int>(column)).data().toString();
    };
    QCOMPARE(cell(Column::Designation), QString::fromStdString(kBeton));
    // 1234.5 is shown with a thousands comma, two decimals and its currency, while the median goes
    // without a currency.
    QCOMPARE(cell(Column::LastPrice), QStringLiteral("1,234.50 MAD"));
    QCOMPARE(cell(Column::Median), QStringLiteral("1,200.00"));
    QCOMPARE(cell(Column::Count), QStringLiteral("3"));
    QCOMPARE(cell(Column::Project), QStringLiteral("Villa <b>Haddad</b>"));
    // With French figures the same median, 1200, turns into "1 200,00": a no-break space (U+00A0)
    // groups the thousands and a comma marks the decimals.
    model.set_figures(bordereau::Figures::French);
    QCOMPARE(cell(Column::Median), QStringLiteral("1") + QChar(0x00A0) + QStringLiteral("200,00"));
    model.set_hits({});
    QCOMPARE(model.rowCount(), 0);
}

void LibraryWindowTest::saving_teaches_the_panel_which_inserts_in_one_step() {
    auto app = window();
    save_past_job(*app);
    QTRY_VERIFY2(status_of(*app).contains(QStringLiteral("5 prix appris")),
                 qPrintable(status_of(*app)));

    // Accents and case aside, a word's start is enough; the unit narrows.
    search(*app, QStringLiteral("beton fondation"));
    QTRY_COMPARE(found(*app), 1);
    // The words are in the opposite order to the article's and one is in capitals, yet it is still
    // found.
    search(*app, QStringLiteral("MORTIER enduit"));
    QTRY_COMPARE(found(*app), 1);
    // The article is priced by the m², so asking for m3 as well leaves nothing.
    window_part<QLineEdit>(*app, "library_unit")->setText(QStringLiteral("m3"));
    QTRY_COMPARE(found(*app), 0);
    // The unit would go on narrowing the next searches, so it is emptied first.
    window_part<QLineEdit>(*app, "library_unit")->clear();
    search(*app, QStringLiteral("beton fond"));
    QTRY_COMPARE(found(*app), 1);
    QCOMPARE(app->library_dock()->results().hits().front().designation, kBeton);

    // Return puts the article below the current row, with a new row's quantity.
    const std::vector<std::string> before = row_texts(table_rows(*app));
    app->table().select_positions({0});
    QTest::keyClick(window_part<QLineEdit>(*app, "library_search"), Qt::Key_Return);
    RowList expected;
    // The expected row is built by make_row, like the window's own rows, so the texts can match
    // exactly. The learned quantity of 12 is not taken over, only the price of 1200.
    expected.push_back(make_row(kBeton, "m³", 1.0, 1200.0));
    QCOMPARE(table_rows(*app).size(), before.size() + 1);
    QCOMPARE(table_rows(*app).text(1), expected.text(0));
    // The inserted row becomes the selection, right below row 0, which was current.
    QCOMPARE(app->table().selected_positions(), (bordereau::Positions{1}));
    QCOMPARE(app->actions.undo->text(), QStringLiteral("Annuler Insérer depuis la bibliothèque"));
    app->actions.undo->trigger();
    QCOMPARE(row_texts(table_rows(*app)), before);
    // Undoing the only step leads back to the state that was saved, so the project no longer
    // counts as modified.
    QVERIFY(!app->document().is_modified());
}

void LibraryWindowTest::ctrl_return_gives_the_selected_price_rows_the_last_price() {
    auto app = window();
    save_past_job(*app);
    RowList rows;
    rows.push_back(make_row("Enduit façade", "m²", 10.0, 0.0));
    rows.push_back(make_section("Lot 2", RowKind::Lot));
    rows.push_back(make_row("Enduit pignon", "m²", 20.0, 70.0));
    rows.push_back(make_row("Autre", "U", 1.0, 5.0));
    // Replaces the rows of the window only. What the library learned from the past job stays
    // available.
    start_with_rows(*app, rows);
    search(*app, QStringLiteral("enduit"));
    QTRY_COMPARE(found(*app), 1);
    // The selection takes in the lot at row 1, which has no price to receive and must come through
    // unchanged.
    app->table().select_positions({0, 1, 2});

    QTest::keyClick(window_part<QLineEdit>(*app, "library_search"), Qt::Key_Return,
                    Qt::ControlModifier);
    RowList expected;
    expected.push_back(make_row("Enduit façade", "m²", 10.0, 85.0));
    expected.push_back(make_section("Lot 2", RowKind::Lot));
    // A price already there is replaced, 70 by 85. The last row was not selected and keeps its 5.
    expected.push_back(make_row("Enduit pignon", "m²", 20.0, 85.0));
    expected.push_back(make_row("Autre", "U", 1.0, 5.0));
    QCOMPARE(row_texts(table_rows(*app)), row_texts(expected));
    // Two rows are priced, but one undo takes both back.
    QCOMPARE(app->document().undo_stack().count(), 1);
    app->actions.undo->trigger();
    QCOMPARE(row_texts(table_rows(*app)), row_texts(rows));
}

// "M2" is the article's m²; "ml" is not, and the price is written only when the user says so.
void LibraryWindowTest::ctrl_return_asks_first_for_rows_of_another_unit() {
    auto app = window();
    save_past_job(*app);
    RowList rows;
    rows.push_back(make_row("Enduit façade", "M2", 10.0, 0.0));
    rows.push_back(make_row("Enduit de bandeau", "ml", 20.0, 0.0));
    start_with_rows(*app, rows);
    search(*app, QStringLiteral("enduit"));
    QTRY_COMPARE(found(*app), 1);
    auto* field = window_part<QLineEdit>(*app, "library_search");

    app->table().select_positions({0});
    // Earlier messages are dropped, so those counted below come from the keys pressed here.
    dialogs_.messages.clear();
    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
    // value(0) gives an empty message when the list has none, so building the text for the failure
    // case does no harm on success.
    QVERIFY2(dialogs_.messages.isEmpty(), qPrintable(dialogs_.messages.value(0).text));
    QCOMPARE(app->document().rows().factors(0).unit_price, 85.0);

    app->table().select_positions({1});
    // The answer is no: the row keeps its price of 0 and no undo step is added. The one step
    // counted below is that of the "M2" row.
    dialogs_.yes_no_answers = {false};
    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(dialogs_.messages.size(), 1);
    QCOMPARE(dialogs_.messages[0].kind, FakeDialogs::Kind::Question);
    // The question names both units, the article's and the rows', so the user can judge whether
    // the price still fits.
    QCOMPARE(dialogs_.messages[0].text,
             QStringLiteral("L'article « %1 » est en « m² », les lignes sélectionnées en « ml ». "
                            "Appliquer quand même son prix ?")
                 .arg(QString::fromStdString(kEnduit)));
    QCOMPARE(app->document().rows().factors(1).unit_price, 0.0);
    QCOMPARE(app->document().undo_stack().count(), 1);

    dialogs_.yes_no_answers = {true};
    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(app->document().rows().factors(1).unit_price, 85.0);
    QCOMPARE(app->document().undo_stack().count(), 2);
}

void LibraryWindowTest::proposals_reviewed_and_undone_in_one_step_data() {
    // The columns are the selected rows, the number of proposals expected, the button pressed and
    // the unit prices of the four rows afterwards.
    QTest::addColumn<bordereau::Positions>("selected");
    QTest::addColumn<int>("proposed");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<std::vector<double>>("prices");
    // Of the rows without a price, the carrelage has no match; the first proposal is unchecked
    // before answering.
    QTest::newRow("accept checked")
        << bordereau::Positions{} << 2 << "checked" << std::vector<double>{0.0, 85.0, 0.0, 50.0};
    // Accepting all takes in the proposal that was unchecked, hence 1200 in the first row, where
    // accepting the checked ones leaves 0.
    QTest::newRow("accept all") << bordereau::Positions{} << 2 << "all"
                                << std::vector<double>{1200.0, 85.0, 0.0, 50.0};
    // With several rows selected only those are looked at: of rows 1 to 3, one has no price and a
    // match. The concrete in row 0 is outside the selection and keeps 0.
    QTest::newRow("several rows selected")
        << bordereau::Positions{1, 2, 3} << 1 << "all" << std::vector<double>{0.0, 85.0, 0.0, 50.0};
    // A single selected row does not narrow the search: it is merely where the user stands. The
    // whole table is looked at, giving 2 proposals as with no selection.
    QTest::newRow("one row selected")
        << bordereau::Positions{3} << 2 << "all" << std::vector<double>{1200.0, 85.0, 0.0, 50.0};
    QTest::newRow("cancel") << bordereau::Positions{} << 2 << "cancel"
                            << std::vector<double>{0.0, 0.0, 0.0, 50.0};
}

void LibraryWindowTest::proposals_reviewed_and_undone_in_one_step() {
    QFETCH(bordereau::Positions, selected);
    QFETCH(int, proposed);
    QFETCH(QString, answer);
    QFETCH(std::vector<double>, prices);

    auto app = window();
    save_past_job(*app);
    const std::vector<std::string> designations{"Béton armé pour les fondations",
                                                "Enduit extérieur mortier de ciment",
                                                "Carrelage en grès cérame", kPeinture};
    const std::vector<std::string> units{"m³", "m²", "m²", "m²"};
    RowList rows;
    for (std::size_t i = 0; i < designations.size(); ++i) {
        // Only the last row has a price, 50. The library knows the same article at 40, but a row
        // already priced gets no proposal, so the 50 has to survive every answer.
        rows.push_back(make_row(designations[i], units[i], 2.0, i == 3 ? 50.0 : 0.0));
    }
    start_with_rows(*app, rows);
    app->table().select_positions(selected);

    app->actions.propose_prices->trigger();
    // The proposals are worked out after the trigger returns, so the dialog is waited for. Should
    // it not open, the status text is shown with the failure.
    QTRY_VERIFY2(app->findChild<ProposalReviewDialog*>() != nullptr, qPrintable(status_of(*app)));
    auto* review = app->findChild<ProposalReviewDialog*>();
    QCOMPARE(review->table()->rowCount(), proposed);
    // The first proposal is for the concrete in row 0 when the whole table is looked at.
    // Unchecking it is what tells the two accept buttons apart.
    review->set_checked(0, false);
    if (answer == QStringLiteral("all")) {
        review->accept_all_button()->click();
    } else if (answer == QStringLiteral("checked")) {
        review->accept_checked_button()->click();
    } else {
        review->reject();
    }
    RowList expected;
    for (std::size_t i = 0; i < designations.size(); ++i) {
        expected.push_back(make_row(designations[i], units[i], 2.0, prices[i]));
    }
    QCOMPARE(row_texts(table_rows(*app)), row_texts(expected));
    if (answer == QStringLiteral("cancel")) {
        // Cancelling must leave no step behind, not even an empty one, so there is nothing to undo
        // below.
        QCOMPARE(app->document().undo_stack().count(), 0);
        return;
    }
    QCOMPARE(app->document().undo_stack().count(), 1);
    QCOMPARE(app->actions.undo->text(), QStringLiteral("Annuler Proposer les prix"));
    app->actions.undo->trigger();
    QCOMPARE(row_texts(table_rows(*app)), row_texts(rows));
    QVERIFY(!app->document().is_modified());
}

// The review shows the buyer's numbers and units, the least sure lines first and unchecked
// when in doubt; Space and Return are enough, and the designations take the width gained.
void LibraryWindowTest::proposals_reviewed_by_keyboard_alone() {
    auto app = window();
    save_past_job(*app);
    struct Line {
        const char* numero;
        std::string designation;
        const char* unit;
    };
    const std::vector<Line> lines{
        {"1.1", kBeton, "M3"},
        {"1.2", "Peinture acrylique sur murs extérieurs", "m²"},
        {"1.3", "Fouilles en rigole pour longrines", "m³"},
    };
    RowList rows;
    for (const Line& line : lines) {
        bordereau::JsonValue row = make_row(line.designation, line.unit, 2.0, 0.0);
        // make_row sets no number here, so it is added for the review to show.
        bordereau::set_member(row, bordereau::kNumero,
                              bordereau::JsonValue(std::string(line.numero)));
        rows.push_back(row);
    }
    start_with_rows(*app, rows);

    app->actions.propose_prices->trigger();
    QTRY_VERIFY2(app->findChild<ProposalReviewDialog*>() != nullptr, qPrintable(status_of(*app)));
    auto* review = app->findChild<ProposalReviewDialog*>();
    QTableWidget* table = review->table();
    QCOMPARE(table->rowCount(), 3);
    const auto cell = [table](int row, int column) { return table->item(row, column)->text(); };
    // The order follows the match, 75 %, 80 % and 100 %, not the table's 1.1, 1.2, 1.3.
    QCOMPARE(QStringList({cell(0, 0), cell(1, 0), cell(2, 0)}), QStringList({"1.2", "1.3", "1.1"}));
    // The last unit stays "M3" as the row writes it, although the article found has "m³".
    QCOMPARE(QStringList({cell(0, 1), cell(1, 1), cell(2, 1)}), QStringList({"m²", "m³", "M3"}));
    QCOMPARE(cell(0, 3), QString::fromStdString(kPeinture));
    // The row says "extérieurs" where the article says "intérieurs". The designations are close,
    // but the opposite terms are named under the score, and the line starts unchecked, while the
    // one at 80 % starts checked.
    QCOMPARE(cell(0, 5), QStringLiteral("75 %\ntermes contraires"));
    QCOMPARE(cell(1, 5), QStringLiteral("80 %"));
    QCOMPARE(cell(2, 5), QStringLiteral("100 %"));
    QCOMPARE(table->item(0, 0)->checkState(), Qt::Unchecked);
    QCOMPARE(table->item(1, 0)->checkState(), Qt::Checked);
    // Return has to accept the checked lines only. With autoDefault on, the other button would
    // become the default once it had the focus, and Return would then accept everything.
    QVERIFY(review->accept_checked_button()->isDefault());
    QVERIFY(!review->accept_all_button()->isDefault());
    QVERIFY(!review->accept_all_button()->autoDefault());

    const int designation = table->columnWidth(2);
    const int matched = table->columnWidth(3);
    const int numero = table->columnWidth(0);
    review->resize(review->width() + 400, review->height());
    // Lets the resize be handled before the widths are read again.
    QCoreApplication::processEvents();
    QVERIFY(table->columnWidth(2) > designation);
    QVERIFY(table->columnWidth(3) > matched);
    QCOMPARE(table->columnWidth(0), numero);

    // Checks 1.2, unchecks 1.3, accepts 1.2 and 1.1: rows taken out of their order.
    QTest::keyClick(table, Qt::Key_Space);
    // Moves from 1.2, which the first Space has just checked, to 1.3, so that the next Space
    // unchecks that one.
    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Space);
    QTest::keyClick(table, Qt::Key_Return);
    // The document keeps its own order: row 0 is 1.1 at 1200, row 1 is 1.2 at 40 and row 2 is 1.3,
    // unchecked and still 0. A price written by the review's line number would land in the wrong
    // row.
    QCOMPARE(app->document().rows().factors(0).unit_price, 1200.0);
    QCOMPARE(app->document().rows().factors(1).unit_price, 40.0);
    QCOMPARE(app->document().rows().factors(2).unit_price, 0.0);
    QCOMPARE(app->document().undo_stack().count(), 1);
}

void LibraryWindowTest::imposed_rows_refuse_an_insert_but_take_a_price() {
    auto app = window();
    save_past_job(*app);
    // A changed copy is shown again through the window; the document itself is not edited in
    // place.
    Project imposed = app->document().project();
    imposed.imposed = true;
    imposed.rows = RowList();
    imposed.rows.push_back(make_row("Béton de propreté", "m³", 3.0, 0.0));
    bordereau::test::show_project(*app, std::move(imposed));
    // Counted here and not taken as 0, so the checks below hold whatever steps showing the project
    // left.
    const int steps = app->document().undo_stack().count();
    const std::vector<std::string> before = row_texts(table_rows(*app));

    search(*app, QStringLiteral("beton"));

    QTRY_COMPARE(found(*app), 1);
    app->table().select_positions({0});
    auto* field = window_part<QLineEdit>(*app, "library_search");
    // An imposed project keeps the buyer's list of rows, so the insert is refused: no row, no undo
    // step, only a word in the status bar.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(row_texts(table_rows(*app)), before);
    QCOMPARE(app->document().undo_stack().count(), steps);
    QVERIFY2(status_of(*app).contains(QStringLiteral("imposé")), qPrintable(status_of(*app)));

    // A price does not change the list of rows, so it is still allowed. The units agree, both m³,
    // and no question needs an answer.
    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(table_rows(*app).factors(0).unit_price, 1200.0);
    QCOMPARE(app->document().undo_stack().count(), steps + 1);
}

void LibraryWindowTest::a_damaged_library_is_refused_untouched_and_never_stops_saving() {
    const QString damaged = folder_->filePath(QStringLiteral("abimee.sqlite"));
    // The file begins like an SQLite database and goes on with rubbish. The constructor stops at
    // the end of the text, so the zero byte that closes the 16-byte header is appended apart; with
    // 4080 more bytes that makes 4096.
    QByteArray bytes("SQLite format 3");
    bytes.append('\0');
    bytes.append(QByteArray(4080, 'x'));
    {
        // The inner block closes the file, so its bytes are on disk before anything opens or
        // copies it.
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Chosen, it is refused with its reason; the library in use stays.
    auto app = window();
    save_past_job(*app);
    // Clears what choosing and teaching the library may have left, so that the single message
    // awaited is the refusal.
    dialogs_.messages.clear();
    dialogs_.file_answers << damaged;
    app->actions.choose_library->trigger();
    QTRY_COMPARE(dialogs_.messages.size(), 1);
    QCOMPARE(dialogs_.messages.front().kind, FakeDialogs::Kind::Error);
    QVERIFY2(dialogs_.messages.front().text.contains(damaged),
             qPrintable(dialogs_.messages.front().text));
    // Opening must not repair or rewrite the file: it has to stay as it was, byte for byte.
    QCOMPARE(file_bytes(damaged), bytes);
    // The library taught before still answers, so the refused choice did not replace it.
    search(*app, QStringLiteral("peinture"));
    QTRY_COMPARE(found(*app), 1);
    // The first window has to let go of the library before its file is taken away and replaced.
    app.reset();

    // The library damaged between two runs: the project is still saved, the reason said.
    QVERIFY(QFile::remove(library_));
    // SQLite may keep these side files next to the database. Left behind, they would belong to the
    // old file and not to the copy put in its place. They may well not exist, so the result is not
    // checked.
    QFile::remove(library_ + QStringLiteral("-wal"));
    QFile::remove(library_ + QStringLiteral("-shm"));
    QVERIFY(QFile::copy(damaged, library_));
    // Made directly and not through window(): it takes the library's path from the settings the
    // first window left.
    MainWindow next(dialogs_);
    start_with_rows(next, past_rows());
    const QString saved = folder_->filePath(QStringLiteral("autre.json"));
    dialogs_.file_answers << saved;
    next.actions.save_as->trigger();
    QVERIFY(QFile::exists(saved));
    QVERIFY(!next.document().is_modified());
    // Saving has already succeeded; the failed learning is reported afterwards, with the library's
    // path.
    QTRY_VERIFY2(status_of(next).contains(library_), qPrintable(status_of(next)));
    QCOMPARE(file_bytes(library_), bytes);
}

void LibraryWindowTest::learning_on_save_can_be_turned_off() {
    auto app = window();
    QVERIFY(app->actions.learn_on_save->isChecked());
    // The action starts checked, so one trigger turns it off. save_past_job sees that and does not
    // wait for a message.
    app->actions.learn_on_save->trigger();
    save_past_job(*app);
    search(*app, QStringLiteral("peinture"));
    QTRY_COMPARE(found(*app), 0);

    // The choice holds for the next window; the action learns all the same.
    app.reset();
    // The settings are not cleared between the two windows, so this one has to start with learning
    // turned off.
    MainWindow next(dialogs_);
    QVERIFY(!next.actions.learn_on_save->isChecked());
    start_with_rows(next, past_rows());
    // Learning asked for by the user does not depend on the setting, which stays off.
    next.actions.learn_prices->trigger();
    search(next, QStringLiteral("peinture"));
    QTRY_COMPARE(found(next), 1);
}

void LibraryWindowTest::the_default_library_is_the_command_line_s() {
    // No library is chosen here, so the window falls back on the default one.
    MainWindow app(dialogs_);
    start_with_rows(app, past_rows());
    app.actions.learn_prices->trigger();
    QTRY_VERIFY2(status_of(app).contains(QStringLiteral("5 prix appris")),
                 qPrintable(status_of(app)));
    QVERIFY2(dialogs_.messages.isEmpty(), qPrintable(dialogs_.messages.value(0).text));
    // The path lies under XDG_DATA_HOME, which init points into the temporary folder, so the
    // user's own library is not touched.
    QVERIFY(
        QFile::exists(folder_->filePath(QStringLiteral("donnees/bordereau/bibliotheque.sqlite"))));
}

void LibraryWindowTest::a_read_only_library_is_searched_and_says_it_cannot_learn() {
    // The library gets a folder of its own, so that only this one is made read-only and the
    // project can still be saved beside it.
    const QString archives = folder_->filePath(QStringLiteral("archives"));
    QVERIFY(QDir().mkpath(archives));
    library_ = archives + QStringLiteral("/bibliotheque.sqlite");
    auto app = window();
    save_past_job(*app);
    // Closed before the permissions change, so the next window has to open the library in the
    // read-only folder from the start.
    app.reset();
    // Kept to be given back at the end: without write permission on the folder its file could not
    // be deleted, and the temporary folder would stay behind.
    const QFileDevice::Permissions writable = QFile::permissions(archives);
    // Only the folder loses its write permission. The database file keeps its own, but SQLite can
    // no longer create side files next to it.
    QVERIFY(QFile::setPermissions(archives, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther));

    MainWindow next(dialogs_);
    search(next, QStringLiteral("peinture"));
    QTRY_COMPARE(found(next), 1);
    const QString message = window_part<QLabel>(next, "library_message")->text();
    QVERIFY2(message.contains(QStringLiteral("lecture seule")), qPrintable(message));
    start_with_rows(next, past_rows());
    dialogs_.file_answers << folder_->filePath(QStringLiteral("autre.json"));
    next.actions.save_as->trigger();
    // The project itself goes to a writable folder, so saving works, and only the learning is
    // reported as impossible.
    QVERIFY(!next.document().is_modified());
    QTRY_VERIFY2(status_of(next).contains(library_ + QStringLiteral(" » est en lecture seule")),
                 qPrintable(status_of(next)));
    // Hidden files are listed too: searching must have left nothing beside the library.
    QCOMPARE(QDir(archives).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("bibliotheque.sqlite")});
    QVERIFY(QFile::setPermissions(archives, writable));
}

// Searches and learning each run on a thread of their own: while another program holds the
// library's write lock and the window's learning waits for it, a pasted flood of prefixes is
// still searched and answered; the learning ends once the lock is released.
void LibraryWindowTest::a_pasted_flood_is_searched_while_learning_waits_for_the_lock() {
    {
        // Articles whose words start with b, so that every prefix finds work to do.
        bordereau::library::PriceLibrary library(bordereau::file_path(library_));
        Project past;
        past.project_name = "Archives";
        const std::vector<std::string> words{"béton",   "bois", "brique",   "bardage",
                                             "bordure", "buse", "badigeon", "bitume"};
        for (std::size_t i = 0; i < 2000; ++i) {
            // Two words are combined with a running number, so no two designations are equal. For
            // i = 10 the words are 10 % 8 = 2, "brique", and 10 / 8 = 1, "bois", which gives
            // "brique bois b10" at a price of 20.
            past.rows.push_back(make_row(words[i % words.size()] + " " +
                                             words[(i / words.size()) % words.size()] + " b" +
                                             std::to_string(i),
                                         "m²", 1.0, 10.0 + static_cast<double>(i)));
        }
        // Learned directly, without a window. The block ends here, so this library object is gone
        // before the window opens the same file.
        library.learn(past, bordereau::library::project_source(past, {}, false));
    }
    auto app = window();
    app->actions.library_dock->trigger();
    LibraryDock* dock = app->library_dock();
    QString flood;
    const QStringList prefixes{"b*", "bé*", "bo*", "b1*"};
    // One round of the four prefixes with their spaces is 15 characters long, so the text reaches
    // 900 after 60 rounds, that is 240 prefixes.
    for (int i = 0; flood.size() < 900; ++i) {
        flood += prefixes[i % prefixes.size()] + QLatin1Char(' ');
    }
    // The second connection needs a name of its own, or it would take the place of Qt's default
    // connection.
    const QString lock_name = QStringLiteral("autre_programme");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lock_name);
        other.setDatabaseName(library_);
        QVERIFY(other.open());
        QSqlQuery lock(other);
        // BEGIN IMMEDIATE takes the write lock at once, without writing anything. Others can still
        // read, so searches go on while the learning has to wait.
        QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
        start_with_rows(*app, past_rows());
        app->actions.learn_prices->trigger();

        QApplication::clipboard()->setText(flood);
        auto* field = window_part<QLineEdit>(*app, "library_search");
        dock->focus_search();
        QTest::keySequence(field, QKeySequence::Paste);
        // The whole text must have arrived, neither cut nor changed, or the search would be an
        // easier one than meant.
        QCOMPARE(field->text(), flood);
        dock->search_now();
        QTRY_VERIFY(!dock->searching());
        QVERIFY(found(*app) > 0);
        // The search has answered while the lock is still held. Had the learning been reported
        // already, it would not have been waiting and the test would show nothing.
        QVERIFY2(!status_of(*app).contains(QStringLiteral("prix appris")),
                 qPrintable(status_of(*app)));
        QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
    }
    // The connection may be removed only once no database or query object uses it, which is why
    // both live in the inner block above.
    QSqlDatabase::removeDatabase(lock_name);
    QTRY_VERIFY2(status_of(*app).contains(QStringLiteral("5 prix appris")),
                 qPrintable(status_of(*app)));
}

// A text typed over one whose search has not answered: only the newer one's articles show.
void LibraryWindowTest::only_the_latest_search_is_shown() {
    auto app = window();
    save_past_job(*app);
    app->actions.library_dock->trigger();
    LibraryDock* dock = app->library_dock();
    // A new list of results resets the model, so the resets count how often results were shown.
    // The spy is set after the past job was saved and the panel opened, to leave those out.
    QSignalSpy shown(&dock->results(), &QAbstractItemModel::modelReset);
    auto* field = window_part<QLineEdit>(*app, "library_search");
    // The four searches start one after another without a return to the event loop, so the first
    // three are outdated before an answer can be shown.
    for (const QString& text : QStringList{"beton", "enduit", "fouilles", "peinture"}) {
        field->setText(text);
        dock->search_now();
    }
    QTRY_VERIFY(!dock->searching());
    // Gives an answer that comes late its chance to arrive, so that it would be counted below.
    QCoreApplication::processEvents();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(found(*app), 1);
    QCOMPARE(dock->results().hits().front().designation, kPeinture);
}

// Return typed before the articles of the last letters came waits for them.
void LibraryWindowTest::return_at_once_acts_on_the_text_typed() {
    auto app = window();
    save_past_job(*app);
    search(*app, QStringLiteral("enduit"));
    // The plaster's article is on show when the next text is typed. A Return acting on the list as
    // it stands would insert that one.
    QTRY_COMPARE(found(*app), 1);
    const std::size_t before = table_rows(*app).size();
    app->table().select_positions({0});

    search(*app, QStringLiteral("peint"));
    // Pressed without waiting for the new search. The row therefore appears later, and the check
    // below has to wait for it.
    QTest::keyClick(window_part<QLineEdit>(*app, "library_search"), Qt::Key_Return);
    QTRY_COMPARE(table_rows(*app).size(), before + 1);
    RowList expected;
    expected.push_back(make_row(kPeinture, "m²", 1.0, 40.0));
    QCOMPARE(table_rows(*app).text(1), expected.text(0));
}

// The proposals name rows by their place: rows edited while they were looked for may be
// others, and no review opens.
void LibraryWindowTest::proposals_for_rows_changed_meanwhile_are_dropped() {
    auto app = window();
    save_past_job(*app);
    RowList rows;
    rows.push_back(make_row(kPeinture, "m²", 2.0, 0.0));
    start_with_rows(*app, rows);
    app->actions.propose_prices->trigger();
    // Added before the event loop runs again, so the proposals cannot have been delivered yet.
    bordereau::test::add_row(*app, make_row("Ligne ajoutée", "U", 1.0, 3.0));
    QTRY_VERIFY2(status_of(*app).contains(QStringLiteral("ont changé")),
                 qPrintable(status_of(*app)));
    // The proposals were dropped as a whole, although the row they were for did not move.
    QVERIFY(app->findChild<ProposalReviewDialog*>() == nullptr);
    QCOMPARE(app->document().rows().factors(0).unit_price, 0.0);
}

// An article learned with its build-up brings it into the row it is inserted as, and into a
// proposed row that has none; a row's own build-up is never replaced.
void LibraryWindowTest::a_build_up_comes_along_when_inserted_or_proposed() {
    auto app = window();
    save_past_job(*app, built_up_past_rows());
    // The three resources are the lines of the concrete's build-up; the other learned rows have
    // none.
    QCOMPARE(status_of(*app), QStringLiteral("Projet enregistré ; bibliothèque : 5 prix appris "
                                             "avec 3 ressources de sous-détails."));
    const std::string own =
        R"([{"nature": "ST", "designation": "Béton coulé par un sous-traitant", "unite": "m³", )"
        R"("quantite": 1.0, "prix": 1000.0}])";
    RowList rows;
    // The two rows differ in what counts here: the first has no build-up and takes the library's,
    // the second has its own and keeps it. Both still have no price, so both get a proposal.
    rows.push_back(make_row("Béton armé pour les fondations", "m³", 2.0, 0.0));
    rows.push_back(with_build_up(make_row(kBeton, "m³", 3.0, 0.0), own));
    start_with_rows(*app, rows);

    app->actions.propose_prices->trigger();
    QTRY_VERIFY2(app->findChild<ProposalReviewDialog*>() != nullptr, qPrintable(status_of(*app)));
    auto* review = app->findChild<ProposalReviewDialog*>();
    QCOMPARE(review->table()->rowCount(), 2);
    review->accept_all_button()->click();
    const RowList& proposed = table_rows(*app);
    QCOMPARE(build_up_of(proposed, 0), compact(kBetonBuildUp));
    QCOMPARE(build_up_of(proposed, 1), compact(own));
    // The price stays the library's, whatever the build-up gives at this project's K.
    QCOMPARE(proposed.factors(0).unit_price, 1200.0);
    QCOMPARE(proposed.factors(1).unit_price, 1200.0);
    // Prices and build-up were written together, so one undo takes back both.
    QCOMPARE(app->document().undo_stack().count(), 1);
    app->actions.undo->trigger();
    QCOMPARE(row_texts(table_rows(*app)), row_texts(rows));

    search(*app, QStringLiteral("beton fond"));
    QTRY_COMPARE(found(*app), 1);
    // Inserts below the last row, so the new one is row 2. It has to bring the build-up along just
    // as the proposal did.
    app->table().select_positions({1});
    QTest::keyClick(window_part<QLineEdit>(*app, "library_search"), Qt::Key_Return);
    QCOMPARE(table_rows(*app).size(), 3u);
    QCOMPARE(build_up_of(table_rows(*app), 2), compact(kBetonBuildUp));
    QCOMPARE(table_rows(*app).factors(2).unit_price, 1200.0);
}

// The search above the build-up table finds the library's resources as they are typed, and
// Return adds the chosen one as a line whose quantity is then typed: two steps to undo.
void LibraryWindowTest::resources_are_found_and_added_to_the_build_up_by_keyboard() {
    auto app = window();
    save_past_job(*app, built_up_past_rows());
    RowList rows;
    rows.push_back(make_row("Poteaux en béton armé", "m³", 4.0, 0.0));
    start_with_rows(*app, rows);
    app->build_up_dock()->show();
    // The panel shows the build-up of the table's current row, so a cell of row 0 is made current
    // before the panel is used.
    bordereau::test::price_table(*app)->setCurrentIndex(
        bordereau::test::price_table(*app)->model()->index(0, 1));
    bordereau::BuildUpDock& dock = app->build_up_panel();
    QCOMPARE(dock.row(), std::optional<std::size_t>(0));
    bordereau::ResourceSearch& search = dock.resource_search();
    const int steps = app->document().undo_stack().count();

    const auto found_resources = [&search](const QString& text, int nature) {
        search.nature()->setCurrentIndex(nature);
        search.field()->clear();
        QTest::keyClicks(search.field(), text);
        // The search runs on the library's thread and answers later.
        if (!QTest::qWaitFor([&search] { return !search.searching(); })) {
            // Stands for a search that never answered. It matches no expected list, so the
            // comparison fails and shows this text as the reason.
            return QStringList{QStringLiteral("(pas de réponse)")};
        }
        QStringList designations;
        for (const bordereau::library::SearchHit& hit : search.hits()) {
            designations << QString::fromStdString(hit.designation);
        }
        // Sorted, so that the checks do not depend on how the library ranks its hits.
        designations.sort();
        return designations;
    };
    QCOMPARE(found_resources(QStringLiteral("MACO"), 0), QStringList{"Maçon qualifié"});
    QCOMPARE(found_resources(QStringLiteral("beton"), 0),
             (QStringList{"Béton prêt à l'emploi B25", "Bétonnière 350 l"}));
    // The same text with the nature box at entry 3 leaves only the mixer, of nature MATL; at entry
    // 0 both natures were found.
    QCOMPARE(found_resources(QStringLiteral("beton"), 3), QStringList{"Bétonnière 350 l"});
    // The word is in the article's designation but in none of its resources, and articles must not
    // turn up here.
    QCOMPARE(found_resources(QStringLiteral("fondations"), 0), QStringList{});
    // Also sets the scene for the keys below: two hits are listed and the field holds the text.
    QCOMPARE(found_resources(QStringLiteral("bet"), 0).size(), 2);
    QVERIFY(search.results()->isVisibleTo(&dock));

    // Down picks the second, Return adds it and opens its quantity.
    search.field()->setFocus();
    QTest::keyClick(search.field(), Qt::Key_Down);
    // Read before Return, which empties the field. Which of the two resources comes second is left
    // open, so the checks further down follow the one picked.
    const std::string picked = search.hits()[1].designation;
    QTest::keyClick(search.field(), Qt::Key_Return);
    QCOMPARE(dock.lines_model().rowCount(), 1);
    QCOMPARE(app->document().undo_stack().count(), steps + 1);
    QVERIFY(search.field()->text().isEmpty());
    const QModelIndex quantity = dock.table()->currentIndex();
    // After Return the new line's quantity is the current cell with its editor open, so the user
    // can type the number straight away.
    QCOMPARE(quantity.column(), static_cast<int>(bordereau::BuildUpLinesModel::Column::Quantite));
    QWidget* editor = dock.table()->indexWidget(quantity);
    QVERIFY(editor != nullptr);
    // Typed with a decimal comma, it has to be stored as the number 0.25.
    QTest::keyClicks(editor, QStringLiteral("0,25"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands its text on once the key is done with.
    QTRY_COMPARE(app->document().undo_stack().count(), steps + 2);

    const bordereau::JsonValue line = dock.lines_model().lines().front();
    const auto member = [&line](std::string_view key) {
        // The key must be present in the line, since the result of find is used without a check.
        return bordereau::to_json(*line.find(key), "");
    };
    QCOMPARE(QString::fromStdString(member(bordereau::kLineDesignation)),
             QString::fromStdString(bordereau::to_json(bordereau::JsonValue(picked), "")));
    // Tells which resource was picked, and with it the nature, unit and price it must have brought
    // from the past job.
    const bool mixer = picked == "Bétonnière 350 l";
    QCOMPARE(member(bordereau::kLineNature), std::string(mixer ? "\"MATL\"" : "\"MAT\""));
    QCOMPARE(member(bordereau::kLineUnite), std::string(mixer ? "\"h\"" : "\"m³\""));
    QCOMPARE(member(bordereau::kLinePrix), std::string(mixer ? "35.0" : "880.0"));
    QCOMPARE(member(bordereau::kLineQuantite), std::string("0.25"));

    // Return pressed before the search answers takes the first line it finds.
    search.field()->setFocus();
    QTest::keyClicks(search.field(), QStringLiteral("maco"));
    QTest::keyClick(search.field(), Qt::Key_Return);
    // The row count rises only once the search has answered, so it is waited for. The new line
    // goes to the end of the build-up.
    QTRY_COMPARE(dock.lines_model().rowCount(), 2);
    QCOMPARE(QString::fromStdString(bordereau::to_json(
                 *dock.lines_model().lines().back().find(bordereau::kLineDesignation), "")),
             QStringLiteral("\"Maçon qualifié\""));
    // Three undos go back in order: the mason's line, the quantity typed, then the resource
    // picked. The rows must then read as they did at the start.
    app->actions.undo->trigger();

    app->actions.undo->trigger();
    app->actions.undo->trigger();
    QCOMPARE(row_texts(table_rows(*app)), row_texts(rows));
}

// Makes the main function with a widget application, which the windows need. The .moc include has
// to follow the class, as that is declared in this source file.
QTEST_MAIN(LibraryWindowTest)
#include "library_window_test.moc"
