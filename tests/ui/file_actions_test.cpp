/*
 * Exercises what the main window does with files: saving and loading projects, generating
 * workbooks and PDFs, and filling a buyer's workbook. A case queues paths in FakeDialogs, presses
 * the real button, then checks the bytes or cells written, the dialog requests, the messages, the
 * status line and the window's state. Paths are taken in the order queued, so a load followed by a
 * save needs both in that order. Failure cases also capture standard error and compare the window
 * before and after, to show that nothing was half done. A fresh folder, dialogs and window are
 * made for every case, which lets some cases check a folder's exact contents.
 */
#include "export/document.h"
#include "fake_dialogs.h"
#include "model/number.h"
#include "model/price_row.h"
#include "stderr_capture.h"
#include "ui/edit_dialog.h"
#include "ui/main_window.h"
#include "ui/project_document.h"
#include "ui/row_editing.h"
#include "window_parts.h"
#include "window_state.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <numeric>

using bordereau::FileFilter;
using bordereau::JsonArray;
using bordereau::MainWindow;
using bordereau::make_row;
using bordereau::parse_json;
using bordereau::RowList;
using bordereau::test::FakeDialogs;
using bordereau::test::StderrCapture;

using bordereau::test::compare_states;
using bordereau::test::header_field;
using bordereau::test::header_fields;
using bordereau::test::price_table;
using bordereau::test::state_of;
using bordereau::test::window_part;
using bordereau::test::WindowState;

namespace {

void set_fields(MainWindow& app, const QStringList& texts) {
    // The fields come in the order project name, client, date, currency, TVA, and `texts` must
    // hold at least those five.
    const QList<bordereau::TextEntry*> fields = header_fields(app);
    for (int i = 0; i < 5; ++i) {
        fields.at(i)->setText(texts.at(i));
    }
}

// `button` is an object name and must belong to a QPushButton; the tool buttons, such as
// kind_button, are not found this way. The click's handler has run by the time this returns, so
// the results can be checked on the next line.
void click(MainWindow& app, const char* button) {
    app.findChild<QPushButton*>(QString::fromLatin1(button))->click();
}

QByteArray read_file(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so an output that was not written shows up as a
    // failed comparison.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Opened without text mode, so line ends reach the disk as given, which the CR LF case of
    // load_data needs. A short write counts as failure, and the file is closed on return.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Lines of a project file as this platform writes them, without a final line break.
QByteArray file_text(const QStringList& lines) {
    return lines
        .join(QString::fromUtf8(bordereau::kNativeNewline.data(), bordereau::kNativeNewline.size()))
        .toUtf8();
}

// A window that is not at its start-up state, so that a load visibly replaces all of it.
void make_busy(MainWindow& app) {
    // These values differ from the start-up project's, and the row below amounts to 21, so a field
    // or total left over from before the load is recognisable.
    set_fields(app, {"Ancien", "Ancien client", "02/02/2025", "EUR", "10"});
    bordereau::test::add_row(app, make_row("Ancienne ligne", "m", 3.0, 7.0));
}

// The sheet's non-empty cells, read back by openpyxl.
QJsonObject workbook_cells(const QString& workbook) {
    QProcess reader;
    // A separate reader is used so that the workbook is not judged by the code that wrote it. The
    // answer has a "sheets" list and a "cells" object keyed by address, such as "C2".
    reader.start(QStringLiteral(BORDEREAU_PYTHON),
                 {QStringLiteral(BORDEREAU_TESTS_DIR "/workbook_cells.py"), workbook});
    // If the script fails, its error goes to the test log and an empty object is returned, so the
    // cell checks that follow fail for want of values.
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
        qWarning("%s", reader.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

// `text` with the chosen file put in place of %1, where there is one.
QString with_path(QString text, const QString& file) {
    // `text` is a copy, changed in place. Unlike arg(), replace() accepts a reason with no %1 and
    // returns it unchanged, as for the infinite quantity in failed_export_data.
    return text.replace(QStringLiteral("%1"), file);
}

// The order matters: same_filters compares entry by entry, and the specific format comes before
// the catch-all.
const QList<FileFilter> kJsonFilters{{"JSON", "*.json"}, {"Tous", "*.*"}};
const QList<FileFilter> kExcelFilters{{"Excel", "*.xlsx"}, {"Tous", "*.*"}};
const QList<FileFilter> kPdfFilters{{"PDF", "*.pdf"}, {"Tous", "*.*"}};

bool same_filters(const QList<FileFilter>& a, const QList<FileFilter>& b) {
    // Equal sizes are settled first, so that indexing b by a's positions stays in range.
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].pattern != b[i].pattern) {
            return false;
        }
    }
    return true;
}

// What a start-up project with one added row saves as. The new row's numbers are held as doubles,
// hence 1.0 and 0.0, and a project begun in the window carries the rounding option.
const QStringList kStartupOneRow{
    R"({)",
    R"(  "project_name": "Mon Projet",)",
    R"(  "client_name": "Client",)",
    R"(  "date": "01/05/2026",)",
    R"(  "currency": "MAD",)",
    R"(  "tva": "20",)",
    R"(  "arrondi_centime": true,)",
    R"(  "rows": [)",
    R"(    {)",
    R"(      "designation": "Nouvelle désignation",)",
    R"(      "unite": "U",)",
    R"(      "quantite": 1.0,)",
    R"(      "prix_unit": 0.0)",
    R"(    })",
    R"(  ])",
    R"(})",
};

} // namespace

class FileActionsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void save_data();
    void save();
    void load_into_a_fresh_window();
    void load_data();
    void load();
    void extra_members_survive_load_and_save();
    void options_survive_load_and_save();
    void options_set_in_the_window();
    void export_pdf();
    void export_of_each_kind_data();
    void export_of_each_kind();
    void long_texts_survive_load_edit_and_save_data();
    void long_texts_survive_load_edit_and_save();
    void refused_file_changes_nothing_data();
    void refused_file_changes_nothing();
    void failed_save_data();
    void failed_save();
    void cancel_does_nothing_data();
    void cancel_does_nothing();
    void export_without_rows();
    void export_initial_name_data();
    void export_initial_name();
    void export_reads_the_fields_as_they_stand_data();
    void export_reads_the_fields_as_they_stand();
    void open_after_generating_data();
    void open_after_generating();
    void failed_export_data();
    void failed_export();
    void fill_buyer_file();
    void examples_load_and_export_data();
    void examples_load_and_export();

private:
    // Usable between init() and cleanup(), while folder_ exists; the file itself need not.
    QString path(const QString& name) const { return folder_->filePath(name); }

    // The declaration order gives the same teardown as cleanup(): window, then the dialogs it
    // refers to, then the folder.
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<MainWindow> app_;
};

void FileActionsTest::init() {
    // A folder per case, unlike one for the whole run, lets failed_save and failed_export list it
    // and expect exact contents.
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    dialogs_ = std::make_unique<FakeDialogs>();
    // The window starts with the start-up project and no rows; export_without_rows relies on that.
    app_ = std::make_unique<MainWindow>(*dialogs_);
}

void FileActionsTest::cleanup() {
    app_.reset();
    dialogs_.reset();
    folder_.reset();
}

