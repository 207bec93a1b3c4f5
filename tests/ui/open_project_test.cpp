/*
 * Loads the same file into two fresh windows, through open_file in one and through the load button
 * with a scripted file answer in the other, and compares what each shows, says and writes to
 * stderr. Accepted files must end in equal window states, with a message on the button's side
 * alone. Refused files must leave the window at its starting state and give the same message and
 * report both ways. Each window gets its own FakeDialogs, so the messages of the two loads are
 * counted apart.
 */
#include "fake_dialogs.h"
#include "stderr_capture.h"
#include "ui/main_window.h"
#include "ui/project_files.h"
#include "window_state.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using bordereau::JsonArray;
using bordereau::MainWindow;
using bordereau::test::FakeDialogs;
using bordereau::test::StderrCapture;

using bordereau::test::compare_states;
using bordereau::test::state_of;
using bordereau::test::WindowState;

namespace {

// The load button's way to the same file, with its file dialog answered.
WindowState loaded_by_button(const QString& file, FakeDialogs& dialogs, QString& report) {
    MainWindow app(dialogs);
    // Queued before the click, because click() runs the load before it returns.
    dialogs.file_answers << file;
    StderrCapture capture;
    app.findChild<QPushButton*>(QStringLiteral("load_button"))->click();
    report = capture.finish();
    return state_of(app);
}

} // namespace

// A project named on the command line goes through open_project: the same load as the
// button's once a file is chosen, without the dialog and without the success message.
class OpenProjectTest : public QObject {
    Q_OBJECT

private slots:
    void accepted_file_data();
    void accepted_file();
    void refused_file_data();
    void refused_file();
};

void OpenProjectTest::accepted_file_data() {
    QTest::addColumn<QString>("file");

    const QDir examples(QStringLiteral(BORDEREAU_SOURCE_DIR "/examples"));
    const QStringList names = examples.entryList({QStringLiteral("*.json")}, QDir::Files);
    // entryList gives an empty list for a directory that is absent, so without this check the test
    // could run with no examples at all.
    QVERIFY(names.size() >= 3);
    for (const QString& name : names) {
        QTest::newRow(name.toUtf8().constData()) << examples.filePath(name);
    }
}

void OpenProjectTest::accepted_file() {
    QFETCH(QString, file);

    FakeDialogs dialogs;
    MainWindow app(dialogs);
    const WindowState start = state_of(app);
    StderrCapture capture;
    app.files().open_file(file);
    QCOMPARE(capture.finish(), QString());
    QVERIFY(dialogs.messages.isEmpty());
    QVERIFY(dialogs.file_requests.isEmpty());

    FakeDialogs button_dialogs;
    QString button_report;
    const WindowState by_button = loaded_by_button(file, button_dialogs, button_report);
    QCOMPARE(button_dialogs.messages.size(), 1);
    QCOMPARE(button_dialogs.messages.constFirst().kind, FakeDialogs::Kind::Info);
    const WindowState opened = state_of(app);
    compare_states(opened, by_button);
    // Two windows that had both loaded nothing would also compare equal, so the load must be seen
    // to fill the table and change the fields.
    QVERIFY(opened.table.size() > 0);
    QVERIFY(opened.fields != start.fields);
}

void OpenProjectTest::refused_file_data() {
    QTest::addColumn<QByteArray>("content");

    // A null array, unlike an empty one, tells refused_file to create no file.
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("{\"project_name\": ");
    QTest::newRow("top-level array") << QByteArray(R"([{"project_name": "x"}])");
    // Only the row is bad here, so a load that applied the project name before meeting it would
    // fail the comparison with the starting state.
    QTest::newRow("unreadable row")
        << QByteArray(R"({"project_name": "Neuf", "rows": [{"quantite": "abc"}]})");
}

void OpenProjectTest::refused_file() {
    QFETCH(QByteArray, content);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("refusé.json"));
    if (!content.isNull()) {
        // Closed at the end of this block, which flushes the bytes before open_file reads them.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(content), content.size());
    }

    FakeDialogs dialogs;
    MainWindow app(dialogs);
    const WindowState start = state_of(app);
    StderrCapture capture;
    app.files().open_file(file);
    const QString report = capture.finish();

    // The window stays as it started, and says why exactly as the load button does.
    compare_states(state_of(app), start);
    FakeDialogs button_dialogs;
    QString button_report;
    loaded_by_button(file, button_dialogs, button_report);
    // A failed check returns from the test, so constFirst below is not reached with an empty list.
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(button_dialogs.messages.size(), 1);
    const FakeDialogs::Message& message = dialogs.messages.constFirst();
    QCOMPARE(message.kind, FakeDialogs::Kind::Error);
    QCOMPARE(message.title, QStringLiteral("Erreur"));
    QCOMPARE(message.parent.data(), &app);
    QVERIFY(message.text.startsWith(QStringLiteral("Le projet n'a pas pu être chargé.\n")));
    QVERIFY(message.text.contains(file));
    QCOMPARE(message.text, button_dialogs.messages.constFirst().text);
    QVERIFY(report.startsWith(QStringLiteral("bordereau: Le projet n'a pas pu être chargé. ")));
    QCOMPARE(report, button_report);
}

QTEST_MAIN(OpenProjectTest)
#include "open_project_test.moc"
