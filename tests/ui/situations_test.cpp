#include "fake_dialogs.h"

#include "model/project_file.h"
#include "progress/progress_table.h"
#include "progress/statement_recap.h"
#include "ui/main_window.h"
#include "ui/project_document.h"
#include "ui/project_files.h"
#include "ui/situations_model.h"
#include "ui/situations_view.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDockWidget>
#include <QProcess>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <optional>
#include <string>

using bordereau::ProgressTable;
using bordereau::ProjectDocument;
using bordereau::SituationsModel;
using bordereau::SituationsView;

namespace {

const QString kFixture =
    QStringLiteral(BORDEREAU_SOURCE_DIR "/tests/progress/data/marche_maroc.json");

// Rows of the fixture: 1.1 (quantity), 1.2 (quantity), 2.1 (percentage).
constexpr int kDecapage = 1;
constexpr int kFouilles = 2;
constexpr int kInstallation = 6;

QModelIndex cumulative(const SituationsModel& model, int row) {
    return model.index(row, static_cast<int>(SituationsModel::Column::Cumulative));
}

// Types `text` into the cumulative of `row` as a person does: each key where the keyboard
// focus is at that moment, then Return.
void type_cumulative(SituationsView& view, int row, const QString& text) {
    QTableView& table = view.table();
    table.setFocus();
    table.setCurrentIndex(cumulative(view.model(), row));
    QCOMPARE(QApplication::focusWidget(), &table);
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QVERIFY(QApplication::focusWidget() != &table);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The delegate commits and closes its editor from the event loop.
    QCoreApplication::processEvents();
}

// What the recap should be, from the document's project read afresh.
double fresh_amount_to_pay(const ProjectDocument& document, std::size_t n) {
    const ProgressTable table(document.project());
    return bordereau::statement_recap(document.project(), table, n).a_payer;
}

std::string row_text(const ProjectDocument& document, int row) {
    return std::string(document.rows().text(static_cast<std::size_t>(row)));
}

} // namespace

// The statements' mode: cumulatives typed in the table as undoable edits of the rows, the recap
// beside it, over-runs tinted and counted, new statements from the previous cumulatives.
class SituationsTest : public QObject {
    Q_OBJECT

private slots:
    void typed_cumulative_moves_down_updates_recap_and_undoes_data();
    void typed_cumulative_moves_down_updates_recap_and_undoes();
    void over_runs_are_tinted_and_counted();
    void new_statement_starts_from_previous_cumulatives();
    void offer_menu_shows_the_mode();
    void statement_documents_from_the_window_data();
    void statement_documents_from_the_window();
    void statement_documents_need_a_statement();
};

void SituationsTest::typed_cumulative_moves_down_updates_recap_and_undoes_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("member");
    QTest::newRow("quantité") << kFouilles << QStringLiteral("400")
                              << QStringLiteral(R"("executes": [50, 150, 400.0, 300])");
    QTest::newRow("pourcentage") << kInstallation << QStringLiteral("80")
                                 << QStringLiteral(R"("avancement": [0.3, 0.5, 0.8, 1])");
}

void SituationsTest::typed_cumulative_moves_down_updates_recap_and_undoes() {
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, member);
    ProjectDocument document;
    document.open(kFixture);
    bordereau::test::FakeDialogs dialogs;
    SituationsView view(document, dialogs);
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.model().set_statement(3);
    const std::string before = row_text(document, row);
    const double paid_before = view.model().recap()->a_payer;

    type_cumulative(view, row, typed);
    QVERIFY2(row_text(document, row).find(member.toStdString()) != std::string::npos,
             row_text(document, row).c_str());
    QCOMPARE(view.table().currentIndex().row(), row + 1);
    QCOMPARE(view.model().recap()->a_payer, fresh_amount_to_pay(document, 3));
    QVERIFY(view.model().recap()->a_payer != paid_before);

    document.undo_stack().undo();
    QCOMPARE(row_text(document, row), before);
    QCOMPARE(view.model().recap()->a_payer, paid_before);
}

void SituationsTest::over_runs_are_tinted_and_counted() {
    ProjectDocument document;
    document.open(kFixture);
    SituationsModel model(document);
    model.set_statement(4);
    QCOMPARE(model.over_runs(), std::size_t{0});
    QVERIFY(!model.data(cumulative(model, kDecapage), Qt::BackgroundRole).isValid());
    model.set_statement(5);
    QCOMPARE(model.over_runs(), std::size_t{1});
    QVERIFY(model.data(cumulative(model, kDecapage), Qt::BackgroundRole).isValid());
    QVERIFY(!model.data(cumulative(model, kFouilles), Qt::BackgroundRole).isValid());
}

