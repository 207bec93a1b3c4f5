/*
 * Drives the application's dialogs as a user would and checks what they show and what they return.
 * A QtDialogs question does not return until its dialog is answered, so a test first hands
 * when_modal a callback and then makes the call. The callback notes titles, texts and button
 * states in local variables and answers by key or click. The comparisons follow, on those
 * variables and on the answer returned. Two cases differ: the desktop opener is replaced by a
 * script on PATH, and the last test shows its dialog without blocking, to check it between keys.
 */
#include "modal_answer.h"
#include "ui/french_texts.h"
#include "ui/offer_documents_dialog.h"
#include "ui/qt_dialogs.h"
#include "ui/section_dialog.h"
#include "ui/text_entry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <functional>

using bordereau::DocumentFormat;
using bordereau::DocumentKind;
using bordereau::FileFilter;
using bordereau::OfferDocumentsDialog;
using bordereau::OfferRequest;
using bordereau::QtDialogs;
using bordereau::RowKind;
using bordereau::SectionDialog;
using bordereau::SectionFields;

using bordereau::test::when_modal;

namespace {

// Pairs of label and pattern; the file dialog is expected to list them joined, "JSON" and "*.json"
// becoming "JSON (*.json)".
const QList<FileFilter> kJsonFilters{{"JSON", "*.json"}, {"Tous", "*.*"}};

} // namespace

// Qt Test runs initTestCase() once before the other slots. A slot whose name ends in _data fills
// the table for the slot of the same name, which then runs once per row.
class QtDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void desktop_opener_exit_code_data();
    void desktop_opener_exit_code();
    void save_dialog_adds_the_default_suffix_data();
    void save_dialog_adds_the_default_suffix();
    void open_dialog_gives_the_chosen_file();
    void yes_no_question_data();
    void yes_no_question();
    void section_dialog_data();
    void section_dialog();
    void section_level_alone();
    void text_question_data();
    void text_question();
    void offer_documents_by_keys();
    void offer_documents_need_one();

private:
    // Qt does not take ownership of an installed translator, so it is a member and lives as long
    // as the tests that need French button texts.
    QTranslator toolkit_texts_;
};

void QtDialogsTest::initTestCase() {
    QVERIFY(bordereau::install_french_toolkit_texts(*qApp, toolkit_texts_));
}

// A null typed name means the proposed one is accepted as it stands; an empty string would not do,
// since the test tells the two apart with isNull().
void QtDialogsTest::save_dialog_adds_the_default_suffix_data() {
    QTest::addColumn<QString>("initial_name");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("typed without extension") << ""
                                             << "json"
                                             << "devis"
                                             << "devis.json";
    QTest::newRow("typed with the extension") << ""
                                              << "json"
                                              << "devis.json"
                                              << "devis.json";
    // The suffix is added just to a name that has no extension: "devis" becomes "devis.json",
    // while "notes.txt" does not become "notes.txt.json".
    QTest::newRow("another extension kept") << ""
                                            << "json"
                                            << "notes.txt"
                                            << "notes.txt";
    QTest::newRow("initial name accepted") << "bordereau_Mon_Projet.xlsx"
                                           << "xlsx" << QString() << "bordereau_Mon_Projet.xlsx";
    QTest::newRow("initial name replaced") << "bordereau_Mon_Projet.xlsx"
                                           << "xlsx"
                                           << "lot 2"
                                           << "lot 2.xlsx";
}

void QtDialogsTest::save_dialog_adds_the_default_suffix() {
    QFETCH(QString, initial_name);
    QFETCH(QString, suffix);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Filled inside the callback and compared after the call. A QCOMPARE in the callback would
    // leave just the callback when it failed, with the dialog still open and the call still
    // waiting.
    QString shown_name;
    QStringList shown_filters;
    QString shown_title;
    when_modal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // A modal of another type is closed so that the blocked call can return; the title noted
        // here then stays empty and the comparison below fails instead of the test hanging.
        if (dialog == nullptr) {
            modal->close();
            return;
        }
        shown_title = dialog->windowTitle();
        shown_filters = dialog->nameFilters();
        // This is the object name Qt gives the name field of its own file dialog; a native dialog
        // of the platform has no such child.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Read before the field is overwritten, as this is the name the dialog proposed.
        shown_name = name->text();
        // The name typed is relative, so the dialog has to be in the temporary folder before
        // Return resolves it to a full path.
        dialog->setDirectory(folder.path());
        name->setText(typed.isNull() ? initial_name : typed);
        QTest::keyClick(name, Qt::Key_Return);
    });

    QtDialogs dialogs;
    const std::optional<QString> answer = dialogs.save_file_name(
        nullptr, QStringLiteral("Sauvegarder le projet"), kJsonFilters, suffix, initial_name);

    QCOMPARE(shown_title, QStringLiteral("Sauvegarder le projet"));
    QCOMPARE(shown_filters, (QStringList{"JSON (*.json)", "Tous (*.*)"}));
    QCOMPARE(shown_name, initial_name);
    QVERIFY(answer.has_value());
    // With "lot 2" typed over "bordereau_Mon_Projet.xlsx" and the suffix "xlsx", the answer is the
    // temporary folder's path followed by "/lot 2.xlsx".
    QCOMPARE(*answer, QDir(folder.path()).filePath(chosen));
}

