/*
 * Drives the import of a buyer's spreadsheet through a real main window whose dialogs are answered
 * in advance. A test queues its answers, triggers the import, adjusts columns, line kinds or the
 * sheet in the preview, then accepts or rejects it and compares the project with what it was or
 * should become. Answers must be queued before the action that asks for them. The workbooks come
 * from a corpus folder filled before the first test, except for one workbook a test writes itself.
 * The last test leaves the window out and checks the line model directly against an import plan.
 */
#include "fake_dialogs.h"
#include "shell_command.h"
#include "stderr_capture.h"
#include "window_parts.h"
#include "window_state.h"

#include "import/import_plan.h"
#include "import/spreadsheet.h"
#include "model/price_row.h"
#include "model/project_file.h"
#include "ui/check_dialog.h"
#include "ui/file_path.h"
#include "ui/import_lines_model.h"
#include "ui/import_preview_dialog.h"
#include "ui/main_window.h"
#include "ui/project_document.h"
#include "json/json_reader.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <filesystem>
#include <string>

using bordereau::ImportField;
using bordereau::ImportLinesModel;
using bordereau::ImportPreviewDialog;
using bordereau::LineKind;
using bordereau::MainWindow;
using bordereau::Project;
using bordereau::RowList;
using bordereau::test::FakeDialogs;

namespace {

// BORDEREAU_CORPUS has to expand to a string literal, since QStringLiteral builds its text at
// compile time. The name is read as UTF-8.
QString corpus_file(const char* name) {
    return QDir(QStringLiteral(BORDEREAU_CORPUS)).filePath(QString::fromUtf8(name));
}

// Each string is the JSON of one row, and the rows keep the order given.
RowList rows_of(std::initializer_list<const char*> rows) {
    RowList list;
    for (const char* row : rows) {
        list.push_back(bordereau::parse_json(row));
    }
    return list;
}

// Rows are compared as their JSON text, so the order of members and the spelling of numbers count
// too: 3.0 and 3 would differ. As a list, a failed comparison points at the first row that
// differs.
QStringList row_texts(const RowList& rows) {
    QStringList texts;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        texts << QString::fromStdString(std::string(rows.text(i)));
    }
    return texts;
}

// The window a test starts from: a project of its own, changed since it was last saved.
void start_changed(MainWindow& app) {
    // The check at the end returns from this helper only: a failure is recorded, but the calling
    // test runs on.
    bordereau::test::start_with_rows(
        app, rows_of({R"({"designation": "Mur", "unite": "m2", "quantite": 3, "prix_unit": 40})"}));
    // The added row is the unsaved change: it makes the import ask what to do with the project, so
    // tests starting here also queue a save answer.
    app.actions.add->trigger();
    QVERIFY(app.document().is_modified());
}

// Chooses `file` for the import action and returns the preview it opens.
ImportPreviewDialog* open_preview(MainWindow& app, FakeDialogs& dialogs, const QString& file) {
    // The action asks for its file while it is being triggered, so the answer has to be waiting by
    // then.
    dialogs.file_answers << file;
    // Offered in the table's menu, beside the fill.
    QTableView* table = app.findChild<QTableView*>();
    // Null therefore means either that the table does not offer the action or that no preview
    // opened. A test expecting null has to look at the messages to tell the two apart.
    if (table == nullptr || !table->actions().contains(app.actions.import_sheet)) {
        return nullptr;
    }
    // The trigger returns with the preview still open, which is why it can be looked up right
    // after and then worked by the test.
    app.actions.import_sheet->trigger();
    return app.findChild<ImportPreviewDialog*>(QStringLiteral("import_preview"));
}

// Gives the digest as lower-case hexadecimal, or an empty string when the file cannot be opened.
QString sha256_of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromLatin1(
        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}

} // namespace

// The tests share no members: each makes its own dialogs and window, so they depend on nothing but
// the corpus that initTestCase provides.
class ImportWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void imports_through_the_preview();
    void cancel_leaves_the_project_as_it_was();
    // Qt Test pairs this with the test of the same name without "_data" and runs that test once
    // for each row added here.
    void refused_files_change_nothing_data();
    void refused_files_change_nothing();
    void another_sheet_is_planned_in_place();
    void the_preview_names_the_sheets_and_the_quantity_read();
    void the_check_names_the_buyers_total_faults();
    void lines_model_holds_to_the_model_rules();
};

