#include "fake_dialogs.h"
#include "model/price_row.h"
#include "model/project_checks.h"
#include "ui/check_dialog.h"
#include "ui/main_window.h"
#include "ui/price_table_view.h"
#include "ui/project_document.h"
#include "ui/project_files.h"
#include "window_parts.h"

#include <QAction>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QUndoStack>

#include <memory>

using bordereau::CheckDialog;
using bordereau::MainWindow;
using bordereau::make_row;
using bordereau::make_section;
using bordereau::RowKind;
using bordereau::RowList;
using bordereau::test::FakeDialogs;

namespace {

QStringList lines_of(const CheckDialog& dialog) {
    QStringList lines;
    for (int i = 0; i < dialog.list()->count(); ++i) {
        lines << dialog.list()->item(i)->text();
    }
    return lines;
}

} // namespace

// "Contrôler" lists what is wrong before the documents go out, and leads to each row.
class CheckTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void findings_lead_to_their_rows();
    void a_clean_project_is_said_to_be_ready();
    void documents_are_generated_whatever_is_found();

private:
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<MainWindow> app_;
};

void CheckTest::init() {
    dialogs_ = std::make_unique<FakeDialogs>();
    app_ = std::make_unique<MainWindow>(*dialogs_);
    RowList rows;
    rows.push_back(make_section("Terrassement", RowKind::Lot));
    rows.push_back(make_row("Fouilles", "m³", 12, 85));
    rows.push_back(make_row("Remblai", "m³", 4, 0));
    rows.push_back(make_row("Joint", "ml", 1, 10.0045));
    // Without centime rounding, which a new window's project has, for the totals to be off.
    bordereau::Project project = app_->document().project();
    project.options.arrondi_centime = false;
    project.rows = std::move(rows);
    bordereau::test::show_project(*app_, std::move(project));
    app_->document().undo_stack().clear();
    app_->show();
    QVERIFY(QTest::qWaitForWindowActive(app_.get()));
}

void CheckTest::cleanup() {
    app_.reset();
    dialogs_.reset();
}

void CheckTest::findings_lead_to_their_rows() {
    MainWindow& app = *app_;
    QTest::keyClick(&app, Qt::Key_F9);
    auto* dialog = app.findChild<CheckDialog*>();
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isVisible());
    QStringList expected;
    for (const bordereau::Finding& finding :
         bordereau::project_findings(app.document().project())) {
        expected << QString::fromStdString(finding.text);
    }
    QCOMPARE(expected.size(), 2);
    QCOMPARE(expected.constFirst(), QStringLiteral("Ligne 3 : prix unitaire à zéro."));
    QCOMPARE(lines_of(*dialog), expected);
    QVERIFY(dialogs_->messages.isEmpty());

    // Return on a line shows its row; the totals' line has none and leaves the table alone.
    dialog->list()->setCurrentRow(0);
    QTest::keyClick(dialog->list(), Qt::Key_Return);
    QCOMPARE(app.table().selected_positions(), (bordereau::Positions{2}));
    QCOMPARE(bordereau::test::price_table(app)->currentIndex().row(), 2);
    dialog->list()->setCurrentRow(1);
    QTest::keyClick(dialog->list(), Qt::Key_Return);
    QCOMPARE(app.table().selected_positions(), (bordereau::Positions{2}));
    QVERIFY(dialog->isVisible());

    // Checked again after a change, the same dialog shows the new list.
    app.document().edit_row(2, make_row("Remblai", "m³", 4, 60));
    app.findChild<QPushButton*>(QStringLiteral("check_button"))->click();
    QCOMPARE(app.findChildren<CheckDialog*>().size(), 1);
    QCOMPARE(lines_of(*dialog).size(), 1);
    QVERIFY(lines_of(*dialog).constFirst().startsWith(QStringLiteral("Totaux : ")));
}

void CheckTest::a_clean_project_is_said_to_be_ready() {
    MainWindow& app = *app_;
    app.actions.check->trigger();
    QPointer<CheckDialog> dialog = app.findChild<CheckDialog*>();
    QVERIFY(dialog != nullptr);

    app.document().edit_row(2, make_row("Remblai", "m³", 4, 60));
    app.document().edit_row(3, make_row("Joint", "ml", 1, 10));
    QCOMPARE(app.files().check(), nullptr);
    QCOMPARE(dialogs_->messages.size(), 1);
    QCOMPARE(dialogs_->messages.constFirst().kind, FakeDialogs::Kind::Info);
    QCOMPARE(dialogs_->messages.constFirst().text,
             QStringLiteral("Aucune anomalie : le projet est prêt à être remis."));
    // The list of what has since been put right goes away.
    QTRY_VERIFY(dialog.isNull());
}

void CheckTest::documents_are_generated_whatever_is_found() {
    MainWindow& app = *app_;
    app.actions.export_pdf->trigger();
    QCOMPARE(dialogs_->file_requests.size(), 1);
    QVERIFY(dialogs_->messages.isEmpty());
    QVERIFY(app.findChild<CheckDialog*>() == nullptr);
}

QTEST_MAIN(CheckTest)
#include "check_test.moc"