void FileActionsTest::save_data() {
    // "added" counts presses of the add button, while "rows_json" holds rows inserted as they
    // stand, so both kinds can be saved.
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("added");
    QTest::addColumn<QString>("rows_json");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("start-up project, one new row")
        << QStringList{"Mon Projet", "Client", "01/05/2026", "MAD", "20"} << 1 << "[]"
        << kStartupOneRow;
    // Values keep the type they were held in: the quantity stays the text "12" and the price the
    // integer 1100, a null member is kept, and missing members are not filled in. 1.50 is written
    // 1.5, the same number in its short form. In these raw strings \t is the JSON escape, so the
    // tab is escaped on the way out too.
    QTest::newRow("accents, escapes, rows as held")
        << QStringList{"Résidence « Les Orangers »", "Société d'Études \"SE\"", "1er mai", "€",
                       "5,5"}
        << 0
        << R"([{"designation": "Béton\tC25", "unite": "m³", "quantite": "12", "prix_unit": 1100},
              {"note": null, "quantite": 1.50}])"
        << QStringList{
               R"({)",
               R"(  "project_name": "Résidence « Les Orangers »",)",
               R"(  "client_name": "Société d'Études \"SE\"",)",
               R"(  "date": "1er mai",)",
               R"(  "currency": "€",)",
               R"(  "tva": "5,5",)",
               R"(  "arrondi_centime": true,)",
               R"(  "rows": [)",
               R"(    {)",
               R"(      "designation": "Béton\tC25",)",
               R"(      "unite": "m³",)",
               R"(      "quantite": "12",)",
               R"(      "prix_unit": 1100)",
               R"(    },)",
               R"(    {)",
               R"(      "note": null,)",
               R"(      "quantite": 1.5)",
               R"(    })",
               R"(  ])",
               R"(})",
           };
    // Emptied fields are saved as empty strings, not left out or replaced by defaults, and an
    // empty list stays on one line.
    QTest::newRow("no rows") << QStringList{"", "", "", "", ""} << 0 << "[]"
                             << QStringList{
                                    R"({)",
                                    R"(  "project_name": "",)",
                                    R"(  "client_name": "",)",
                                    R"(  "date": "",)",
                                    R"(  "currency": "",)",
                                    R"(  "tva": "",)",
                                    R"(  "arrondi_centime": true,)",
                                    R"(  "rows": [])",
                                    R"(})",
                                };
}

void FileActionsTest::save() {
    QFETCH(QStringList, fields);
    QFETCH(int, added);
    QFETCH(QString, rows_json);
    QFETCH(QStringList, expected);

    MainWindow& app = *app_;
    set_fields(app, fields);
    for (int i = 0; i < added; ++i) {
        click(app, "add_button");
    }
    const bordereau::JsonValue more = parse_json(rows_json.toStdString());
    for (const bordereau::JsonValue& row : more.as_array()) {
        bordereau::test::add_row(app, row);
    }
    // Taken once the fields and rows are in place: saving must leave the window as it found it.
    const WindowState before = state_of(app);
    // The blank and the accent make the path itself part of the test.
    const QString target = path(QStringLiteral("projet é.json"));
    dialogs_->file_answers << target;
    click(app, "save_button");

    // Compared byte for byte, so indentation, member order, line ends and the lack of a final line
    // break are fixed as well.
    QCOMPARE(read_file(target), file_text(expected));
    QCOMPARE(dialogs_->file_requests.size(), 1);
    const FakeDialogs::FileRequest& request = dialogs_->file_requests.constFirst();
    QCOMPARE(request.title, QStringLiteral("Sauvegarder le projet"));
    QVERIFY(same_filters(request.filters, kJsonFilters));
    QCOMPARE(request.default_suffix, QStringLiteral("json"));
    // Saving suggests no file name, unlike the exports, which derive one from the project.
    QCOMPARE(request.initial_name, QString());
    // No box to close: the status line says it, or what saving taught the library.
    QVERIFY(dialogs_->messages.isEmpty());
    const QString status = app.status_line()->currentMessage();
    QVERIFY2(status == QStringLiteral("Projet sauvegardé : ") + target ||
                 status.startsWith(QStringLiteral("Projet enregistré ; bibliothèque : ")),
             qPrintable(status));
    compare_states(state_of(app), before);
}

void FileActionsTest::load_into_a_fresh_window() {
    MainWindow& first = *app_;
    set_fields(first, {"Villa R+1", "M. Alami", "15/06/2026", "DH", "7"});
    click(first, "add_button");
    bordereau::test::add_row(first, make_row("Maçonnerie en agglos de 20", "m²", 120.5, 95.0));
    // A row with a member the window does not know, its members in another order and a quantity
    // typed as text with blanks; it has to travel through the file unchanged.
    bordereau::test::add_row(
        first, parse_json(R"({"ref": "L3", "designation": "Étanchéité", "quantite": " 4 ",
                                  "prix_unit": 250, "unite": "m²"})"));
    const std::string saved = path(QStringLiteral("villa.json")).toStdString();
    dialogs_->file_answers << QString::fromStdString(saved);
    click(first, "save_button");

    // The second window has its own dialogs, so that its answers and messages do not mix with the
    // first one's.
    FakeDialogs second_dialogs;
    MainWindow second(second_dialogs);
    // Filled beforehand, so that the comparison below proves the load replaced the old header and
    // row instead of adding to them.
    make_busy(second);
    second_dialogs.file_answers << QString::fromStdString(saved);
    click(second, "load_button");

    const WindowState loaded = state_of(second);
    compare_states(loaded, state_of(first));
    // The new row counts 0, then 120.5 × 95 = 11,447.50 and 4 × 250 = 1,000 make 12,447.50: the
    // text " 4 " is counted as a number.
    QCOMPARE(loaded.labels.constFirst(), QStringLiteral("Total HT :  12,447.50 DH"));
    QCOMPARE(second_dialogs.messages.size(), 1);
    QCOMPARE(second_dialogs.messages.constFirst().title, QStringLiteral("Succès"));
    QCOMPARE(second_dialogs.messages.constFirst().text,
             QStringLiteral("Projet chargé avec succès."));
}