void ImportWindowTest::initTestCase() {
    // The ctest fixture import.corpus makes the workbooks; a run of this program alone makes
    // them here.
    if (QFile::exists(corpus_file("exporter.xlsx"))) {
        return;
    }
    QVERIFY(QDir().mkpath(QStringLiteral(BORDEREAU_CORPUS)));
    // The script finds the command-line program through its environment and the target folder as
    // its argument. Each path is quoted for the shell because it may hold spaces.
    const bordereau::test::CommandResult made = bordereau::test::run_command(
        "BORDEREAU_CLI=" + bordereau::test::shell_quote(BORDEREAU_CLI) + " sh " +
        bordereau::test::shell_quote(BORDEREAU_MAKE_CORPUS) + " " +
        bordereau::test::shell_quote(BORDEREAU_CORPUS));
    // A failure here makes Qt Test skip the tests altogether, so the script's own output is given
    // as the reason.
    QVERIFY2(made.exit_code == 0, made.output.c_str());
}

void ImportWindowTest::imports_through_the_preview() {
    FakeDialogs dialogs;
    MainWindow app(dialogs);
    start_changed(app);
    // Answers the question about the unsaved row; without Discard the import would have no leave
    // to go on.
    dialogs.save_answers = {bordereau::SaveChoice::Discard};

    ImportPreviewDialog* preview = open_preview(app, dialogs, corpus_file("openpyxl.xlsx"));
    QCOMPARE(dialogs.save_questions.size(), 1);
    QCOMPARE(dialogs.file_requests.constFirst().filters.constFirst().pattern,
             QStringLiteral("*.xlsx *.ods *.csv *.tsv"));
    QVERIFY(preview != nullptr);
    QVERIFY(preview->isVisible());
    // The workbook has a hidden sheet before the one read.
    QVERIFY(preview->sheet_box()->isVisibleTo(preview));
    QCOMPARE(preview->sheet_box()->count(), 2);
    QCOMPARE(preview->sheet_box()->currentText(), QStringLiteral("BPU"));
    // The seven lines are the sum of the counts below: 3 prices, 1 lot, 2 chapters and 1 ignored
    // line.
    QCOMPARE(preview->lines_model().rowCount(), 7);
    QCOMPARE(preview->counts_label()->text(),
             QStringLiteral("3 lignes de prix, 1 lot, 2 chapitres, 1 ligne ignorée."));

    // The unit prices are left out, and "1.1 Terrassements" becomes a lot.
    QComboBox* prices = preview->column_box(ImportField::PrixUnit);
    QCOMPARE(prices->currentText(), QStringLiteral("E — P.U. HT (en chiffres)"));
    // The first entry of a column box stands for no column, so the field's mapping becomes empty
    // instead of pointing at some column.
    prices->setCurrentIndex(0);
    QVERIFY(!preview->plan().mapping[ImportField::PrixUnit].has_value());
    QTableView* lines = preview->lines_view();
    lines->selectionModel()->select(lines->model()->index(1, 0),
                                    QItemSelectionModel::ClearAndSelect |
                                        QItemSelectionModel::Rows);
    bordereau::test::window_part<QAction>(*lines, "kind_action_Lot")->trigger();
    QCOMPARE(preview->counts_label()->text(),
             QStringLiteral("3 lignes de prix, 2 lots, 1 chapitre, 1 ligne ignorée."));
    preview->import_button()->click();
    // The closed dialog is still a child of the window until its pending deletion has run, so
    // looking for it sooner could still find it.
    bordereau::test::flush_deletions();
    QVERIFY(app.findChild<ImportPreviewDialog*>() == nullptr);

    // Six rows come from seven lines: the ignored one, sheet row 10, is left out, while
    // "ligne_source" keeps the numbers of the sheet. The line made a lot has "section" 1, the
    // remaining chapter 2. No row has a price, since that column was unmapped.
    QCOMPARE(
        row_texts(bordereau::test::table_rows(app)),
        (QStringList{
            R"({"designation": "LOT 1 - GROS ŒUVRE", "section": 1, "ligne_source": 6})",
            R"({"designation": "1.1 Terrassements", "section": 1, "ligne_source": 7})",
            R"({"numero": "1.1.01", "designation": "Fouilles en rigole", "unite": "m3", "quantite": 12.5, "ligne_source": 8})",
            R"({"numero": "1.1.02", "designation": "Remblai", "unite": "m3", "quantite": 1234.5, "ligne_source": 9})",
            // moc reads an apostrophe in a raw string as a character literal.
            "{\"designation\": \"II - CORPS D'ÉTAT\", \"section\": 2, \"ligne_source\": 11}",
            R"({"numero": "2.1.01", "designation": "Peinture", "unite": "m2", "quantite": 3.0, "ligne_source": 12})",
        }));
    const Project& header = app.document().project();
    QCOMPARE(header.project_name, std::string("Construction d'une école"));
    QCOMPARE(header.client_name, std::string("Commune de Tiznit"));
    QCOMPARE(header.objet, std::string("Construction d'une école"));
    QCOMPARE(header.reference, std::string("Appel d'offres n° 12/2026"));
    QVERIFY(header.imposed);
    QVERIFY(header.source.has_value());
    QCOMPARE(header.source->fichier, std::string("openpyxl.xlsx"));
    QCOMPARE(header.source->feuille, std::string("BPU"));
    // The fingerprint is the SHA-256 of the workbook's bytes, computed again here from the file on
    // disk.
    QCOMPARE(QString::fromStdString(header.source->empreinte),
             sha256_of(corpus_file("openpyxl.xlsx")));

    // A new project with nothing to undo, not saved anywhere yet.
    QCOMPARE(app.document().undo_stack().count(), 0);
    QVERIFY(app.document().file().isEmpty());
    QVERIFY(app.document().is_modified());
    QVERIFY(app.isWindowModified());
    // windowTitle() returns the raw title, in which "[*]" is Qt's placeholder for the modified
    // mark, so it is part of the expected text.
    QVERIFY2(app.windowTitle().startsWith(QStringLiteral("openpyxl — non enregistré[*]")),
             qPrintable(app.windowTitle()));

    // Saving asks where, proposing the buyer's file's name beside it.
    QTemporaryDir folder;
    // The answer differs from the name proposed, so the corpus folder gets no project file from
    // this test.
    const QString saved = folder.filePath(QStringLiteral("offre.json"));
    dialogs.file_answers << saved;
    app.actions.save->trigger();
    // The first request was the import's own, hence the last one is looked at here.
    QCOMPARE(dialogs.file_requests.constLast().initial_name, corpus_file("openpyxl.json"));
    QCOMPARE(app.document().file(), saved);
    QVERIFY(!app.document().is_modified());
    // Reads the file back from disk to show that the imposed flag, the source and the rows survive
    // saving, not just that the window still holds them.
    const Project read = bordereau::read_project(bordereau::file_path(saved));
    QVERIFY(read.imposed);
    QVERIFY(read.source == header.source);
    QCOMPARE(row_texts(read.rows), row_texts(bordereau::test::table_rows(app)));
}