void SituationsTest::new_statement_starts_from_previous_cumulatives() {
    ProjectDocument document;
    document.open(kFixture);
    bordereau::test::FakeDialogs dialogs;
    SituationsView view(document, dialogs);
    // The date is asked through the window's dialogs, today's proposed; cancelled, nothing.
    dialogs.text_answers = {std::nullopt, QStringLiteral("30/06/2027")};
    view.add_statement();
    QCOMPARE(document.project().situations.size(), std::size_t{5});
    QVERIFY(!document.is_modified());
    view.add_statement();
    QCOMPARE(dialogs.text_requests.size(), 2);
    QCOMPARE(dialogs.text_requests.constFirst().title, QStringLiteral("Nouvelle situation"));
    QCOMPARE(dialogs.text_requests.constFirst().label, QStringLiteral("Date de la situation :"));
    QCOMPARE(dialogs.text_requests.constFirst().initial,
             QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    const auto& situations = document.project().situations;
    QCOMPARE(situations.size(), std::size_t{6});
    QCOMPARE(situations.back().date, std::string("30/06/2027"));
    QCOMPARE(view.model().statement(), std::size_t{6});
    const ProgressTable table(document.project());
    for (std::size_t row = 0; row < table.rows(); ++row)
        QCOMPARE(table.cumulative(row, 6), table.cumulative(row, 5));
    // Nothing more to pay until something more is done.
    QCOMPARE(view.model().recap()->a_payer, 0.0);
    document.undo_stack().undo();
    QCOMPARE(document.project().situations.size(), std::size_t{5});
    QCOMPARE(view.model().statement(), std::size_t{5});
}

void SituationsTest::offer_menu_shows_the_mode() {
    bordereau::test::FakeDialogs dialogs;
    bordereau::MainWindow window(dialogs);
    auto* dock = window.findChild<QDockWidget*>(QStringLiteral("situations_dock"));
    QVERIFY(dock != nullptr);
    QVERIFY(dock->isHidden());
    QAction* shown = dock->toggleViewAction();
    QCOMPARE(shown->shortcut(), QKeySequence(Qt::Key_F7));
    shown->trigger();
    QVERIFY(!dock->isHidden());
    QVERIFY(dock->findChild<SituationsView*>() != nullptr);
}

void SituationsTest::statement_documents_from_the_window_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");

    QTest::newRow("attachement, classeur") << "kind_attachement_action" << false
                                           << "attachement_3_Aménagement_de_la_place_centrale.xlsx"
                                           << "ATTACHEMENT";
    QTest::newRow("décompte, PDF")
        << "kind_decompte_action" << true << "decompte_3_Aménagement_de_la_place_centrale.pdf"
        << "DÉCOMPTE PROVISOIRE";
}

// The attachement and the décompte of the statement chosen in the Situations mode are the
// document kinds' last two: the generate actions write them through the exporter that
// `exporter --document attachement|decompte --situation N` uses, and say so on the status line.
void SituationsTest::statement_documents_from_the_window() {
    QFETCH(QString, kind);
    QFETCH(bool, pdf);
    QFETCH(QString, file);
    QFETCH(QString, title);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    bordereau::test::FakeDialogs dialogs;
    bordereau::MainWindow window(dialogs);
    window.files().open_file(kFixture);
    window.findChild<QDockWidget*>(QStringLiteral("situations_dock"))
        ->toggleViewAction()
        ->trigger();
    auto* statements = window.findChild<QComboBox*>(QStringLiteral("statement_selector"));
    QCOMPARE(statements->count(), 5);
    statements->setCurrentIndex(2);
    window.findChild<QAction*>(kind)->trigger();
    const QString target = folder.filePath(file);
    dialogs.file_answers << target;
    (pdf ? window.actions.export_pdf : window.actions.export_excel)->trigger();

    QCOMPARE(dialogs.file_requests.size(), 1);
    QCOMPARE(dialogs.file_requests.constFirst().initial_name, file);
    QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.messages.value(0).text));
    QCOMPARE(window.status_line()->currentMessage(), QStringLiteral("Fichier généré : ") + target);
    QVERIFY(window.actions.open_document->isEnabled());
    QProcess reader;
    if (pdf) {
        reader.start(QStringLiteral("pdftotext"), {target, QStringLiteral("-")});
    } else {
        reader.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import openpyxl, sys\n"
                            "for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows("
                            "values_only=True):\n"
                            "    print(' '.join(str(v) for v in row if v is not None))"),
             target});
    }
    QVERIFY(reader.waitForFinished(60000));
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    QVERIFY2(text.contains(title), qPrintable(text.left(400)));
    QVERIFY2(text.contains(QStringLiteral("Situation n° 3 du 31/03/2027")),
             qPrintable(text.left(400)));
}

void SituationsTest::statement_documents_need_a_statement() {
    bordereau::test::FakeDialogs dialogs;
    bordereau::MainWindow window(dialogs);
    window.actions.add->trigger();
    window.actions.kind_decompte->trigger();
    window.actions.export_pdf->trigger();
    QVERIFY(dialogs.file_requests.isEmpty());
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.constFirst().kind, bordereau::test::FakeDialogs::Kind::Warning);
    QVERIFY(
        dialogs.messages.constFirst().text.startsWith(QStringLiteral("Aucune situation choisie")));
}

QTEST_MAIN(SituationsTest)
#include "situations_test.moc"