void FileActionsTest::load_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("rows_json");
    QTest::addColumn<QStringList>("first_row");
    QTest::addColumn<QStringList>("labels");

    // Missing members do not all fall back alike: the name, client and date become empty, while
    // the currency becomes MAD and the TVA 20.
    QTest::newRow("empty object") << QByteArray("{}") << QStringList{"", "", "", "MAD", "20"}
                                  << "[]" << QStringList()
                                  << QStringList{"Total HT :  0.00 MAD", "TVA       :  0.00 MAD",
                                                 "Total TTC :  0.00 MAD"};
    // Header numbers are taken as their text, 12 and 20.5. The text quantity "5" is shown and
    // counted as 5, giving 10.00, and 20.5% of that is 2.05. The unknown member "autre" does not
    // stop the load.
    QTest::newRow("numbers in the header, text quantity, CR LF")
        << QByteArray("{\r\n\"tva\": 20.5,\r\n\"project_name\": 12, \"date\": \"\",\r\n"
                      "\"rows\": [{\"designation\": \"Enduit\", \"quantite\": \"5\","
                      " \"prix_unit\": 2}], \"autre\": true}")
        << QStringList{"12", "", "", "MAD", "20.5"}
        << R"([{"designation": "Enduit", "quantite": "5", "prix_unit": 2}])"
        << QStringList{"1", "Enduit", "", "5.00", "2.00", "10.00"}
        << QStringList{"Total HT :  10.00 MAD", "TVA       :  2.05 MAD", "Total TTC :  12.05 MAD"};
    // An empty currency that is present stays empty, where a missing one would give MAD, and the
    // labels keep the blank before it. "20%" stays in the field as written but does not read as a
    // number, so the tax is 0.00; 2 × 1,234.50 gives 2,469.00.
    QTest::newRow("empty currency, unreadable TVA")
        << QByteArray(
               R"({"currency": "", "tva": "20%", "rows": [{"quantite": 2, "prix_unit": 1234.5}]})")
        << QStringList{"", "", "", "", "20%"} << R"([{"quantite": 2, "prix_unit": 1234.5}])"
        << QStringList{"1", "", "", "2.00", "1,234.50", "2,469.00"}
        << QStringList{"Total HT :  2,469.00 ", "TVA       :  0.00 ", "Total TTC :  2,469.00 "};
}

void FileActionsTest::load() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, fields);
    QFETCH(QString, rows_json);
    QFETCH(QStringList, first_row);
    QFETCH(QStringList, labels);

    MainWindow& app = *app_;
    // Starts from a filled window, so that the empty object must be seen clearing the old row and
    // fields.
    make_busy(app);
    const QString source = path(QStringLiteral("chargé.json"));
    QVERIFY(write_file(source, content));
    dialogs_->file_answers << source;
    click(app, "load_button");

    const WindowState loaded = state_of(app);
    QCOMPARE(loaded.fields, fields);
    // The rows are compared as data, with their types, apart from the formatted cells checked
    // below.
    QVERIFY(loaded.rows == RowList(parse_json(rows_json.toStdString()).as_array()));
    QCOMPARE(loaded.table.size(), qsizetype(loaded.rows.size()));
    // value(0) gives an empty list when the table has no rows, which is what the "empty object"
    // case expects.
    QCOMPARE(loaded.table.value(0), first_row);
    QCOMPARE(loaded.labels, labels);

    QCOMPARE(dialogs_->file_requests.size(), 1);
    const FakeDialogs::FileRequest& request = dialogs_->file_requests.constFirst();
    QCOMPARE(request.title, QStringLiteral("Charger un projet"));
    QVERIFY(same_filters(request.filters, kJsonFilters));
    // Loading reports success in a message, whereas saving and exporting use the status line.
    QCOMPARE(dialogs_->messages.size(), 1);
    const FakeDialogs::Message& message = dialogs_->messages.constFirst();
    QCOMPARE(message.kind, FakeDialogs::Kind::Info);
    QCOMPARE(message.title, QStringLiteral("Succès"));
    QCOMPARE(message.text, QStringLiteral("Projet chargé avec succès."));
}

void FileActionsTest::extra_members_survive_load_and_save() {
    // "ref" and the nested "note" have no column in the table, and the file has no rounding
    // option.
    const QStringList lines{
        R"({)",
        R"(  "project_name": "Réfection route",)",
        R"(  "client_name": "Commune",)",
        R"(  "date": "03/03/2026",)",
        R"(  "currency": "MAD",)",
        R"(  "tva": "20",)",
        R"(  "rows": [)",
        R"(    {)",
        R"(      "ref": "A-12",)",
        R"(      "designation": "Enrobé",)",
        R"(      "quantite": "5",)",
        R"(      "note": {)",
        R"(        "origine": "métré",)",
        R"(        "pages": [)",
        R"(          1,)",
        R"(          2)",
        R"(        ])",
        R"(      },)",
        R"(      "prix_unit": 1e2)",
        R"(    })",
        R"(  ])",
        R"(})",
    };
    const QString source = path(QStringLiteral("route.json"));
    const QString saved = path(QStringLiteral("route-copie.json"));
    QVERIFY(write_file(source, file_text(lines)));
    // The load takes the first path and the save the second, so the source file is left as it was.
    dialogs_->file_answers << source << saved;
    click(*app_, "load_button");
    click(*app_, "save_button");

    QStringList expected = lines;
    // Index 18, counted from 0, is the price line. 1e2 is a floating-point number and comes back
    // as 100.0; the remaining lines must match exactly, so no missing option is added on save.
    expected.replace(18, R"(      "prix_unit": 100.0)");
    QCOMPARE(read_file(saved), file_text(expected));
    // The load's message; the save says so on the status line.
    QCOMPARE(dialogs_->messages.size(), 1);
}

// The PDF goes through its own dialog, then says so on the status line as the workbook does.
void FileActionsTest::export_pdf() {
    MainWindow& app = *app_;
    // A row is needed first: exporting an empty table is refused before the file dialog.
    app.actions.add->trigger();
    // The slash and the blanks around it become one underscore apiece, so " / " gives three in the
    // suggested name.
    header_field(app, "project_name")->setText(QStringLiteral("Lycée / bloc A"));
    const QString target = path(QStringLiteral("lycee.pdf"));
    dialogs_->file_answers << target;
    click(app, "pdf_button");

    QCOMPARE(dialogs_->file_requests.size(), 1);
    const FakeDialogs::FileRequest& request = dialogs_->file_requests.constFirst();
    QCOMPARE(request.title, QStringLiteral("Enregistrer le fichier PDF"));
    QVERIFY(same_filters(request.filters, kPdfFilters));
    QCOMPARE(request.default_suffix, QStringLiteral("pdf"));
    QCOMPARE(request.initial_name, QStringLiteral("bordereau_Lycée___bloc_A.pdf"));
    // A PDF file opens with this marker; it tells that a document was written without looking at
    // its pages.
    QVERIFY(read_file(target).startsWith("%PDF-"));
    QVERIFY(dialogs_->messages.isEmpty());
    // The status line names the path chosen in the dialog, not the suggested name.
    QCOMPARE(app.status_line()->currentMessage(), QStringLiteral("Fichier généré : ") + target);
}

void FileActionsTest::export_of_each_kind_data() {
    // "kind" is the object name of the menu's action, and "title" the first line of the finished
    // document.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("initial_name");
    QTest::addColumn<QString>("title");

    QTest::newRow("bpde pdf") << "kind_bpde_action"
                              << "pdf_button"
                              << "bordereau_Lycée.pdf"
                              << "BORDEREAU DES PRIX";
    QTest::newRow("bpu pdf") << "kind_bpu_action"
                             << "pdf_button"
                             << "bpu_Lycée.pdf"
                             << "BORDEREAU DES PRIX UNITAIRES";
    QTest::newRow("dqe workbook") << "kind_dqe_action"
                                  << "excel_button"
                                  << "dqe_Lycée.xlsx"
                                  << "DÉTAIL QUANTITATIF ET ESTIMATIF";
    // The sous-détail through the exporter `exporter --document sous-detail` uses.
    QTest::newRow("sous-détail workbook") << "kind_sous_detail_action"
                                          << "excel_button"
                                          << "sous-detail_Lycée.xlsx"
                                          << "SOUS-DÉTAIL DES PRIX";
    QTest::newRow("sous-détail pdf") << "kind_sous_detail_action"
                                     << "pdf_button"
                                     << "sous-detail_Lycée.pdf"
                                     << "SOUS-DÉTAIL DES PRIX";
}