void ImportWindowTest::cancel_leaves_the_project_as_it_was() {
    FakeDialogs dialogs;
    MainWindow app(dialogs);
    start_changed(app);
    // Discard only lets the preview open. The old project is replaced when the import is accepted,
    // so a rejected preview must still leave the changed project in place.
    dialogs.save_answers = {bordereau::SaveChoice::Discard};
    // Taken after the row was added, so the comparison at the end covers the unsaved change as
    // well.
    const bordereau::test::WindowState before = bordereau::test::state_of(app);
    const int steps = app.document().undo_stack().count();
    const QString title = app.windowTitle();

    // Ctrl+I opens it as the button does.
    app.show();
    // Key events reach a window's shortcuts only while it is active, so the test waits for that
    // before Ctrl+I.
    QVERIFY(QTest::qWaitForWindowActive(&app));
    // Queued by hand because open_preview would trigger the action itself, and here the shortcut
    // has to do it.
    dialogs.file_answers << corpus_file("openpyxl.xlsx");
    QTest::keyClick(&app, Qt::Key_I, Qt::ControlModifier);
    auto* preview = app.findChild<ImportPreviewDialog*>(QStringLiteral("import_preview"));
    QVERIFY(preview != nullptr);
    QCOMPARE(dialogs.file_requests.constFirst().title, QStringLiteral("Importer un bordereau"));
    // Changes the plan in the preview first, so that rejecting has something to throw away.
    preview->lines_model().set_kinds({0, 1}, LineKind::Skipped);
    preview->reject();
    bordereau::test::flush_deletions();

    QVERIFY(app.findChild<ImportPreviewDialog*>() == nullptr);
    bordereau::test::compare_states(bordereau::test::state_of(app), before);
    QCOMPARE(app.document().undo_stack().count(), steps);
    QVERIFY(app.document().is_modified());
    // An accepted import sets this flag, so finding it set here would betray an import applied in
    // part.
    QVERIFY(!app.document().project().imposed);
    QCOMPARE(app.windowTitle(), title);
}