void QtDialogsTest::open_dialog_gives_the_chosen_file() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString existing = QDir(folder.path()).filePath(QStringLiteral("villa.json"));
    QFile file(existing);
    // Opening for writing creates the file. It can stay empty, as the test compares paths and
    // reads no content.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QString shown_title;
    when_modal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) {
            modal->close();
            return;
        }
        shown_title = dialog->windowTitle();
        dialog->setDirectory(folder.path());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setText(QStringLiteral("villa.json"));
        QTest::keyClick(name, Qt::Key_Return);
    });

    QtDialogs dialogs;
    const std::optional<QString> answer =
        dialogs.open_file_name(nullptr, QStringLiteral("Charger un projet"), kJsonFilters);
    QCOMPARE(shown_title, QStringLiteral("Charger un projet"));
    QVERIFY(answer.has_value());
    QCOMPARE(*answer, existing);
}

void QtDialogsTest::yes_no_question_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("yes");

    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
}

void QtDialogsTest::yes_no_question() {
    QFETCH(int, button);
    QFETCH(bool, yes);

    // The line breaks and the accent must reach the message box unchanged; the whole string is
    // compared with what the box holds.
    const QString text = QStringLiteral("Fichier généré :\n/tmp/b.xlsx\n\nOuvrir maintenant ?");
    QString shown_title;
    QString shown_text;
    QStringList shown_buttons;
    when_modal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) {
            modal->close();
            return;
        }
        shown_title = box->windowTitle();
        shown_text = box->text();
        // Noted before the click, because the box belongs to the blocked call and may be gone once
        // that returns.
        shown_buttons = {box->button(QMessageBox::Yes)->text(),
                         box->button(QMessageBox::No)->text()};
        box->button(static_cast<QMessageBox::StandardButton>(button))->click();
    });

    QtDialogs dialogs;
    QCOMPARE(dialogs.ask_yes_no(nullptr, QStringLiteral("Succès"), text), yes);
    QCOMPARE(shown_title, QStringLiteral("Succès"));
    QCOMPARE(shown_text, text);
    // French comes from the translator installed in initTestCase(); Qt's own texts would be
    // English. The ampersand marks the letter that works with Alt.
    QCOMPARE(shown_buttons, (QStringList{"&Oui", "&Non"}));
}

// Exit code 0 from the opener counts as opened; the code 3 must come back as false.
void QtDialogsTest::desktop_opener_exit_code_data() {
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<bool>("opened");
    QTest::newRow("opened") << 0 << true;
    QTest::newRow("no application") << 3 << false;
}

void QtDialogsTest::desktop_opener_exit_code() {
    QFETCH(int, exit_code);
    QFETCH(bool, opened);

    // A stand-in for the desktop's opener, first on the search path.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile opener(folder.filePath(QStringLiteral("xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    // For exit code 3 the script is "#!/bin/sh" followed by "exit 3". It ignores its arguments, so
    // the workbook passed to it below need not exist.
    opener.write(QStringLiteral("#!/bin/sh\nexit %1\n").arg(exit_code).toUtf8());
    // Closing writes the buffered text to disk, and Linux refuses to run a file that is still open
    // for writing.
    opener.close();
    // Without the execute permission the search along PATH would not accept the script.
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", folder.path().toLocal8Bit() + ':' + path);
    const bool result = bordereau::QtDialogs().open_with_desktop(folder.filePath("b.xlsx"));
    // PATH is put back before the comparison, because a failing QCOMPARE returns at once and would
    // leave the changed value to the tests that follow.
    qputenv("PATH", path);
    QCOMPARE(result, opened);
}

