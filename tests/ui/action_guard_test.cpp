#include "action_guard.h"
#include "errors.h"
#include "fake_dialogs.h"

#include <QFile>
#include <QTemporaryFile>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <new>
#include <stdexcept>

#include <unistd.h>

using bordereau::ActionGuard;
using bordereau::test::FakeDialogs;

namespace {

// Sends the process's standard error to a temporary file until finish().
class StderrCapture {
public:
    StderrCapture() {
        QVERIFY(file_.open());
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }

    QString finish() {
        restore();
        QFile written(file_.fileName());
        if (!written.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(written.readAll());
    }

private:
    void restore() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
        }
    }

    QTemporaryFile file_;
    int saved_ = -1;
};

} // namespace

class ActionGuardTest : public QObject {
    Q_OBJECT

private slots:
    void a_finished_action_shows_nothing();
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
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("project error")
        << 0 << "Le fichier « /tmp/a b.json » n'est pas du JSON valide (ligne 2, colonne 5).";
    QTest::newRow("number error") << 1 << "« 2,5 » n'est pas un nombre.";
    QTest::newRow("out of memory") << 2 << "La mémoire disponible ne suffit pas.";
    QTest::newRow("other exception") << 3 << "Erreur interne du programme (vector::at).";
    QTest::newRow("not an exception") << 4 << "Erreur interne du programme.";
}

void ActionGuardTest::a_failure_is_shown_and_reported() {
    QFETCH(int, kind);
    QFETCH(QString, reason);

    FakeDialogs dialogs;
    ActionGuard guard(dialogs);
    QWidget parent;
    const QString failure = QStringLiteral("Le projet n'a pas pu être chargé.");
    StderrCapture capture;
    const bool finished = guard.run(&parent, failure, [&] {
        switch (kind) {
        case 0:
            throw bordereau::ProjectError(reason.toStdString());
        case 1:
            throw bordereau::NumberError(reason.toStdString());
        case 2:
            throw std::bad_alloc();
        case 3:
            throw std::out_of_range("vector::at");
        default:
            throw 42;
        }
    });

    const QString report = capture.finish();
    QVERIFY(!finished);
    QCOMPARE(report, QStringLiteral("bordereau: ") + failure + QLatin1Char(' ') + reason +
                         QLatin1Char('\n'));
    QCOMPARE(dialogs.messages.size(), 1);
    const FakeDialogs::Message& message = dialogs.messages.constFirst();
    QCOMPARE(message.kind, FakeDialogs::Kind::Error);
    QCOMPARE(message.parent.data(), &parent);
    QCOMPARE(message.title, QStringLiteral("Erreur"));
    QCOMPARE(message.text, failure + QLatin1Char('\n') + reason);
}

QTEST_MAIN(ActionGuardTest)
#include "action_guard_test.moc"