void ImportWindowTest::refused_files_change_nothing_data() {
    // The reason is a fragment, searched for in the message and in the error output, so the
    // wording around it may change.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    QTest::newRow("old binary") << "old.xls"
                                << "enregistrez-le en .xlsx ou .ods puis importez-le.";
    QTest::newRow("encrypted") << "encrypted.xlsx"
                               << "est protégé par un mot de passe";
    // With no heading row found, the message quotes the first lines read: cells of a line are
    // joined by a bar, and lines are separated by a semicolon.
    QTest::newRow("no heading") << "no-heading.xlsx"
                                << "Premières lignes lues : « Liste des prix » ; « Béton | 12 »";
    QTest::newRow("damaged") << "damaged.xlsx"
                             << "est endommagé";
}

void ImportWindowTest::refused_files_change_nothing() {
    QFETCH(QString, file);
    QFETCH(QString, reason);

    FakeDialogs dialogs;
    MainWindow app(dialogs);
    start_changed(app);
    dialogs.save_answers = {bordereau::SaveChoice::Discard};
    const bordereau::test::WindowState before = bordereau::test::state_of(app);
    const int steps = app.document().undo_stack().count();

    // Started before the import so that it takes in what the failure writes to standard error. The
    // same reason has to reach the user's message and that output.
    bordereau::test::StderrCapture capture;
    ImportPreviewDialog* preview =
        open_preview(app, dialogs, corpus_file(file.toUtf8().constData()));
    const QString report = capture.finish();
    QVERIFY(preview == nullptr);
    QCOMPARE(dialogs.messages.size(), 1);
    const FakeDialogs::Message& shown = dialogs.messages.constFirst();
    QCOMPARE(shown.kind, FakeDialogs::Kind::Error);
    QVERIFY2(shown.text.startsWith(QStringLiteral("Le bordereau n'a pas pu être importé.\n")),
             qPrintable(shown.text));
    QVERIFY2(shown.text.contains(reason), qPrintable(shown.text));
    QVERIFY2(shown.text.contains(file), qPrintable(shown.text));
    QVERIFY(report.contains(reason));

    // Even with Discard as the queued answer, a file that cannot be read costs the user nothing:
    // rows, undo steps and the modified state are as before.
    bordereau::test::compare_states(bordereau::test::state_of(app), before);
    QCOMPARE(app.document().undo_stack().count(), steps);
    QVERIFY(app.document().is_modified());
}

