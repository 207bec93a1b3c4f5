/*
 * Drives the main window through key presses, clicks and menu actions, and checks that the project
 * shown, its undo history and the file on disk stay in step. Each test gets a new window whose
 * dialogs are answered by a FakeDialogs, with the answers queued before the action that asks for
 * them. Project files are written into a temporary folder, opened or saved through the window, and
 * then compared byte by byte or through the document. The folder belongs to the test object and is
 * shared by the tests, so a file name used twice is simply written again.
 */
#include "fake_dialogs.h"
#include "model/price_row.h"
#include "model/project.h"
#include "model/project_file.h"
#include "ui/main_window.h"
#include "ui/project_document.h"
#include "ui/project_files.h"
#include "ui/text_entry.h"
#include "window_parts.h"

#include <QAction>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QWindow>

#include <sys/stat.h>

#include <memory>

using bordereau::MainWindow;
using bordereau::make_row;
using bordereau::Project;
using bordereau::test::FakeDialogs;
using bordereau::test::header_field;
using bordereau::test::price_table;
using bordereau::test::start_with_rows;
using bordereau::test::table_rows;

namespace {

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened gives the same empty result as an empty one.
        return {};
    }
    return file.readAll();
}

// A project file with one row named `designation`.
void write_project(const QString& path, const char* designation) {
    // Starts from the startup project, so the members not set here have its values, such as the
    // "20" that the TVA field shows below.
    Project project = bordereau::startup_project();
    project.project_name = designation;
    project.rows.push_back(make_row(designation, "U", 2.0, 10.0));
    bordereau::save_project(path.toStdString(), project);
}

} // namespace

// The window as a user drives it with keys: the project it shows, its history and its file
// belong together.
class ProjectDocumentTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void undo_after_opening_never_reaches_the_file();
    void header_typing_is_one_step_of_the_history();
    void tender_heading_is_typed_in_its_own_group();
    void a_fifo_is_refused_without_blocking();
    void title_shows_the_file_name_as_it_is_data();
    void title_shows_the_file_name_as_it_is();

private:
    void show_window();

    // Declared before the window, which is given a reference to it and must be destroyed first.
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<MainWindow> app_;
    QTemporaryDir folder_;
};

void ProjectDocumentTest::init() {
    // QTest calls init before each test function and each data row, so no history or queued answer
    // carries over.
    dialogs_ = std::make_unique<FakeDialogs>();
    app_ = std::make_unique<MainWindow>(*dialogs_);
}

void ProjectDocumentTest::cleanup() {
    // The window goes first, while the dialogs it refers to still exist.
    app_.reset();
    dialogs_.reset();
}

void ProjectDocumentTest::show_window() {
    app_->show();
    // Keyboard focus and shortcuts such as Ctrl+Z work only in an active window, so the tests that
    // press keys have to wait for it.
    QVERIFY(QTest::qWaitForWindowActive(app_.get()));
}