// The last two columns count only when an answer is expected; on the cancelled rows they are
// fillers that the test does not compare.
void QtDialogsTest::section_dialog_data() {
    QTest::addColumn<QString>("initial_title");
    QTest::addColumn<bool>("chapter");
    QTest::addColumn<QString>("typed");  // null: the title is left as it is
    QTest::addColumn<QString>("level");  // "Lot", "Chapitre" or empty: left as it is
    QTest::addColumn<QString>("answer"); // "Valider", "Annuler" or "Return"
    QTest::addColumn<bool>("can_accept");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("chapter_after");

    QTest::newRow("kept") << "LOT A" << false << QString() << ""
                          << "Valider" << true << true << "LOT A" << false;
    // The "<b>" must come back as typed characters, neither stripped nor taken for markup.
    QTest::newRow("retitled and lowered") << "LOT A" << false << "Gros œuvre <b>"
                                          << "Chapitre"
                                          << "Valider" << true << true << "Gros œuvre <b>" << true;
    QTest::newRow("new chapter by Return") << "" << true << "Terrassements"
                                           << ""
                                           << "Return" << true << true << "Terrassements" << true;
    QTest::newRow("raised") << "Ch 2" << true << QString() << "Lot"
                            << "Return" << true << true << "Ch 2" << false;
    QTest::newRow("cancelled") << "LOT A" << false << "X"
                               << "Chapitre"
                               << "Annuler" << true << false << "" << false;
    // Three spaces count as no title: the accept button must be disabled, which leaves cancelling
    // as the way out.
    QTest::newRow("blank title") << "" << false << "   "
                                 << ""
                                 << "Annuler" << false << false << "" << false;
}

void QtDialogsTest::section_dialog() {
    QFETCH(QString, initial_title);
    QFETCH(bool, chapter);
    QFETCH(QString, typed);
    QFETCH(QString, level);
    QFETCH(QString, answer);
    QFETCH(bool, can_accept);
    QFETCH(bool, answered);
    QFETCH(QString, title);
    QFETCH(bool, chapter_after);

    QString shown_title;
    QString shown_text;
    // Both flags start as the opposite of what is expected, so a callback that never reached the
    // dialog cannot pass for a correct one.
    bool shown_chapter = !chapter;
    bool shown_can_accept = !can_accept;
    when_modal([&](QWidget* modal) {
        auto* dialog = qobject_cast<SectionDialog*>(modal);
        if (dialog == nullptr) {
            modal->close();
            return;
        }
        shown_title = dialog->windowTitle();
        shown_text = dialog->title_field()->whole_text();
        shown_chapter = dialog->chapter_button()->isChecked();
        if (!typed.isNull()) {
            dialog->title_field()->setText(typed);
        }
        if (!level.isEmpty()) {
            (level == QStringLiteral("Lot") ? dialog->lot_button() : dialog->chapter_button())
                ->click();
        }
        // Read after the title and level are changed and before the answer, so it reflects the
        // edited fields rather than the initial ones.
        shown_can_accept = dialog->accept_button()->isEnabled();
        // The key goes to the title field itself, which checks that Return typed there accepts the
        // dialog without a click.
        if (answer == QStringLiteral("Return")) {
            QTest::keyClick(dialog->title_field(), Qt::Key_Return);
        } else if (answer == QStringLiteral("Annuler")) {
            dialog->reject();
        } else {
            dialog->accept_button()->click();
        }
    });

    QtDialogs dialogs;
    const std::optional<SectionFields> result =
        dialogs.ask_section(nullptr, QStringLiteral("Modifier la section"),
                            {initial_title, chapter ? RowKind::Chapter : RowKind::Lot});
    QCOMPARE(shown_title, QStringLiteral("Modifier la section"));
    QCOMPARE(shown_text, initial_title);
    QCOMPARE(shown_chapter, chapter);
    QCOMPARE(shown_can_accept, can_accept);
    // Checked before the fields, since a cancelled dialog gives an empty optional and has no title
    // or kind to compare.
    QCOMPARE(result.has_value(), answered);
    if (result) {
        QCOMPARE(result->title, title);
        QCOMPARE(result->kind, chapter_after ? RowKind::Chapter : RowKind::Lot);
    }
}

// Rows turned into sections keep their titles: only the level is asked, and no blank title
// holds the answer back.
void QtDialogsTest::section_level_alone() {
    // Each starts at the value that would fail, so the checks hold only if the callback has run on
    // the right dialog.
    bool title_shown = true;
    bool can_accept = false;
    when_modal([&](QWidget* modal) {
        auto* dialog = qobject_cast<SectionDialog*>(modal);
        if (dialog == nullptr) {
            modal->close();
            return;
        }
        title_shown = dialog->title_field()->isVisible();
        can_accept = dialog->accept_button()->isEnabled();
        dialog->chapter_button()->click();
        dialog->accept_button()->click();
    });
    const std::optional<SectionFields> result = QtDialogs().ask_section(
        nullptr, QStringLiteral("Convertir en section"), {QString(), RowKind::Lot, false});
    QVERIFY(!title_shown);
    QVERIFY(can_accept);
    QVERIFY(result.has_value());
    QCOMPARE(result->kind, RowKind::Chapter);
    // The false passed as the third field comes back in the answer, telling the caller that the
    // empty title is not one the user chose.
    QVERIFY(!result->title_asked);
}