void ImportWindowTest::another_sheet_is_planned_in_place() {
    QTemporaryDir folder;
    const QString workbook = folder.filePath(QStringLiteral("deux.xlsx"));
    // The Python program stands between single quotes for the shell, so it must not contain an
    // apostrophe itself. The path follows as a separate quoted argument and arrives as
    // sys.argv[1].
    const bordereau::test::CommandResult made =
        bordereau::test::run_command(std::string(BORDEREAU_PYTHON) +
                                     " -c 'import openpyxl, sys\n"
                                     "wb = openpyxl.Workbook()\n"
                                     "first = wb.active\n"
                                     "first.title = \"Base\"\n"
                                     "first.append([\"Désignation\", \"Unité\", \"Quantité\"])\n"
                                     "first.append([\"Béton\", \"m3\", 4])\n"
                                     "second = wb.create_sheet(\"Variante\")\n"
                                     "second.append([\"N°\", \"Désignation\", \"U\", \"Qté\"])\n"
                                     "second.append([\"LOT 2 VRD\"])\n"
                                     "second.append([\"2.1\", \"Bordure\", \"ml\", 30])\n"
                                     "second.append([\"2.2\", \"Regard\", \"u\", 2])\n"
                                     "wb.create_sheet(\"Vide\")\n"
                                     "wb.save(sys.argv[1])' " +
                                     bordereau::test::shell_quote(workbook.toStdString()));
    QVERIFY2(made.exit_code == 0, made.output.c_str());

    FakeDialogs dialogs;
    MainWindow app(dialogs);
    // No save answer is queued: a new window has no changes to ask about.
    ImportPreviewDialog* preview = open_preview(app, dialogs, workbook);
    QVERIFY(preview != nullptr);
    QCOMPARE(preview->sheet_box()->count(), 3);
    // Both sheets with a heading and price lines read as a bordereau: the first is read.
    QCOMPARE(preview->sheet_box()->itemText(0), QStringLiteral("Base — 1 ligne de prix"));
    QCOMPARE(preview->sheet_box()->itemText(1), QStringLiteral("Variante — 2 lignes de prix"));
    QCOMPARE(preview->sheet_box()->itemText(2), QStringLiteral("Vide"));
    QCOMPARE(preview->lines_model().rowCount(), 1);

    // A sheet without a heading row is refused and the one shown stays.
    bordereau::test::StderrCapture capture;
    // Changing the box's index reads the sheet at once. "Vide" fails, so the box has to go back to
    // index 0 and the plan has to stay on "Base".
    preview->sheet_box()->setCurrentIndex(2);
    capture.finish();
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY2(dialogs.messages.constFirst().text.startsWith(
                 QStringLiteral("La feuille « Vide » n'a pas pu être lue.\n")),
             qPrintable(dialogs.messages.constFirst().text));
    QCOMPARE(preview->sheet_box()->currentIndex(), 0);
    QCOMPARE(preview->plan().sheet.sheet_name, std::string("Base"));

    preview->sheet_box()->setCurrentIndex(1);
    QCOMPARE(preview->plan().sheet.sheet_name, std::string("Variante"));
    // The three lines are the lot and two prices; the heading row is not among them. It is row 1
    // of the sheet, which is why "ligne_source" runs from 2 to 4 after the import.
    QCOMPARE(preview->lines_model().rowCount(), 3);
    QCOMPARE(preview->column_box(ImportField::Numero)->currentText(), QStringLiteral("A — N°"));
    QCOMPARE(preview->counts_label()->text(),
             QStringLiteral("2 lignes de prix, 1 lot, 0 chapitre, 0 ligne ignorée."));
    preview->import_button()->click();
    bordereau::test::flush_deletions();

    QCOMPARE(
        row_texts(bordereau::test::table_rows(app)),
        (QStringList{
            R"({"designation": "LOT 2 VRD", "section": 1, "ligne_source": 2})",
            R"({"numero": "2.1", "designation": "Bordure", "unite": "ml", "quantite": 30.0, "ligne_source": 3})",
            R"({"numero": "2.2", "designation": "Regard", "unite": "u", "quantite": 2.0, "ligne_source": 4})",
        }));
    QCOMPARE(app.document().project().source->feuille, std::string("Variante"));
    // Named after the file, no object being found.
    QCOMPARE(app.document().project().project_name, std::string("deux"));
}

void ImportWindowTest::the_preview_names_the_sheets_and_the_quantity_read() {
    FakeDialogs dialogs;
    MainWindow app(dialogs);
    // The cover sheet comes first; the bordereau and a hidden older one read as bordereaux.
    ImportPreviewDialog* dpgf = open_preview(app, dialogs, corpus_file("dpgf.xlsx"));
    QVERIFY(dpgf != nullptr);
    QCOMPARE(dpgf->sheet_box()->currentText(), QStringLiteral("DPGF — 6 lignes de prix"));
    QCOMPARE(dpgf->sheet_box()->itemText(0), QStringLiteral("Page de garde"));
    QCOMPARE(dpgf->sheet_box()->itemText(2),
             QStringLiteral("Ancien DPGF (masquée) — 2 lignes de prix"));
    dpgf->reject();
    // Previews are looked up by name, so the rejected one has to be gone before the next opens, or
    // the lookup could return the old one.
    bordereau::test::flush_deletions();

    ImportPreviewDialog* two = open_preview(app, dialogs, corpus_file("two-quantities.xlsx"));
    QVERIFY(two != nullptr);
    const auto* heading = two->findChild<QLabel*>(QStringLiteral("heading_label"));
    QVERIFY(heading != nullptr);
    // Columns D and E both look like quantities. E wins because the amount formulas use it, and
    // the label has to tell the user so; the column box below must agree with it.
    QCOMPARE(
        heading->text(),
        QStringLiteral("En-tête de colonnes en ligne 1. Quantité lue en colonne E "
                       "« Quantité entreprise », celle des formules du montant (parmi D, E)."));
    QCOMPARE(two->column_box(ImportField::Quantite)->currentText(),
             QStringLiteral("E — Quantité entreprise"));
    two->reject();
    bordereau::test::flush_deletions();
}