// The kind chosen in the title band's menu is the one both generate buttons write, under its
// own file name; the bpde is the kind a window starts with.
void FileActionsTest::export_of_each_kind() {
    QFETCH(QString, kind);
    QFETCH(QString, button);
    QFETCH(QString, initial_name);
    QFETCH(QString, title);

    MainWindow& app = *app_;
    QVERIFY(app.actions.kind_bpde->isChecked());
    app.actions.add->trigger();
    // A name without blanks or slashes keeps the suggested name easy to read: the kind's prefix,
    // the name, then the suffix that goes with the button.
    header_field(app, "project_name")->setText(QStringLiteral("Lycée"));
    auto* kind_action = app.findChild<QAction*>(kind);
    QVERIFY(kind_action != nullptr);
    kind_action->trigger();
    auto* kind_button = app.findChild<QToolButton*>(QStringLiteral("kind_button"));
    QVERIFY(kind_button != nullptr);
    // The button shows just the first word of the chosen action's text.
    QCOMPARE(kind_button->text(), kind_action->text().section(u' ', 0, 0));
    const QString target = path(initial_name);
    dialogs_->file_answers << target;
    click(app, button.toLatin1().constData());

    QCOMPARE(dialogs_->file_requests.size(), 1);
    QCOMPARE(dialogs_->file_requests.constFirst().initial_name, initial_name);
    QProcess reader;
    // The suffix decides how the title is read back: pdftotext with "-" prints the text to
    // standard output, and openpyxl prints cell A1 of the active sheet.
    if (target.endsWith(QStringLiteral(".pdf"))) {
        reader.start(QStringLiteral("pdftotext"), {target, QStringLiteral("-")});
    } else {
        reader.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import openpyxl, sys; "
                            "print(openpyxl.load_workbook(sys.argv[1]).active['A1'].value)"),
             target});
    }
    // Also false when the program could not be started, so a missing reader fails here and not on
    // the title.
    QVERIFY(reader.waitForFinished(60000));
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    // Just the first line counts, without the blanks that text extraction may put around a centred
    // title.
    QCOMPARE(text.section(u'\n', 0, 0).trimmed(), title);
}

// The options are set in the window: the rounding changes the totals at once, and either
// marks the project changed and is saved with it.
void FileActionsTest::options_set_in_the_window() {
    const QString source = path(QStringLiteral("enduit.json"));
    const QString saved = path(QStringLiteral("enduit-copie.json"));
    // The file does not carry the rounding option, so it starts off. 2 × 0.0625 is 0.125, a value
    // on which the two ways of counting differ.
    QVERIFY(write_file(source, R"({"currency": "MAD", "tva": "0", "rows": [{"quantite": 2,
                                  "prix_unit": 0.0625}]})"));
    dialogs_->file_answers << source << saved;
    MainWindow& app = *app_;
    click(app, "load_button");
    // Loading alone must not count as a change, or the check after the click would prove nothing.
    QVERIFY(!app.document().is_modified());
    // 0.125 shows as 0.13, as the documents print it; counted to the centime, it is 0.12.
    QCOMPARE(window_part<QLabel>(app, "lbl_ht")->text(), QStringLiteral("Total HT :  0.13 MAD"));
    auto* rounding = app.findChild<QCheckBox*>(QStringLiteral("rounding_box"));
    auto* arrete = app.findChild<QCheckBox*>(QStringLiteral("arrete_box"));
    QVERIFY(rounding != nullptr && arrete != nullptr);
    // Column 5 is the row's amount.
    const QModelIndex amount = price_table(app)->model()->index(0, 5);
    QCOMPARE(amount.data().toString(), QStringLiteral("0.13"));
    rounding->click();
    // The row shows what the total counts, so that the printed figures add up: the price is
    // counted as the 0.06 it prints, and 2 × 0.06 is 0.12.
    QCOMPARE(amount.data().toString(), QStringLiteral("0.12"));
    QCOMPARE(window_part<QLabel>(app, "lbl_ht")->text(), QStringLiteral("Total HT :  0.12 MAD"));
    QVERIFY(app.document().is_modified());
    arrete->click();
    click(app, "save_button");
    const QString text = QString::fromUtf8(read_file(saved));
    // Both options stand between "tva" and "rows" in a fixed order: the one set second here is
    // written first.
    QVERIFY2(text.contains(QStringLiteral("\"tva\": \"0\",\n  \"arrete_en_lettres\": true,\n  "
                                          "\"arrondi_centime\": true,\n  \"rows\"")),
             qPrintable(text));
}

// The project's options have no field in the window: they must still come back on save.
void FileActionsTest::options_survive_load_and_save() {
    // Both options are on, and the members are already in the order and form the program writes,
    // so the saved file can be compared with these same lines.
    const QStringList lines{
        R"({)",
        R"(  "project_name": "Lycée",)",
        R"(  "client_name": "Région",)",
        R"(  "date": "03/03/2026",)",
        R"(  "currency": "MAD",)",
        R"(  "tva": "20",)",
        R"(  "arrete_en_lettres": true,)",
        R"(  "arrondi_centime": true,)",
        R"(  "rows": [)",
        R"(    {)",
        R"(      "designation": "Enduit",)",
        R"(      "quantite": 3.0,)",
        R"(      "prix_unit": 0.125)",
        R"(    })",
        R"(  ])",
        R"(})",
    };
    const QString source = path(QStringLiteral("lycee.json"));
    const QString saved = path(QStringLiteral("lycee-copie.json"));
    QVERIFY(write_file(source, file_text(lines)));
    dialogs_->file_answers << source << saved;
    click(*app_, "load_button");
    // The price counts as the 0.13 it prints, so 3 × 0.13 = 0.39 multiplies out on paper.
    QCOMPARE(window_part<QLabel>(*app_, "lbl_ht")->text(), QStringLiteral("Total HT :  0.39 MAD"));
    click(*app_, "save_button");
    // Counting the price as 0.13 does not alter what is stored: 0.125 goes back into the file.
    QCOMPARE(read_file(saved), file_text(lines));
}

void FileActionsTest::long_texts_survive_load_edit_and_save_data() {
    QTest::addColumn<int>("name_chars");
    QTest::addColumn<int>("designation_chars");

    // Both lengths exceed the 32,767 characters at which a plain line edit would cut the text.
    QTest::newRow("beyond a line edit's default") << 40000 << 50000;
    // The name is one character over the entry's limit, the smallest length that crosses it; the
    // designation is three times the limit.
    QTest::newRow("beyond what an entry holds")
        << int(bordereau::kEntryCharsMax) + 1 << 3 * int(bordereau::kEntryCharsMax);
}

