#include "fake_dialogs.h"
#include "library/learned_project.h"
#include "library/library_location.h"
#include "library/price_library.h"
#include "model/price_row.h"
#include "model/project.h"
#include "ui/file_path.h"
#include "ui/library_dock.h"
#include "ui/library_results_model.h"
#include "ui/library_settings.h"
#include "ui/main_window.h"
#include "window_parts.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>

using bordereau::LibrarySettings;
using bordereau::MainWindow;
using bordereau::make_row;
using bordereau::Project;
using bordereau::test::FakeDialogs;
using bordereau::test::window_part;

namespace {

// The throwaway cluster of the library's tests, reached through its socket folder.
const QString kServer =
    QStringLiteral("postgresql:///bibliotheque?host=" BORDEREAU_POSTGRES_FOLDER "&user=bordereau");

QString status_of(const MainWindow& app) {
    return window_part<QStatusBar>(app, "status_bar")->currentMessage();
}

int found(const MainWindow& app) {
    return app.library_dock()->results().rowCount();
}

// A word no other test's project uses: the server's library is shared by the tests running
// at the same time.
std::string unique_word() {
    return "zq" + std::to_string(QDateTime::currentMSecsSinceEpoch()) + "x" +
           std::to_string(QCoreApplication::applicationPid());
}

void search(MainWindow& app, const QString& text) {
    if (!app.actions.library_dock->isChecked()) {
        app.actions.library_dock->trigger();
    }
    auto* field = window_part<QLineEdit>(app, "library_search");
    field->clear();
    QTest::keyClicks(field, text);
}

// Learns one priced row, as another estimator's program would, on a connection of its own.
void learn_elsewhere(const bordereau::library::LibraryLocation& location,
                     const std::string& designation, double price) {
    bordereau::library::PriceLibrary library(location);
    Project project;
    project.project_name = "Chantier " + designation;
    project.rows.push_back(make_row(designation, "m²", 10.0, price));
    library.learn(project, bordereau::library::project_source(project, {}, false));
}

} // namespace

// The office's library on a PostgreSQL server: chosen by its URL, kept without password,
// left for the file on demand or when the server does not answer, and showing at once what
// others learn.
class SharedLibraryTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void the_server_is_chosen_used_and_left_for_the_file();
    void a_url_with_a_password_is_refused_before_any_connection();
    void a_server_that_does_not_answer_leaves_the_window_on_its_file();
    void prices_learned_by_another_show_without_restarting();

private:
    std::unique_ptr<QTemporaryDir> folder_;
    FakeDialogs dialogs_;
};

void SharedLibraryTest::init() {
    QSettings().clear();
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    LibrarySettings::set_file(folder_->filePath(QStringLiteral("bibliotheque.sqlite")));
    dialogs_.messages.clear();
    dialogs_.text_requests.clear();
}

void SharedLibraryTest::cleanup() {
    folder_.reset();
}

void SharedLibraryTest::the_server_is_chosen_used_and_left_for_the_file() {
    const std::string word = unique_word();
    MainWindow app(dialogs_);
    dialogs_.text_answers = {kServer};
    app.actions.shared_library->trigger();
    QCOMPARE(dialogs_.text_requests.size(), 1);
    QCOMPARE(dialogs_.text_requests.front().initial, QStringLiteral("postgresql://"));
    QTRY_COMPARE(status_of(app), QStringLiteral("Bibliothèque partagée : ") + kServer);
    QCOMPARE(LibrarySettings::server(), kServer);
    QVERIFY2(dialogs_.messages.isEmpty(), qPrintable(dialogs_.messages.value(0).text));

    // What the window learns goes to the server, not to the file.
    bordereau::test::start_with_rows(app, [&] {
        bordereau::RowList rows;
        rows.push_back(make_row("Enduit " + word, "m²", 10.0, 42.0));
        return rows;
    }());
    app.actions.learn_prices->trigger();
    QTRY_VERIFY2(status_of(app).contains(QStringLiteral("1 prix appris")),
                 qPrintable(status_of(app)));
    search(app, QString::fromStdString(word));
    QTRY_COMPARE(found(app), 1);
    QVERIFY(!QFile::exists(LibrarySettings::file()));

    // The next window goes to the server at once; the question proposes its URL.
    MainWindow next(dialogs_);
    search(next, QString::fromStdString(word));
    QTRY_COMPARE(found(next), 1);
    dialogs_.text_answers = {std::nullopt};
    next.actions.shared_library->trigger();
    QCOMPARE(dialogs_.text_requests.back().initial, kServer);

    next.actions.library_file->trigger();
    QCOMPARE(LibrarySettings::server(), QString());
    search(next, QString::fromStdString(word) + QLatin1Char(' '));
    QTRY_VERIFY(!next.library_dock()->searching());
    QCOMPARE(found(next), 0);
}

