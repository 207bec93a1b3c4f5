/*
 * Checks how ActionGuard runs an action: a normal return gives true and shows nothing, while a
 * throw gives false, one error dialog and one line on standard error. The failure test runs once
 * per data row, each row naming the kind of exception to throw and the reason expected for it.
 * FakeDialogs and StderrCapture collect the two outputs for comparison.
 */
#include "export/export_error.h"
#include "fake_dialogs.h"
#include "stderr_capture.h"
#include "ui/action_guard.h"
#include "ui/dialogs.h"
#include "json/errors.h"

#include <QTest>
#include <QWidget>

#include <new>
#include <stdexcept>

using bordereau::ActionGuard;
using bordereau::test::FakeDialogs;
using bordereau::test::StderrCapture;

class ActionGuardTest : public QObject {
    Q_OBJECT

private slots:
    void a_finished_action_shows_nothing();
    // Qt Test pairs this slot with the test of the same name by its _data suffix, so both must be
    // renamed together.
    void a_failure_is_shown_and_reported_data();
    void a_failure_is_shown_and_reported();
};

void ActionGuardTest::a_finished_action_shows_nothing() {
    FakeDialogs dialogs;
    ActionGuard guard(dialogs);
    int runs = 0;
    QVERIFY(guard.run(nullptr, QStringLiteral("Échec."), [&] { ++runs; }));
    QCOMPARE(runs, 1);
    QVERIFY(dialogs.messages.isEmpty());
}

void ActionGuardTest::a_failure_is_shown_and_reported_data() {
    // The number picks the case of the switch in the test that throws; keep the two in step.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("project error")
        << 0 << "Le fichier « /tmp/a b.json » n'est pas du JSON valide (ligne 2, colonne 5).";
    QTest::newRow("number error") << 1 << "« 2,5 » n'est pas un nombre.";
    QTest::newRow("export error")
        << 2 << "Impossible d'écrire le classeur « /tmp/b.xlsx » : permission refusée.";
    QTest::newRow("desktop error")
        << 3 << "Aucune application n'a pu ouvrir le fichier « /tmp/b.xlsx ».";
    // From here on the thrown object does not carry the reason: the guard has to supply the French
    // text.
    QTest::newRow("out of memory") << 4 << "La mémoire disponible ne suffit pas.";
    // The part in brackets is the exception's what().
    QTest::newRow("other exception") << 5 << "Erreur interne du programme (vector::at).";
    QTest::newRow("not an exception") << 6 << "Erreur interne du programme.";
}

void ActionGuardTest::a_failure_is_shown_and_reported() {
    QFETCH(int, kind);
    QFETCH(QString, reason);

    FakeDialogs dialogs;
    ActionGuard guard(dialogs);
    QWidget parent;
    const QString failure = QStringLiteral("Le projet n'a pas pu être chargé.");
    // Started before the run, so that the guard's report lands in the file.
    StderrCapture capture;
    const bool finished = guard.run(&parent, failure, [&] {
        switch (kind) {
        case 0:
            throw bordereau::ProjectError(reason.toStdString());
        case 1:
            throw bordereau::NumberError(reason.toStdString());
        case 2:
            throw bordereau::ExportError(reason.toStdString());
        case 3:
            throw bordereau::DesktopError(reason.toStdString());
        case 4:
            throw std::bad_alloc();
        case 5:
            throw std::out_of_range("vector::at");
        default:
            // An int has no what(), so the expected reason carries no detail.
            throw 42;
        }
    });

    const QString report = capture.finish();
    QVERIFY(!finished);
    // The same two parts are joined by a space here, to stay on one line, and by a newline in the
    // dialog.
    QCOMPARE(report, QStringLiteral("bordereau: ") + failure + QLatin1Char(' ') + reason +
                         QLatin1Char('\n'));
    QCOMPARE(dialogs.messages.size(), 1);
    const FakeDialogs::Message& message = dialogs.messages.constFirst();
    QCOMPARE(message.kind, FakeDialogs::Kind::Error);
    QCOMPARE(message.parent.data(), &parent);
    QCOMPARE(message.title, QStringLiteral("Erreur"));
    QCOMPARE(message.text, failure + QLatin1Char('\n') + reason);
}

// The Q_OBJECT class is defined in this .cpp, so its .moc has to be included after it.
QTEST_MAIN(ActionGuardTest)
#include "action_guard_test.moc"
