/*
 * Tests the adjustments dialog twice: through the window's action, with totals, undo and the saved
 * file checked, and alone, with lines it must refuse. The first test saves the project before the
 * change, after it, after undo and after redo, and compares the file's bytes each time. The second
 * corrects one bad line step by step until the dialog accepts. Rates are typed as percentages with
 * a decimal comma and stored as fractions.
 */
#include "fake_dialogs.h"
#include "window_parts.h"

#include "model/price_row.h"
#include "model/project_file.h"
#include "ui/adjustments_dialog.h"
#include "ui/main_window.h"
#include "ui/project_document.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using bordereau::Adjustment;
using bordereau::AdjustmentsDialog;
using bordereau::MainWindow;
using bordereau::test::FakeDialogs;

namespace {

std::string file_text(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The row must already exist with items in both columns, so click the add button first.
void type_line(QTableWidget& table, int row, const QString& label, const QString& rate) {
    table.item(row, 0)->setText(label);
    table.item(row, 1)->setText(rate);
}

} // namespace

// The adjustments of the total HT are the bidder's to set, locked buyer's rows or not; each
// change is one step, and the totals count them before the TVA.
class AdjustmentsTest : public QObject {
    Q_OBJECT

private slots:
    void set_from_the_offer_menu_and_undone();
    void a_line_that_does_not_read_keeps_the_dialog_open();
};

void AdjustmentsTest::set_from_the_offer_menu_and_undone() {
    FakeDialogs dialogs;
    MainWindow app(dialogs);
    bordereau::Project project = app.document().project();
    // 10 m3 at 100 make the total HT of 1 000 on which the adjustments are computed.
    project.rows.push_back(bordereau::make_row("Fouilles", "m3", 10, 100));
    project.imposed = true;
    bordereau::test::show_project(app, std::move(project));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("offre.json"));
    app.document().save_as(path);
    // Saved without adjustments: undo has to bring back exactly these bytes.
    const std::string before = file_text(path);
    const QStringList totals_before = bordereau::test::total_texts(app);

    app.findChild<QAction*>(QStringLiteral("adjustments_action"))->trigger();
    // trigger() has returned with the dialog still open, so the test can find it as a child and
    // work it directly.
    auto* dialog = app.findChild<AdjustmentsDialog*>();
    QVERIFY(dialog != nullptr);
    dialog->add_button()->click();
    type_line(*dialog->table(), 0, QStringLiteral("Prorata 1,5 %"), QStringLiteral("1,5"));
    dialog->add_button()->click();
    // The rate applies to the 1 015 left by the first line, hence 20,30 and not 20,00.
    type_line(*dialog->table(), 1, QStringLiteral("Remise"), QStringLiteral("-2"));
    dialog->accept_button()->click();
    // Deletes the closed dialog now if its deletion was posted.
    bordereau::test::flush_deletions();

    // The typed 1,5 and -2 are divided by 100; a negative rate is a reduction.
    QCOMPARE(app.document().project().ajustements,
             (std::vector<Adjustment>{{"Prorata 1,5 %", 0.015}, {"Remise", -0.02}}));
    QCOMPARE(app.document().undo_stack().undoText(), QStringLiteral("Modifier les ajustements"));
    // 1 000 + 15 = 1 015, − 20,30 = 994,70; TVA 198,94; TTC 1 193,64.
    QCOMPARE(bordereau::test::total_texts(app).constLast(),
             QStringLiteral("Total TTC :  1,193.64 MAD"));
    app.document().save();
    const std::string after = file_text(path);
    QVERIFY(after.find("\"ajustements\"") != std::string::npos);
    // Reading the file back shows that the rates survive saving, not only that the key is there.
    QCOMPARE(bordereau::read_project(path.toStdString()).ajustements,
             app.document().project().ajustements);

    // One undo takes back both lines, since accepting the dialog made a single step.
    app.document().undo_stack().undo();
    QVERIFY(app.document().project().ajustements.empty());
    QCOMPARE(bordereau::test::total_texts(app), totals_before);
    app.document().save();
    // Byte equality also means that an empty list leaves no trace in the file.
    QCOMPARE(file_text(path), before);
    app.document().undo_stack().redo();
    app.document().save();
    QCOMPARE(file_text(path), after);
}

void AdjustmentsTest::a_line_that_does_not_read_keeps_the_dialog_open() {
    AdjustmentsDialog dialog({{"Prorata", 0.015}}, nullptr);
    // The stored fraction 0.015 is shown as the percentage a user would type.
    QCOMPARE(dialog.table()->item(0, 1)->text(), QStringLiteral("1,5"));
    dialog.add_button()->click();
    type_line(*dialog.table(), 1, QStringLiteral("Frais"), QStringLiteral("deux"));
    dialog.show();
    dialog.accept_button()->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.error_label()->text(),
             QStringLiteral("Ligne 2 : le taux « deux » n'est pas un nombre (1,5 pour 1,5 %)."));
    // A refused dialog offers no result, not even the valid first line.
    QVERIFY(!dialog.adjustments());
    // The rate now reads, which leaves the empty label as the only fault.
    type_line(*dialog.table(), 1, QString(), QStringLiteral("2"));
    dialog.accept_button()->click();
    QCOMPARE(dialog.error_label()->text(), QStringLiteral("Ligne 2 : le libellé est vide."));
    // Takes away the faulty second line; the Prorata line checked at the end remains.
    dialog.remove_button()->click();
    QCOMPARE(dialog.table()->rowCount(), 1);
    dialog.accept_button()->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The untouched rate went from 0.015 to the text 1,5 and back without changing.
    QCOMPARE(*dialog.adjustments(), (std::vector<Adjustment>{{"Prorata", 0.015}}));
}

QTEST_MAIN(AdjustmentsTest)
#include "adjustments_test.moc"