// Texts far beyond a line edit's default 32,767 characters, and beyond what an entry holds
// as its own text, come back whole, from the header fields and from a row confirmed in the
// edit dialog; the window shows their first 1,000 characters.
void FileActionsTest::long_texts_survive_load_edit_and_save() {
    QFETCH(int, name_chars);
    QFETCH(int, designation_chars);

    const QString name(name_chars, QChar(u'é'));
    // The distinct ending shows whether the tail survived, which a run of one letter would show by
    // its length alone. The é in the name takes two bytes in UTF-8, so characters and bytes
    // differ.
    const QString designation = QString(designation_chars, QChar(u'b')) + QStringLiteral("…fin");
    const QStringList lines{
        R"({)",
        QStringLiteral(R"(  "project_name": "%1",)").arg(name),
        R"(  "client_name": "Client",)",
        R"(  "date": "01/05/2026",)",
        R"(  "currency": "MAD",)",
        R"(  "tva": "20",)",
        R"(  "rows": [)",
        R"(    {)",
        QStringLiteral(R"(      "designation": "%1",)").arg(designation),
        R"(      "unite": "m²",)",
        R"(      "quantite": 2.0,)",
        R"(      "prix_unit": 3.5)",
        R"(    })",
        R"(  ])",
        R"(})",
    };
    const QString source = path(QStringLiteral("long.json"));
    const QString saved = path(QStringLiteral("long-copie.json"));
    QVERIFY(write_file(source, file_text(lines)));
    dialogs_->file_answers << source << saved;
    click(*app_, "load_button");
    // whole_text() is used since the entry may hold more than it shows as its own text.
    QCOMPARE(header_field(*app_, "project_name")->whole_text(), name);
    QCOMPARE(price_table(*app_)->model()->index(0, 1).data().toString(),
             QString(1000, QChar(u'b')) + QStringLiteral("…"));

    bordereau::EditDialog* dialog = app_->row_editing().open_editor(0);
    QCOMPARE(dialog->field(bordereau::kDesignation)->whole_text(), designation);
    // Only the quantity is typed. The designation goes through the dialog untouched and must come
    // out whole, and the typed "2" is stored as a number, saved as 2.0 like the original line.
    dialog->field(bordereau::kQuantite)->setText(QStringLiteral("2"));
    dialog->save();

    click(*app_, "save_button");
    QCOMPARE(read_file(saved), file_text(lines));
}

void FileActionsTest::refused_file_changes_nothing_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");

    QTest::newRow("top-level array")
        << QByteArray(R"([{"project_name": "x"}])")
        << "Le fichier « %1 » est refusé. Le fichier ne contient pas un objet JSON à son premier "
           "niveau.";
    // The three bytes are the UTF-8 byte-order mark; the object after it would load by itself, as
    // the "empty object" case of load_data shows.
    QTest::newRow("byte-order mark")
        << QByteArray("\xEF\xBB\xBF{}")
        << "Le fichier « %1 » est refusé. Le texte commence par une marque d'ordre des octets "
           "(BOM) : enregistrez-le en UTF-8 sans BOM.";
    // The first row is valid and the second is not. Neither that row nor the name "Neuf" may reach
    // the window, and the message counts rows from 1.
    QTest::newRow("unreadable row")
        << QByteArray(R"({"project_name": "Neuf", "rows": [{"quantite": 1}, {"quantite": "abc"}]})")
        << "Le fichier « %1 » est refusé. Ligne 2 : la quantité « abc » n'est pas un nombre.";
    QTest::newRow("rows not a list")
        << QByteArray(R"({"project_name": "Neuf", "rows": {}})")
        << "Le fichier « %1 » est refusé. Le membre « rows » doit être une liste de lignes.";
    // A null byte array, as opposed to an empty one, tells the test not to create the file.
    QTest::newRow("missing file")
        << QByteArray()
        << "Impossible d'ouvrir le fichier « %1 » : dossier ou fichier introuvable.";
}

void FileActionsTest::refused_file_changes_nothing() {
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);

    MainWindow& app = *app_;
    make_busy(app);
    // The busy window is what a refused load must leave in place, fields, rows and labels alike.
    const WindowState before = state_of(app);
    const QString source = path(QStringLiteral("refusé.json"));
    if (!content.isNull()) {
        QVERIFY(write_file(source, content));
    }
    dialogs_->file_answers << source;
    // Begun just before the click and finished right after, so that the report holds what the load
    // itself wrote.
    StderrCapture capture;
    click(app, "load_button");
    const QString report = capture.finish();

    const QString failure = QStringLiteral("Le projet n'a pas pu être chargé.");
    const QString expected_reason = with_path(reason, source);
    QCOMPARE(dialogs_->messages.size(), 1);
    const FakeDialogs::Message& message = dialogs_->messages.constFirst();
    QCOMPARE(message.kind, FakeDialogs::Kind::Error);
    QCOMPARE(message.title, QStringLiteral("Erreur"));
    QCOMPARE(message.text, failure + QLatin1Char('\n') + expected_reason);
    // The same two sentences go to standard error on a single line: a blank stands where the
    // message box has a line break.
    QCOMPARE(report, QStringLiteral("bordereau: ") + failure + QLatin1Char(' ') + expected_reason +
                         QLatin1Char('\n'));
    compare_states(state_of(app), before);
}

void FileActionsTest::failed_save_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");

    // The folder "absent" is not created by the test, and the save must not create it either.
    QTest::newRow("missing folder")
        << "absent/projet.json"
        << "Impossible d'écrire le fichier « %1 » : dossier ou fichier introuvable.";
    QTest::newRow("folder in the way")
        << "dossier"
        << "Impossible de remplacer le fichier « %1 » : c'est un dossier.";
}

void FileActionsTest::failed_save() {
    QFETCH(QString, target);
    QFETCH(QString, reason);

    MainWindow& app = *app_;
    make_busy(app);
    // Makes "dossier" with something inside, so that a save that replaced the folder would be seen
    // to lose its contents.
    QVERIFY(QDir(folder_->path()).mkpath(QStringLiteral("dossier/contenu")));
    const WindowState before = state_of(app);
    const QString chosen = path(target);
    dialogs_->file_answers << chosen;
    StderrCapture capture;
    click(app, "save_button");
    const QString report = capture.finish();

    const QString text =
        QStringLiteral("Le projet n'a pas pu être sauvegardé.\n") + with_path(reason, chosen);
    QCOMPARE(dialogs_->messages.size(), 1);
    QCOMPARE(dialogs_->messages.constFirst().kind, FakeDialogs::Kind::Error);
    QCOMPARE(dialogs_->messages.constFirst().title, QStringLiteral("Erreur"));
    QCOMPARE(dialogs_->messages.constFirst().text, text);
    QCOMPARE(report, QStringLiteral("bordereau: ") + QString(text).replace('\n', ' ') + '\n');
    // The listing includes hidden entries, so a temporary file left by the failed write would
    // show, as would a newly made "absent".
    QCOMPARE(
        QDir(folder_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{"dossier"});
    QCOMPARE(QDir(path("dossier")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"contenu"});
    compare_states(state_of(app), before);
}

void FileActionsTest::cancel_does_nothing_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");

    QTest::newRow("save") << "save_button"
                          << "Sauvegarder le projet";
    QTest::newRow("load") << "load_button"
                          << "Charger un projet";
    QTest::newRow("export") << "excel_button"
                            << "Enregistrer le fichier Excel";
}