void SharedLibraryTest::a_url_with_a_password_is_refused_before_any_connection() {
    MainWindow app(dialogs_);
    dialogs_.text_answers = {
        QStringLiteral("postgresql://bordereau:secret@localhost/bibliotheque")};
    app.actions.shared_library->trigger();
    QCOMPARE(dialogs_.messages.size(), 1);
    QCOMPARE(dialogs_.messages.front().kind, FakeDialogs::Kind::Error);
    QVERIFY2(dialogs_.messages.front().text.contains(QStringLiteral("PGPASSWORD")),
             qPrintable(dialogs_.messages.front().text));
    QVERIFY(!dialogs_.messages.front().text.contains(QStringLiteral("secret")));
    QCOMPARE(LibrarySettings::server(), QString());
    QVERIFY(!QSettings().allKeys().join(QLatin1Char(' ')).contains(QStringLiteral("secret")));
}

// A socket folder where no server listens: said in French within the connection's wait, and
// the window goes on searching its file; the same at the next start.
void SharedLibraryTest::a_server_that_does_not_answer_leaves_the_window_on_its_file() {
    const std::string word = unique_word();
    learn_elsewhere(
        bordereau::library::LibraryLocation(bordereau::file_path(LibrarySettings::file())),
        "Carrelage " + word, 30.0);
    const QString silent =
        QStringLiteral("postgresql:///bibliotheque?host=%1&user=bordereau").arg(folder_->path());
    MainWindow app(dialogs_);
    dialogs_.text_answers = {silent};
    app.actions.shared_library->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(status_of(app).contains(QStringLiteral("injoignable")), 5000);
    QVERIFY2(status_of(app).contains(silent), qPrintable(status_of(app)));
    QVERIFY2(status_of(app).contains(LibrarySettings::file()), qPrintable(status_of(app)));
    QCOMPARE(dialogs_.messages.size(), 1);
    QCOMPARE(dialogs_.messages.front().kind, FakeDialogs::Kind::Warning);
    QCOMPARE(LibrarySettings::server(), QString());
    search(app, QString::fromStdString(word));
    QTRY_COMPARE(found(app), 1);

    // Kept from an earlier day when the server answered, then down.
    LibrarySettings::set_server(silent);
    MainWindow next(dialogs_);
    QTRY_VERIFY_WITH_TIMEOUT(status_of(next).contains(QStringLiteral("injoignable")), 5000);
    search(next, QString::fromStdString(word));
    QTRY_COMPARE(found(next), 1);
    QCOMPARE(LibrarySettings::server(), silent);
}

// Another estimator's program learns a project: the panel's results show its price with no
// new search typed.
void SharedLibraryTest::prices_learned_by_another_show_without_restarting() {
    const std::string word = unique_word();
    MainWindow app(dialogs_);
    dialogs_.text_answers = {kServer};
    app.actions.shared_library->trigger();
    QTRY_COMPARE(LibrarySettings::server(), kServer);
    search(app, QString::fromStdString(word));
    QTRY_VERIFY(!app.library_dock()->searching());
    QCOMPARE(found(app), 0);

    learn_elsewhere(bordereau::library::LibraryLocation::parse(kServer.toStdString()),
                    "Peinture " + word, 17.5);
    QTRY_COMPARE(found(app), 1);
    QCOMPARE(app.library_dock()->results().hits().front().last_price, 17.5);
}

QTEST_MAIN(SharedLibraryTest)
#include "shared_library_test.moc"