void QtDialogsTest::text_question_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("answer");

    QTest::newRow("Return accepts") << "30/06/2027" << int(Qt::Key_Return) << "30/06/2027";
    // The null QString stands for no answer; the test turns it into an expected empty optional,
    // even though a date was typed before Escape.
    QTest::newRow("Escape cancels") << "30/06/2027" << int(Qt::Key_Escape) << QString();
}

// One line of text, asked with the proposed text selected: typing replaces it.
void QtDialogsTest::text_question() {
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, answer);

    QString shown_title;
    when_modal([&](QWidget* modal) {
        shown_title = modal->windowTitle();
        // Keys go to whatever has the focus, so the field must have it on opening. Were
        // "18/12/2026" not selected, the new date would be inserted into it and the comparison
        // would fail.
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
    });
    const std::optional<QString> result = QtDialogs().ask_text(
        nullptr, QStringLiteral("Nouvelle situation"), QStringLiteral("Date de la situation :"),
        QStringLiteral("18/12/2026"));
    QCOMPARE(shown_title, QStringLiteral("Nouvelle situation"));
    QCOMPARE(result.has_value(), !answer.isNull());
    if (result) {
        QCOMPARE(*result, answer);
    }
}

// The offer's documents chosen with the keyboard alone: Space ticks, Tab moves on, an arrow
// picks the format, Return accepts.
void QtDialogsTest::offer_documents_by_keys() {
    // Five states in the order BPU, DQE, BPDE, SousDetail, then the PDF button, taken before any
    // key is pressed.
    QList<bool> shown;
    when_modal([&](QWidget* modal) {
        auto* dialog = qobject_cast<OfferDocumentsDialog*>(modal);
        if (dialog == nullptr) {
            modal->close();
            return;
        }
        for (const DocumentKind kind :
             {DocumentKind::Bpu, DocumentKind::Dqe, DocumentKind::Bpde, DocumentKind::SousDetail}) {
            shown << dialog->document_box(kind)->isChecked();
        }
        shown << dialog->pdf_button()->isChecked();
        // The focus is looked up again at each press, so a key sent after Tab goes to the widget
        // Tab has reached.
        const auto key = [](Qt::Key pressed) {
            QTest::keyClick(QApplication::focusWidget(), pressed);
        };
        key(Qt::Key_Space); // BPU off
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        key(Qt::Key_Space); // BPDE on
        // Two Tabs pass from the BPDE box over the SousDetail one to the checked format button,
        // where an arrow key changes the choice within the group.
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        key(Qt::Key_Right); // from PDF to the workbook
        key(Qt::Key_Return);
    });
    const std::optional<OfferRequest> chosen = QtDialogs().ask_offer_documents(nullptr, {});
    QCOMPARE(shown, (QList<bool>{true, true, false, false, true}));
    QVERIFY(chosen.has_value());
    // The default BPU and DQE lose BPU and gain BPDE. The outer parentheses keep the macro from
    // splitting its argument at the comma between the braces.
    QVERIFY((chosen->kinds == std::vector{DocumentKind::Dqe, DocumentKind::Bpde}));
    QCOMPARE(chosen->format, DocumentFormat::Workbook);
}

// With no document ticked, Return accepts nothing; one ticked again, it does.
void QtDialogsTest::offer_documents_need_one() {
    // Built directly and shown with show(), which returns at once, so no when_modal callback is
    // needed and the state can be checked after each key.
    OfferDocumentsDialog dialog({{DocumentKind::Dqe}, DocumentFormat::Workbook});
    dialog.show();
    // Qt reports no focus widget for the application until the window is active, and the keys
    // below are sent to that widget.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QVERIFY(dialog.workbook_button()->isChecked());
    // The focus starts on the BPU box even though DQE alone is ticked, so a single Tab reaches the
    // box that Space then clears.
    QCOMPARE(QApplication::focusWidget(), dialog.document_box(DocumentKind::Bpu));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!dialog.accept_button()->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY((dialog.request().kinds == std::vector{DocumentKind::Dqe}));
}

// Starts a QApplication and runs the slots. The moc file is included because a class with Q_OBJECT
// declared in a source file needs its generated code in the same unit.
QTEST_MAIN(QtDialogsTest)
#include "qt_dialogs_test.moc"