void FileActionsTest::cancel_does_nothing() {
    QFETCH(QString, button);
    QFETCH(QString, title);

    MainWindow& app = *app_;
    // A row must exist here, or the export case would stop at its warning and not reach the dialog
    // to be cancelled.
    make_busy(app);
    const WindowState before = state_of(app);
    // An empty path is how a cancelled file dialog answers.
    dialogs_->file_answers << QString();
    click(app, button.toLatin1().constData());

    // Shows that the dialog really opened; without this, a button that did nothing would pass the
    // checks below.
    QCOMPARE(dialogs_->file_requests.size(), 1);
    QCOMPARE(dialogs_->file_requests.constFirst().title, title);
    QVERIFY(dialogs_->messages.isEmpty());
    QVERIFY(dialogs_->opened_paths.isEmpty());
    compare_states(state_of(app), before);
}

void FileActionsTest::export_without_rows() {
    MainWindow& app = *app_;
    click(app, "excel_button");

    // The missing rows are noticed first, so nobody has to choose a file for a document that will
    // not be made.
    QVERIFY(dialogs_->file_requests.isEmpty());
    QCOMPARE(dialogs_->messages.size(), 1);
    const FakeDialogs::Message& message = dialogs_->messages.constFirst();
    QCOMPARE(message.kind, FakeDialogs::Kind::Warning);
    // The warning must belong to this window, so that it appears over it.
    QCOMPARE(message.parent.data(), static_cast<QWidget*>(&app));
    QCOMPARE(message.title, QStringLiteral("Attention"));
    QCOMPARE(message.text, QStringLiteral("Ajoutez au moins une ligne avant de générer."));
}

void FileActionsTest::export_initial_name_data() {
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("initial_name");

    QTest::newRow("start-up") << "Mon Projet"
                              << "bordereau_Mon_Projet.xlsx";
    QTest::newRow("plus sign kept") << "Devis Villa R+1"
                                    << "bordereau_Devis_Villa_R+1.xlsx";
    // An empty project name still gives a usable file name, made of the prefix and the suffix.
    QTest::newRow("empty") << ""
                           << "bordereau_.xlsx";
    // Replacement goes character by character, without merging: the two blanks give two
    // underscores, and the final delete character and blank give another two. The leading blank
    // adds one to the underscore of the prefix, and the accent is kept.
    QTest::newRow("separators and controls replaced") << " Lot  2\tà/b\\c\x7f "
                                                      << "bordereau__Lot__2_à_b_c__.xlsx";
    // The slashes become underscores and the dots stay, so the result is one file name and not a
    // path.
    QTest::newRow("no way out of the folder") << "x/../../../../tmp/pwn"
                                              << "bordereau_x_.._.._.._.._tmp_pwn.xlsx";
}

void FileActionsTest::export_initial_name() {
    QFETCH(QString, project);
    QFETCH(QString, initial_name);

    MainWindow& app = *app_;
    // The export needs a row to get as far as the file dialog.
    app.actions.add->trigger();
    header_field(app, "project_name")->setText(project);
    // No file answer is queued: the case is about the request, and nothing is expected to be
    // generated.
    click(app, "excel_button");

    QCOMPARE(dialogs_->file_requests.size(), 1);
    const FakeDialogs::FileRequest& request = dialogs_->file_requests.constFirst();
    QCOMPARE(request.title, QStringLiteral("Enregistrer le fichier Excel"));
    QVERIFY(same_filters(request.filters, kExcelFilters));
    QCOMPARE(request.default_suffix, QStringLiteral("xlsx"));
    QCOMPARE(request.initial_name, initial_name);
    QVERIFY(dialogs_->messages.isEmpty());
}

void FileActionsTest::export_reads_the_fields_as_they_stand_data() {
    QTest::addColumn<QString>("tva");
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("tva_amount");

    // The amounts come from a base of 2.5 × 50 = 125.00, so 10% gives 12.50.
    QTest::newRow("20 changed to 10") << "10"
                                      << "TVA (10%)" << 12.5;
    // The text with a comma is not taken as a number and counts as 0%, in the window and in the
    // workbook alike.
    QTest::newRow("comma does not read") << "20,5"
                                         << "TVA (0%)" << 0.0;
    // A project begun in the window counts to the centime: 6.875 is written 6.88.
    QTest::newRow("5.5 with blanks") << " 5.5 "
                                     << "TVA (5.5%)" << 6.88;
}

void FileActionsTest::export_reads_the_fields_as_they_stand() {
    QFETCH(QString, tva);
    QFETCH(QString, label);
    QFETCH(double, tva_amount);

    MainWindow& app = *app_;
    bordereau::test::add_row(app, make_row("Carrelage grès cérame", "m²", 2.5, 50.0));
    const QStringList labels_at_20{"Total HT :  125.00 MAD", "TVA       :  25.00 MAD",
                                   "Total TTC :  150.00 MAD"};
    // Checked at the starting rate first, so that the later labels are known to come from the
    // typed one.
    QCOMPARE(state_of(app).labels, labels_at_20);
    header_field(app, "tva_var")->selectAll();
    // Typed over the selected text, key by key, instead of set at once; the totals must follow
    // without Return or a change of focus.
    QTest::keyClicks(header_field(app, "tva_var"), tva);
    header_field(app, "project_name")->setText(QStringLiteral("Villa Anfa"));
    // Taken after the typing, so the comparison further down covers the export alone.
    const WindowState before = state_of(app);

    const QString workbook = path(QStringLiteral("bordereau_Villa_Anfa.xlsx"));
    dialogs_->file_answers << workbook;
    click(app, "excel_button");

    QVERIFY(dialogs_->messages.isEmpty());
    QCOMPARE(app.status_line()->currentMessage(), QStringLiteral("Fichier généré : ") + workbook);
    QCOMPARE(dialogs_->file_requests.constFirst().initial_name,
             QStringLiteral("bordereau_Villa_Anfa.xlsx"));
    // Exporting reads the project without changing it: a TVA with blanks around it stays so in the
    // field.
    compare_states(state_of(app), before);
    // The totals followed the TVA as it was typed.
    QCOMPARE(before.labels.at(1), QStringLiteral("TVA       :  ") +
                                      QString::fromStdString(bordereau::format_amount(tva_amount)) +
                                      QStringLiteral(" MAD"));

    const QJsonObject read = workbook_cells(workbook);
    QCOMPARE(read.value("sheets").toArray(), QJsonArray{"Bordereau des Prix"});
    const QJsonObject cells = read.value("cells").toObject();
    // The project name is in C2, and the single price row is row 7 with its designation in B. Row
    // 8 stays blank, and HT, TVA and TTC follow in rows 9 to 11 with their amounts in F.
    QCOMPARE(cells.value("C2").toString(), QStringLiteral("Villa Anfa"));
    QCOMPARE(cells.value("B7").toString(), QStringLiteral("Carrelage grès cérame"));
    QCOMPARE(cells.value("A9").toString(), QStringLiteral("Total HT"));
    QCOMPARE(cells.value("F9").toDouble(), 125.0);
    QCOMPARE(cells.value("A10").toString(), label);
    QCOMPARE(cells.value("F10").toDouble(), tva_amount);
    // The last total is the base plus the rounded tax: for 5.5%, 125 + 6.88 = 131.88.
    QCOMPARE(cells.value("F11").toDouble(), 125.0 + tva_amount);
}

