#include "fake_dialogs.h"
#include "modal_answer.h"
#include "ui/main_window.h"
#include "ui/qt_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using bordereau::FileFilter;
using bordereau::MainWindow;
using bordereau::QtDialogs;
using bordereau::test::FakeDialogs;
using bordereau::test::when_modal;

namespace {

const QList<FileFilter> kJsonFilters{{"JSON", "*.json"}, {"Tous", "*.*"}};

// Answers the next file dialog with `name` in `folder` (the folder it opens in when null), or
// cancels it when `name` is empty; keeps the folder it opened in.
void choose_file(QString& opened_in, const QString& folder, const QString& name) {
    when_modal([&opened_in, folder, name](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) {
            modal->close();
            return;
        }
        opened_in = dialog->directory().absolutePath();
        if (name.isEmpty()) {
            dialog->reject();
            return;
        }
        if (!folder.isNull()) {
            dialog->setDirectory(folder);
        }
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

} // namespace

// What an all-day user expects the program to keep between runs: where the window was and
// how large, and the folder the files were in. Each test program keeps its settings in a
// folder of its own (XDG_CONFIG_HOME), never the user's.
class WindowMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QSettings().clear(); }
    void size_place_and_maximised_state_are_kept();
    void file_dialogs_open_in_the_last_folder_used();
};

void WindowMemoryTest::size_place_and_maximised_state_are_kept() {
    FakeDialogs dialogs;
    const QRect placed(130, 90, 1200, 940);
    {
        MainWindow first(dialogs);
        QVERIFY(first.geometry() != placed);
        first.setGeometry(placed);
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QVERIFY(first.close());
    }
    {
        MainWindow second(dialogs);
        QCOMPARE(second.geometry(), placed);
        QVERIFY(!second.isMaximized());
        second.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QVERIFY(second.close());
    }
    MainWindow third(dialogs);
    QVERIFY(third.windowState().testFlag(Qt::WindowMaximized));
    third.show();
    QVERIFY(QTest::qWaitForWindowExposed(&third));
    QVERIFY(third.isMaximized());
    QCOMPARE(third.normalGeometry(), placed);

    // A window whose closing the user cancels keeps nothing.
    third.showNormal();
    third.setGeometry(placed.translated(50, 20));
    third.actions.add->trigger();
    dialogs.save_answers.push_back(bordereau::SaveChoice::Cancel);
    QVERIFY(!third.close());
    QVERIFY(MainWindow(dialogs).windowState().testFlag(Qt::WindowMaximized));
}

void WindowMemoryTest::file_dialogs_open_in_the_last_folder_used() {
    QTemporaryDir projects;
    QTemporaryDir documents;
    QVERIFY(projects.isValid() && documents.isValid());
    QFile existing(QDir(projects.path()).filePath(QStringLiteral("villa.json")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    QtDialogs dialogs;

    QString opened_in;
    choose_file(opened_in, projects.path(), QStringLiteral("villa.json"));
    QCOMPARE(dialogs.open_file_name(nullptr, QStringLiteral("Charger un projet"), kJsonFilters),
             std::optional<QString>(existing.fileName()));

    // The next dialog, of any kind, opens there, with the name it proposes.
    choose_file(opened_in, QString(), QStringLiteral("bordereau_Villa.xlsx"));
    const std::optional<QString> workbook = dialogs.save_file_name(
        nullptr, QStringLiteral("Enregistrer le fichier Excel"), {{"Excel", "*.xlsx"}},
        QStringLiteral("xlsx"), QStringLiteral("bordereau_Villa.xlsx"));
    QCOMPARE(opened_in, QDir(projects.path()).absolutePath());
    QCOMPARE(workbook, std::optional<QString>(
                           QDir(projects.path()).filePath(QStringLiteral("bordereau_Villa.xlsx"))));

    choose_file(opened_in, documents.path(), QStringLiteral("devis"));
    QVERIFY(dialogs
                .save_file_name(nullptr, QStringLiteral("Enregistrer le fichier PDF"),
                                {{"PDF", "*.pdf"}}, QStringLiteral("pdf"), QString())
                .has_value());
    choose_file(opened_in, QString(), QString());
    QVERIFY(!dialogs.open_file_name(nullptr, QStringLiteral("Charger un projet"), kJsonFilters));
    QCOMPARE(opened_in, QDir(documents.path()).absolutePath());

    // A cancelled dialog leaves the folder as it was; a folder since removed is not offered.
    choose_file(opened_in, QString(), QString());
    QVERIFY(!dialogs.open_file_name(nullptr, QStringLiteral("Charger un projet"), kJsonFilters));
    QCOMPARE(opened_in, QDir(documents.path()).absolutePath());
    QVERIFY(documents.remove());
    choose_file(opened_in, QString(), QString());
    QVERIFY(!dialogs.open_file_name(nullptr, QStringLiteral("Charger un projet"), kJsonFilters));
    QVERIFY(opened_in != QDir(documents.path()).absolutePath());
}

QTEST_MAIN(WindowMemoryTest)
#include "window_memory_test.moc"
