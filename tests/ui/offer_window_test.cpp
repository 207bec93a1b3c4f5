#include "export/document.h"
#include "fake_dialogs.h"
#include "import/import_plan.h"
#include "import/spreadsheet.h"
#include "model/price_row.h"
#include "model/project_file.h"
#include "temp_dir.h"
#include "ui/import_preview_dialog.h"
#include "ui/main_window.h"
#include "ui/project_document.h"
#include "ui/project_files.h"
#include "window_parts.h"
#include "json/json_reader.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <memory>

using bordereau::MainWindow;
using bordereau::test::FakeDialogs;

// "Préparer l'offre" (Ctrl+E) writes the buyer's file filled, the BPU, the DQE and the check's
// summary beside the project with no box on success; warnings are asked about once; a buyer's
// file not beside the project is asked for once and remembered.
class OfferWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void a_ready_offer_is_written_without_a_box();
    void warnings_are_asked_once();
    void a_buyer_file_elsewhere_is_asked_once();
    void the_last_bidder_answers_the_next_tender();
    void the_documents_chosen_are_written_and_remembered();
    void a_cancelled_choice_writes_nothing();

private:
    // Imports the buyer's workbook into a project saved beside it, priced but for its first
    // `unpriced` lines, and opens it in the window.
    void open_imported(int unpriced);
    QStringList offer_files() const;
    // Imports the buyer's workbook through the window's preview, as it proposes it.
    void import_through_the_window();
    QString status() const { return app_->status_line()->currentMessage(); }

    std::unique_ptr<bordereau::test::TempDir> folder_;
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<MainWindow> app_;
    std::filesystem::path buyer_;
};

void OfferWindowTest::init() {
    // Each test starts from the first run's choice of documents.
    QSettings().remove(QStringLiteral("offre"));
    folder_ = std::make_unique<bordereau::test::TempDir>();
    dialogs_ = std::make_unique<FakeDialogs>();
    app_ = std::make_unique<MainWindow>(*dialogs_);
    buyer_ = *folder_ / "ecole.xlsx";
    // The buyer's file, here one our exporter wrote, its totals those of the offer's prices.
    // Without a name nor a date, it has no footer for the import to read as a title.
    bordereau::Project buyer;
    buyer.project_name.clear();
    buyer.date.clear();
    buyer.rows.push_back(bordereau::make_section("LOT 1", bordereau::RowKind::Lot));
    for (int k = 1; k <= 6; ++k) {
        buyer.rows.push_back(bordereau::parse_json(
            R"({"numero": "1.)" + std::to_string(k) + R"(", "designation": "Ouvrage )" +
            std::to_string(k) + R"(", "unite": "m2", "quantite": )" + std::to_string(k) +
            R"(, "prix_unit": )" + std::to_string(100 + k) + "}"));
    }
    bordereau::generate_document(bordereau::DocumentFormat::Workbook, buyer_, buyer,
                                 bordereau::DocumentKind::Dqe);
    app_->show();
    QVERIFY(QTest::qWaitForWindowActive(app_.get()));
}

void OfferWindowTest::cleanup() {
    app_.reset();
    dialogs_.reset();
    folder_.reset();
}

void OfferWindowTest::open_imported(int unpriced) {
    bordereau::Project project =
        bordereau::build_project(bordereau::plan_import(bordereau::read_spreadsheet(buyer_)))
            .project;
    project.project_name = "Ecole";
    project.client_name = "Commune";
    project.date = "18/12/2026";
    project.soumissionnaire = "Atlas BTP";
    // The import reads the buyer's prices; the first `unpriced` lines have a price of 0.
    bordereau::RowList priced;
    int left = unpriced;
    for (std::size_t i = 0; i < project.rows.size(); ++i) {
        bordereau::JsonValue row = bordereau::parse_json(project.rows.text(i));
        if (project.rows.kind(i) == bordereau::RowKind::Price && left-- > 0) {
            bordereau::set_member(row, bordereau::kPrixUnit, 0.0);
        }
        priced.push_back(row);
    }
    project.rows = std::move(priced);
    const std::filesystem::path file = *folder_ / "ecole.json";
    bordereau::save_project(file, project);
    app_->files().open_file(QString::fromStdString(file.string()));
    QVERIFY(dialogs_->messages.isEmpty());
}