void FileActionsTest::open_after_generating_data() {
    QTest::addColumn<bool>("desktop_opens");

    // The fake dialogs return this value when asked to open a file, so no application is started.
    QTest::newRow("the desktop opens it") << true;
    QTest::newRow("the desktop cannot") << false;
}

// A generated document asks nothing: the status line names it and "Ouvrir le document", in
// the status bar and the Offre menu, opens it when wanted.
void FileActionsTest::open_after_generating() {
    QFETCH(bool, desktop_opens);

    MainWindow& app = *app_;
    app.actions.add->trigger();
    QAction* open = app.actions.open_document;
    auto* button = window_part<QToolButton>(app, "open_document_button");
    // Children of a hidden window do not count as visible, so the checks on the button need the
    // window on screen.
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    // With nothing generated yet there is nothing to open: the action is disabled and its button
    // hidden.
    QVERIFY(!open->isEnabled());
    QVERIFY(!button->isVisible());
    const QString workbook = path(QStringLiteral("b.xlsx"));
    dialogs_->file_answers << workbook;
    dialogs_->desktop_opens = desktop_opens;
    click(app, "excel_button");

    QVERIFY(QFile::exists(workbook));
    QVERIFY(dialogs_->messages.isEmpty());
    // Generating must not open the document by itself.
    QVERIFY(dialogs_->opened_paths.isEmpty());
    QCOMPARE(app.status_line()->currentMessage(), QStringLiteral("Fichier généré : ") + workbook);
    QVERIFY(open->isEnabled());
    QVERIFY(button->isVisible());

    StderrCapture capture;
    button->click();
    const QString report = capture.finish();
    // The attempt is recorded in both cases; they differ in what the desktop answers.
    QCOMPARE(dialogs_->opened_paths, QStringList{workbook});
    // A successful opening is silent, in the window and on standard error. The rest of the test is
    // for the failure.
    if (desktop_opens) {
        QVERIFY(dialogs_->messages.isEmpty());
        QVERIFY(report.isEmpty());
        return;
    }
    const QString text = QStringLiteral("Le document n'a pas pu être ouvert.\n"
                                        "Aucune application n'a pu ouvrir le fichier « %1 ».")
                             .arg(workbook);
    QCOMPARE(dialogs_->messages.size(), 1);
    QCOMPARE(dialogs_->messages.at(0).kind, FakeDialogs::Kind::Error);
    QCOMPARE(dialogs_->messages.at(0).title, QStringLiteral("Erreur"));
    QCOMPARE(dialogs_->messages.at(0).text, text);
    QCOMPARE(report, QStringLiteral("bordereau: ") + QString(text).replace('\n', ' ') + '\n');
}

void FileActionsTest::failed_export_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing folder")
        << "absent/b.xlsx" << 1.0
        << "Impossible d'écrire le fichier « %1 » : dossier ou fichier introuvable.";
    QTest::newRow("folder in the way")
        << "dossier" << 1.0 << "Impossible de remplacer le fichier « %1 » : c'est un dossier.";
    // The target already exists here: a failure caused by the data must leave the earlier workbook
    // in place, not a truncated or empty one.
    QTest::newRow("infinite quantity, old workbook kept")
        << "ancien.xlsx" << qInf()
        << "Ligne 2 : quantité non finie (inf), impossible de l'écrire dans le classeur.";
}

void FileActionsTest::failed_export() {
    QFETCH(QString, target);
    QFETCH(double, quantity);
    QFETCH(QString, reason);

    MainWindow& app = *app_;
    // This ordinary row comes first, so the one added below is the second, as the "Ligne 2" of the
    // message says.
    app.actions.add->trigger();
    bordereau::test::add_row(app, make_row("Ligne", "U", quantity, 2.0));
    QVERIFY(QDir(folder_->path()).mkpath(QStringLiteral("dossier/contenu")));
    // Not a real workbook, just recognisable bytes that must still be there afterwards.
    const QByteArray old_workbook("ancien classeur");
    QVERIFY(write_file(path(QStringLiteral("ancien.xlsx")), old_workbook));
    const WindowState before = state_of(app);
    const QString chosen = path(target);
    dialogs_->file_answers << chosen;
    StderrCapture capture;
    click(app, "excel_button");
    const QString report = capture.finish();

    // The chosen path goes into the first sentence here and, where the reason has a place for it,
    // into the second as well.
    const QString text =
        QStringLiteral("Le classeur « %1 » n'a pas pu être généré.\n").arg(chosen) +
        with_path(reason, chosen);
    QCOMPARE(dialogs_->messages.size(), 1);
    QCOMPARE(dialogs_->messages.constFirst().kind, FakeDialogs::Kind::Error);
    QCOMPARE(dialogs_->messages.constFirst().title, QStringLiteral("Erreur"));
    QCOMPARE(dialogs_->messages.constFirst().text, text);
    QCOMPARE(report, QStringLiteral("bordereau: ") + QString(text).replace('\n', ' ') + '\n');
    QVERIFY(dialogs_->opened_paths.isEmpty());
    // Checked for the folder cases too, where the old file lies beside the failed target.
    QCOMPARE(read_file(path(QStringLiteral("ancien.xlsx"))), old_workbook);
    // entryList sorts by name, which fixes the order expected here. No partly written workbook,
    // hidden or not, may remain.
    QCOMPARE(
        QDir(folder_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        (QStringList{"ancien.xlsx", "dossier"}));
    QCOMPARE(QDir(path("dossier")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"contenu"});
    compare_states(state_of(app), before);
}

// The buyer's workbook (here one our exporter wrote) gets the window's prices in a copy named
// after it; a line changed since refuses the fill, and writes nothing.
void FileActionsTest::fill_buyer_file() {
    MainWindow& app = *app_;
    const QString buyer = path(QStringLiteral("bpu.xlsx"));
    // The rows are copied into a RowList of their own, so they do not depend on the parsed text
    // once the lambda returns.
    const auto rows = [](const char* json) { return RowList(parse_json(json).as_array()); };
    // A copy of the window's project, which keeps its header and options while the rows are
    // replaced; changing it does not touch the window until show_project.
    bordereau::Project project = app.document().project();
    project.rows = rows(R"([{"designation": "Béton", "unite": "m3", "quantite": 12.5},
                            {"designation": "Acier", "unite": "kg", "quantite": 850}])");
    // Written straight by the exporter, without the window. These rows have no unit prices, so
    // there is something left to fill in.
    bordereau::generate_document(bordereau::DocumentFormat::Workbook, buyer.toStdString(), project);
    // The same two lines with the same units and quantities, now priced: they have to agree with
    // the buyer's for the fill to be accepted.
    project.rows = rows(R"([{"designation": "Béton", "unite": "m3", "quantite": 12.5,
                             "prix_unit": 850.5},
                            {"designation": "Acier", "unite": "kg", "quantite": 850,
                             "prix_unit": 1.25}])");
    bordereau::test::show_project(app, project);
    const QString offer = path(QStringLiteral("bpu_offre.xlsx"));
    // Two dialogs follow each other: the buyer's workbook to read, then the name for the filled
    // copy.
    dialogs_->file_answers << buyer << offer;
    // From the table's menu, as a person reaches it.
    QAction* fill = window_part<QAction>(app, "fill_buyer_file_action");
    QVERIFY(price_table(app)->actions().contains(fill));
    fill->trigger();

    QCOMPARE(dialogs_->file_requests.size(), 2);
    QCOMPARE(dialogs_->file_requests.at(0).title,
             QStringLiteral("Fichier de l'acheteur à remplir"));
    // The suggestion is a full path beside the buyer's file, with "_offre" added to its name.
    QCOMPARE(dialogs_->file_requests.at(1).initial_name, offer);
    QVERIFY(dialogs_->messages.isEmpty());
    const QString status = app.status_line()->currentMessage();
    QVERIFY2(status.startsWith(QStringLiteral("Fichier rempli : ") + offer) &&
                 status.contains(QStringLiteral("Prix unitaires écrits : 2 ; montants écrits : 2")),
             qPrintable(status));
    const QJsonObject cells = workbook_cells(offer).value("cells").toObject();
    int priced = 0;
    // The row is found by its designation in column B, so the check does not depend on where the
    // exporter places its first line.
    for (auto cell = cells.begin(); cell != cells.end(); ++cell) {
        if (!cell.key().startsWith(QLatin1Char('B')) || cell.value().toString() != "Béton") {
            continue;
        }
        const QString row = cell.key().mid(1);
        QCOMPARE(cells.value(QStringLiteral("E") + row).toDouble(), 850.5);
        // 12.5 × 850.5 = 10,631.25, written as the line's amount.
        QCOMPARE(cells.value(QStringLiteral("F") + row).toDouble(), 12.5 * 850.5);
        ++priced;
    }
    // Makes sure the loop met the line exactly once; with none found, its checks would not have
    // run at all.
    QCOMPARE(priced, 1);

    // The quantity is now 13, where the buyer's file still has 12.5.
    project.rows = rows(R"([{"designation": "Béton", "unite": "m3", "quantite": 13,
                             "prix_unit": 850.5}])");
    bordereau::test::show_project(app, project);
    const QString refused = path(QStringLiteral("refus.xlsx"));
    dialogs_->file_answers << buyer << refused;
    fill->trigger();
    // The first fill gave no message, so this one comes from the refusal.
    QCOMPARE(dialogs_->messages.size(), 1);
    const FakeDialogs::Message& message = dialogs_->messages.constLast();
    QCOMPARE(message.kind, FakeDialogs::Kind::Error);
    // The message gives both figures, with a decimal comma, so that the person can see which side
    // changed.
    QVERIFY2(message.text.contains(QStringLiteral("la quantité y est 12,5, 13 dans le projet")),
             qPrintable(message.text));
    QVERIFY(!QFile::exists(refused));
}