void ImportWindowTest::the_check_names_the_buyers_total_faults() {
    // The buyer's file lies beside the project that saving proposes; its "Total HT" is a
    // number the lines do not give.
    FakeDialogs dialogs;
    MainWindow app(dialogs);
    ImportPreviewDialog* preview = open_preview(app, dialogs, corpus_file("dpgf.xlsx"));
    QVERIFY(preview != nullptr);
    preview->import_button()->click();
    bordereau::test::flush_deletions();
    app.show();
    // F9 is a shortcut, so the window has to be shown and active before the key is sent.
    QVERIFY(QTest::qWaitForWindowActive(&app));
    QTest::keyClick(&app, Qt::Key_F9);
    const auto* dialog = app.findChild<bordereau::CheckDialog*>();
    QVERIFY(dialog != nullptr);
    // Only findings that begin with the buyer's prefix are kept, so other findings in the list do
    // not matter. The first of them must name the cell, its label and the value it gives.
    QStringList buyer;
    for (int i = 0; i < dialog->list()->count(); ++i) {
        if (dialog->list()->item(i)->text().startsWith(QStringLiteral("Fichier de l'acheteur"))) {
            buyer << dialog->list()->item(i)->text();
        }
    }
    QVERIFY2(!buyer.isEmpty(), "no finding about the buyer's file");
    QVERIFY2(buyer.constFirst().startsWith(
                 QStringLiteral("Fichier de l'acheteur : F13 « Total HT » donne 100")),
             qPrintable(buyer.join(QLatin1Char('\n'))));
}

void ImportWindowTest::lines_model_holds_to_the_model_rules() {
    bordereau::ImportPlan plan = bordereau::plan_import(
        bordereau::read_spreadsheet(bordereau::file_path(corpus_file("openpyxl.xlsx"))));
    // The model works on this very plan, not on a copy: a kind set through the model shows up in
    // plan.lines below. The plan therefore has to outlive the model, as the order of declaration
    // ensures.
    ImportLinesModel model(plan);
    // Checks the model's structure whenever it signals a change, and reports what it finds as
    // failures of this test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    using Column = ImportLinesModel::Column;
    // The sheet's cells follow the model's own columns. Six cell columns are A to F, so first_cell
    // + 1 is B.
    const int first_cell = static_cast<int>(Column::FirstCell);
    QCOMPARE(model.columnCount(), first_cell + 6);
    QCOMPARE(model.headerData(first_cell + 1, Qt::Horizontal).toString(),
             QStringLiteral("B · Désignation"));
    const QModelIndex paint_kind = model.index(6, static_cast<int>(Column::Kind));
    QCOMPARE(model.data(model.index(6, static_cast<int>(Column::SheetRow))).toString(),
             QStringLiteral("12"));
    QCOMPARE(model.data(model.index(6, first_cell + 1)).toString(), QStringLiteral("Peinture"));
    QCOMPARE(model.data(paint_kind).toString(), QStringLiteral("Prix"));
    QVERIFY(model.flags(paint_kind).testFlag(Qt::ItemIsEditable));
    QVERIFY(!model.flags(model.index(6, first_cell)).testFlag(Qt::ItemIsEditable));

    QVERIFY(model.setData(paint_kind, static_cast<int>(LineKind::Skipped)));
    QCOMPARE(model.data(paint_kind).toString(), QStringLiteral("Ignorer"));
    QCOMPARE(model.data(model.index(6, static_cast<int>(Column::Reason))).toString(),
             QStringLiteral("écartée à la main"));
    // A number that is no line kind is refused, and the kind set just before stays.
    QVERIFY(!model.setData(paint_kind, 9));
    QCOMPARE(plan.lines[6].kind, LineKind::Skipped);

    // Column indexes count from 0, so 9 is J, beyond the sheet's six columns. The model has to
    // grow to ten cell columns, A to J, to show it.
    bordereau::set_field_column(plan, ImportField::Montant, 9);
    // The plan was changed behind the model's back, so the model has to be told before its columns
    // are read again.
    model.plan_changed();
    QCOMPARE(model.columnCount(), first_cell + 10);
    QCOMPARE(model.headerData(first_cell + 9, Qt::Horizontal).toString(),
             QStringLiteral("J · Montant"));
}

// The .moc include below is needed because the Q_OBJECT class is declared in a source file, not in
// a header.
QTEST_MAIN(ImportWindowTest)
#include "import_window_test.moc"