void ProjectDocumentTest::undo_after_opening_never_reaches_the_file() {
    MainWindow& app = *app_;
    show_window();
    const QString a = folder_.filePath(QStringLiteral("a.json"));
    const QString b = folder_.filePath(QStringLiteral("b.json"));
    write_project(a, "Projet A");
    write_project(b, "Projet B");
    app.files().open_file(a);
    // Leaves a step in the history of project A, which makes opening another file ask about
    // unsaved changes.
    app.actions.add->trigger();
    // Both answers must be queued before the trigger, as the questions are asked while it runs.
    dialogs_->save_answers.push_back(bordereau::SaveChoice::Discard);
    dialogs_->file_answers << b;
    app.actions.open->trigger();
    const QByteArray opened = file_bytes(b);

    // The added row belonged to A. If the history survived the opening, this undo would bring A's
    // contents back under B's file name, and the save below would write them over B.
    QTest::keyClick(price_table(app), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(table_rows(app).size(), std::size_t{1});
    QCOMPARE(header_field(app, "project_name")->text(), QStringLiteral("Projet B"));
    QVERIFY(!app.document().is_modified());
    QVERIFY(!app.actions.undo->isEnabled());

    QTest::keyClick(price_table(app), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(file_bytes(b), opened);
    QCOMPARE(app.document().file(), b);
}

void ProjectDocumentTest::header_typing_is_one_step_of_the_history() {
    MainWindow& app = *app_;
    show_window();
    const QString file = folder_.filePath(QStringLiteral("p.json"));
    write_project(file, "Projet");
    app.files().open_file(file);
    bordereau::TextEntry* tva = header_field(app, "tva_var");
    tva->setFocus();
    // Selects the "20" from the file, so the typing replaces it instead of adding to it.
    tva->selectAll();
    QTest::keyClicks(tva, QStringLiteral("5.5"));
    QVERIFY(app.document().is_modified());
    // windowTitle() returns the text with Qt's "[*]" placeholder still in it; the star itself
    // appears only in the title of the platform window.
    QVERIFY(app.windowTitle().endsWith(QStringLiteral("[*] — Bordereau des Prix")));
    QVERIFY(app.isWindowModified());
    // Three key presses make one step, so a single undo brings back the whole former text.
    QCOMPARE(app.document().undo_stack().count(), 1);
    QCOMPARE(app.actions.undo->text(), QStringLiteral("Annuler Modifier « TVA (%) »"));
    QCOMPARE(app.document().project().tva, std::string("5.5"));

    // Ctrl+Z in the field itself goes to the project's history, not to the entry's own.
    QTest::keyClick(tva, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(tva->text(), QStringLiteral("20"));
    QVERIFY(!app.document().is_modified());
    QVERIFY(!app.isWindowModified());
    QCOMPARE(app.actions.redo->text(), QStringLiteral("Rétablir Modifier « TVA (%) »"));
    QTest::keyClick(tva, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(tva->text(), QStringLiteral("5.5"));

    // Typing back to the saved text leaves nothing to save and no step behind.
    app.actions.save->trigger();
    QTest::keyClick(tva, Qt::Key_Backspace);
    QTest::keyClick(tva, Qt::Key_Backspace);
    QTest::keyClicks(tva, QStringLiteral(".5"));
    QVERIFY(!app.document().is_modified());
    // "5." differs from the saved "5.5", so the project counts as modified until the last 5 is
    // typed again. The comparison is on the text, not on the number.
    QTest::keyClick(tva, Qt::Key_Backspace);
    QVERIFY(app.document().is_modified());
    QTest::keyClicks(tva, QStringLiteral("5"));
    QVERIFY(!app.document().is_modified());
}

void ProjectDocumentTest::tender_heading_is_typed_in_its_own_group() {
    MainWindow& app = *app_;
    show_window();
    const QString file = folder_.filePath(QStringLiteral("p.json"));
    write_project(file, "Projet");
    app.files().open_file(file);
    bordereau::TextEntry* reference = header_field(app, "reference_var");
    // The group starts folded; the field has to be shown before it can take the focus and the
    // keys.
    QVERIFY(!reference->isVisible());
    auto* toggle = bordereau::test::window_part<QToolButton>(app, "tender_toggle");
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(reference->isVisible());

    reference->setFocus();
    QTest::keyClicks(reference, QStringLiteral("AO n° 14/2026"));
    QCOMPARE(app.document().project().reference, std::string("AO n° 14/2026"));
    QCOMPARE(app.document().undo_stack().count(), 1);
    QCOMPARE(app.actions.undo->text(), QStringLiteral("Annuler Modifier « Référence »"));
    app.actions.save->trigger();
    QVERIFY(file_bytes(file).contains("\"reference\": \"AO n° 14/2026\""));

    // Undone, the member is empty again and leaves the file as it was before.
    QTest::keyClick(reference, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(reference->text().isEmpty());
    app.actions.save->trigger();
    QVERIFY(!file_bytes(file).contains("reference"));

    // Folded away, the group keeps its texts; opened again, they show.
    QTest::keyClick(reference, Qt::Key_Y, Qt::ControlModifier);
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!reference->isVisible());
    QCOMPARE(app.document().project().reference, std::string("AO n° 14/2026"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(reference->text(), QStringLiteral("AO n° 14/2026"));
}

void ProjectDocumentTest::a_fifo_is_refused_without_blocking() {
    MainWindow& app = *app_;
    start_with_rows(app, {});
    // The added row lets the end of the test show that a refused file leaves the open project as
    // it was.
    app.actions.add->trigger();
    const QString fifo = folder_.filePath(QStringLiteral("tube.json"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // Opening a FIFO for reading waits until something opens it for writing, and nothing does
    // here. The kind of file has to be checked before that, or this call would hang the test.
    app.files().open_file(fifo);
    QCOMPARE(dialogs_->messages.size(), 1);
    const FakeDialogs::Message& message = dialogs_->messages.constFirst();
    QCOMPARE(message.kind, FakeDialogs::Kind::Error);
    QCOMPARE(message.title, QStringLiteral("Erreur"));
    QVERIFY2(
        message.text.contains(QStringLiteral("« %1 » n'est pas un fichier ordinaire.").arg(fifo)),
        qPrintable(message.text));
    QCOMPARE(table_rows(app).size(), std::size_t{1});
    QVERIFY(app.document().file().isEmpty());
}

void ProjectDocumentTest::title_shows_the_file_name_as_it_is_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << "devis.json" << false << "devis.json — Bordereau des Prix";
    QTest::newRow("plain, modified") << "devis.json" << true << "devis.json* — Bordereau des Prix";
    // Qt replaces a single "[*]" in a window title by the star or by nothing, so this name would
    // show as "devisv2.json" if passed on unchanged.
    QTest::newRow("placeholder inside")
        << "devis[*]v2.json" << false << "devis[*]v2.json — Bordereau des Prix";
    QTest::newRow("placeholder inside, modified")
        << "devis[*]v2.json" << true << "devis[*]v2.json* — Bordereau des Prix";
    QTest::newRow("placeholder last, modified")
        << "devis[*]" << true << "devis[*]* — Bordereau des Prix";
    // Qt reads a doubled "[*][*]" as one literal "[*]", so a name that already holds the pair
    // would lose half of it without further doubling.
    QTest::newRow("two placeholders")
        << "[*][*].json" << false << "[*][*].json — Bordereau des Prix";
}

void ProjectDocumentTest::title_shows_the_file_name_as_it_is() {
    QFETCH(QString, name);
    QFETCH(bool, modified);
    QFETCH(QString, shown);

    MainWindow& app = *app_;
    // Creates the platform window without showing it; until then windowHandle() is null.
    app.winId(); // the platform window holds the title as shown
    const QString file = folder_.filePath(name);
    dialogs_->file_answers << file;
    app.actions.save_as->trigger();
    QCOMPARE(app.document().file(), file);
    if (modified) {
        // An added row is what makes the document modified after the save.
        app.actions.add->trigger();
    }
    QCOMPARE(app.windowHandle()->title(), shown);
}

QTEST_MAIN(ProjectDocumentTest)
#include "project_document_test.moc"