void FileActionsTest::examples_load_and_export_data() {
    QTest::addColumn<QString>("example");

    const QDir examples(QStringLiteral(BORDEREAU_SOURCE_DIR "/examples"));
    // The cases are made from the folder's contents, so a new example is covered without touching
    // this code.
    const QStringList names = examples.entryList({QStringLiteral("*.json")}, QDir::Files);
    // A wrong path would give an empty list, and with it no cases to run.
    QVERIFY(names.size() >= 3);
    for (const QString& name : names) {
        QTest::newRow(name.toUtf8().constData()) << examples.filePath(name);
    }
}

void FileActionsTest::examples_load_and_export() {
    QFETCH(QString, example);

    // The expected values are read with Qt's JSON parser, not the program's own, so that a fault
    // in reading is not shared by both sides.
    const QJsonObject project = QJsonDocument::fromJson(read_file(example)).object();
    const qsizetype row_count = project.value("rows").toArray().size();
    MainWindow& app = *app_;
    const QString workbook = path(QStringLiteral("exemple.xlsx"));
    dialogs_->file_answers << example << workbook;
    click(app, "load_button");
    click(app, "excel_button");

    QCOMPARE(header_field(app, "project_name")->text(), project.value("project_name").toString());
    // The table shows section rows as rows of their own, so the count is that of the file's whole
    // list.
    QCOMPARE(price_table(app)->model()->rowCount(), row_count);
    // The one message is the load's; the export adds none.
    QCOMPARE(dialogs_->messages.size(), 1);
    QCOMPARE(dialogs_->messages.at(0).text, QStringLiteral("Projet chargé avec succès."));
    QCOMPARE(app.status_line()->currentMessage(), QStringLiteral("Fichier généré : ") + workbook);
    // A section row (a "section" of 1 or 2, no quantity or unit price) takes a title row and a
    // subtotal row and no number; two lots or more add a récapitulatif (a heading, one row per
    // lot and a blank row) above the totals.
    int price_rows = 0;
    qsizetype sections = 0;
    qsizetype lots = 0;
    for (const QJsonValue value : project.value("rows").toArray()) {
        const QJsonObject row = value.toObject();
        const int level = row.value("section").toInt();
        // A row that has a level but also a quantity or price is counted as a price row, so the
        // level alone does not decide.
        if ((level == 1 || level == 2) && !row.contains("quantite") && !row.contains("prix_unit")) {
            ++sections;
            // Level 1 is a lot. Level 2 counts as a section but not towards the récapitulatif.
            lots += level == 1 ? 1 : 0;
        } else {
            ++price_rows;
        }
    }
    // With 5 price rows, 2 lots and 1 section of level 2 this gives 5 + 2 × 3 + (2 + 2) = 15 rows,
    // so the list takes rows 7 to 21 and the total stands in row 23.
    const qsizetype listed = price_rows + 2 * sections + (lots >= 2 ? lots + 2 : 0);
    const QJsonObject cells = workbook_cells(workbook).value("cells").toObject();
    QList<int> numbers;
    for (qsizetype r = 7; r < 7 + listed; ++r) {
        const QJsonValue number = cells.value(QStringLiteral("A%1").arg(r));
        // Titles, subtotals and blank rows have no number in column A, so what is collected are
        // the price rows' numbers in sheet order.
        if (number.isDouble()) {
            numbers << number.toInt();
        }
    }
    QList<int> expected(price_rows);
    // Numbering runs 1, 2, 3 … through the whole document and does not start again at a section.
    std::iota(expected.begin(), expected.end(), 1);
    QCOMPARE(numbers, expected);
    // One blank row, at 7 + listed, parts the list from the totals; finding "Total HT" just after
    // it confirms the row count worked out above.
    QCOMPARE(cells.value(QStringLiteral("A%1").arg(8 + listed)).toString(),
             QStringLiteral("Total HT"));
}

QTEST_MAIN(FileActionsTest)
#include "file_actions_test.moc"