QStringList OfferWindowTest::offer_files() const {
    return QDir(QString::fromStdString((*folder_ / "offre_Ecole").string()))
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void OfferWindowTest::a_ready_offer_is_written_without_a_box() {
    open_imported(0);
    QAction* prepare = bordereau::test::window_part<QAction>(*app_, "prepare_offer_action");
    QCOMPARE(prepare->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    QAction* open_folder = app_->actions.open_offer_folder;
    QVERIFY(!open_folder->isEnabled());
    QTest::keyClick(app_.get(), Qt::Key_E, Qt::ControlModifier);

    QVERIFY2(dialogs_->messages.isEmpty(), qPrintable(dialogs_->messages.value(0).text));
    QVERIFY(dialogs_->file_requests.isEmpty());
    // The first time, the choice shown is what `bordereau-cli offre` writes by default.
    QCOMPARE(dialogs_->offer_requests.size(), 1);
    QVERIFY((dialogs_->offer_requests.constFirst().kinds ==
             std::vector{bordereau::DocumentKind::Bpu, bordereau::DocumentKind::Dqe}));
    QCOMPARE(dialogs_->offer_requests.constFirst().format, bordereau::DocumentFormat::Pdf);
    QCOMPARE(offer_files(), (QStringList{"bpu_Ecole.pdf", "controle_Ecole.txt", "dqe_Ecole.pdf",
                                         "ecole_offre.xlsx"}));
    QVERIFY2(status().startsWith(QStringLiteral("Offre prête : 4 fichiers")), qPrintable(status()));
    QVERIFY(open_folder->isEnabled());
    QVERIFY(
        bordereau::test::window_part<QToolButton>(*app_, "open_offer_folder_button")->isVisible());
    open_folder->trigger();
    QCOMPARE(dialogs_->opened_paths,
             QStringList{QString::fromStdString((*folder_ / "offre_Ecole").string())});
}

void OfferWindowTest::warnings_are_asked_once() {
    open_imported(1);
    dialogs_->yes_no_answers.push_back(false);
    app_->actions.prepare_offer->trigger();
    QCOMPARE(dialogs_->messages.size(), 1);
    QCOMPARE(dialogs_->messages.constFirst().kind, FakeDialogs::Kind::Question);
    QVERIFY2(dialogs_->messages.constFirst().text.contains(
                 QStringLiteral("N° 1.1 : prix unitaire à zéro.")),
             qPrintable(dialogs_->messages.constFirst().text));
    QVERIFY(!QDir(QString::fromStdString((*folder_ / "offre_Ecole").string())).exists());
    QCOMPARE(status(), QStringLiteral("Offre non préparée."));

    dialogs_->yes_no_answers.push_back(true);
    app_->actions.prepare_offer->trigger();
    QCOMPARE(dialogs_->messages.size(), 2);
    QCOMPARE(offer_files().size(), 4);
    QVERIFY(app_->actions.open_offer_folder->isEnabled());
}

void OfferWindowTest::a_buyer_file_elsewhere_is_asked_once() {
    open_imported(0);
    const std::filesystem::path elsewhere = *folder_ / "acheteur";
    std::filesystem::create_directory(elsewhere);
    std::filesystem::rename(buyer_, elsewhere / "ecole.xlsx");
    dialogs_->file_answers << QString::fromStdString((elsewhere / "ecole.xlsx").string());
    app_->actions.prepare_offer->trigger();
    app_->actions.prepare_offer->trigger();
    QCOMPARE(dialogs_->file_requests.size(), 1);
    QCOMPARE(dialogs_->file_requests.constFirst().title,
             QStringLiteral("Fichier de l'acheteur à remplir"));
    QVERIFY2(dialogs_->messages.isEmpty(), qPrintable(dialogs_->messages.value(0).text));
    QCOMPARE(offer_files().size(), 4);
}

void OfferWindowTest::import_through_the_window() {
    dialogs_->file_answers << QString::fromStdString(buyer_.string());
    app_->actions.import_sheet->trigger();
    auto* preview = app_->findChild<bordereau::ImportPreviewDialog*>();
    QVERIFY(preview != nullptr);
    preview->import_button()->click();
    bordereau::test::flush_deletions();
}

void OfferWindowTest::the_last_bidder_answers_the_next_tender() {
    QSettings().clear();
    import_through_the_window();
    QCOMPARE(app_->document().project().soumissionnaire, std::string());
    QVERIFY(app_->document().project().source.has_value());

    // A project saved under a bidder's name: the next tender imported is that bidder's.
    open_imported(0);
    app_->actions.save->trigger();
    import_through_the_window();
    QVERIFY(app_->document().file().isEmpty());
    QCOMPARE(app_->document().project().soumissionnaire, std::string("Atlas BTP"));
}

// The documents and the format chosen are the offer's, and the next offer, in this window or
// the next, starts from them.
void OfferWindowTest::the_documents_chosen_are_written_and_remembered() {
    open_imported(0);
    const bordereau::OfferRequest chosen{
        {bordereau::DocumentKind::Dqe, bordereau::DocumentKind::SousDetail},
        bordereau::DocumentFormat::Workbook};
    dialogs_->offer_answers.push_back(chosen);
    app_->actions.prepare_offer->trigger();
    QVERIFY2(dialogs_->messages.isEmpty(), qPrintable(dialogs_->messages.value(0).text));
    QCOMPARE(offer_files(), (QStringList{"controle_Ecole.txt", "dqe_Ecole.xlsx", "ecole_offre.xlsx",
                                         "sous-detail_Ecole.xlsx"}));
    QVERIFY2(status().startsWith(QStringLiteral("Offre prête : 4 fichiers")), qPrintable(status()));

    FakeDialogs next_dialogs;
    MainWindow next(next_dialogs);
    next.files().open_file(QString::fromStdString((*folder_ / "ecole.json").string()));
    next_dialogs.offer_answers.push_back(std::nullopt);
    next.actions.prepare_offer->trigger();
    QCOMPARE(next_dialogs.offer_requests.size(), 1);
    QVERIFY(next_dialogs.offer_requests.constFirst().kinds == chosen.kinds);
    QCOMPARE(next_dialogs.offer_requests.constFirst().format, chosen.format);
}

void OfferWindowTest::a_cancelled_choice_writes_nothing() {
    open_imported(0);
    dialogs_->offer_answers.push_back(std::nullopt);
    app_->actions.prepare_offer->trigger();
    QVERIFY(dialogs_->messages.isEmpty());
    QVERIFY(!QDir(QString::fromStdString((*folder_ / "offre_Ecole").string())).exists());
    QCOMPARE(status(), QStringLiteral("Offre non préparée."));
    QVERIFY(!app_->actions.open_offer_folder->isEnabled());
}

QTEST_MAIN(OfferWindowTest)
#include "offer_window_test.moc"
