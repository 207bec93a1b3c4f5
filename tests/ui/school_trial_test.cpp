#include "fake_dialogs.h"
#include "shell_command.h"
#include "temp_dir.h"
#include "window_parts.h"

#include "library/article_key.h"
#include "library/learned_project.h"
#include "library/price_library.h"
#include "model/price_row.h"
#include "model/project_file.h"
#include "model/totals.h"
#include "model/unit_key.h"
#include "ui/check_dialog.h"
#include "ui/file_path.h"
#include "ui/main_window.h"
#include "ui/price_table_model.h"
#include "ui/project_document.h"
#include "ui/project_files.h"
#include "ui/proposal_review_dialog.h"
#include "ui/text_entry.h"
#include "ui/window_memory.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using bordereau::MainWindow;
using bordereau::ProposalReviewDialog;
using bordereau::test::FakeDialogs;
using Column = bordereau::PriceTableModel::Column;

namespace {

// The keys and clicks of each step of the job, in the order the steps were taken.
class Tally {
public:
    void start(const QString& step) { steps_.push_back({step, 0, 0}); }
    void keys(int count) { steps_.back().keys += count; }
    void clicks(int count) { steps_.back().clicks += count; }

    int total_keys() const {
        int total = 0;
        for (const Step& step : steps_)
            total += step.keys;
        return total;
    }
    int total_clicks() const {
        int total = 0;
        for (const Step& step : steps_)
            total += step.clicks;
        return total;
    }
    QString report() const {
        QString text;
        for (const Step& step : steps_)
            text += QStringLiteral("%1 : %2 touches, %3 clics\n")
                        .arg(step.name)
                        .arg(step.keys)
                        .arg(step.clicks);
        return text +
               QStringLiteral("Total : %1 touches, %2 clics").arg(total_keys()).arg(total_clicks());
    }

private:
    struct Step {
        QString name;
        int keys;
        int clicks;
    };
    std::vector<Step> steps_;
};

// The desktop's dialogs, answered as the estimator would and counted by one rule each:
// - choosing a file to open: the dialog opens in the folder last chosen in, as the window's
//   own does; a file there takes one click on it and one on "Ouvrir", a file elsewhere its
//   whole path typed, one key per character, and Return;
// - saving: Return when the dialog already proposes the name wanted; else the name typed, one
//   key per character, and Return;
// - cancelling a file dialog: Escape;
// - a question: Return on its default button, or Escape for the other answer;
// - a message box: Return closes it;
// - the offer's documents: Return takes the choice shown, when it is the one wanted (the BPU
//   and the DQE in PDF); else Down and Space to each box to change, and Return.
class CountedDialogs : public FakeDialogs {
public:
    explicit CountedDialogs(Tally& tally) : tally_(tally) {}

    void inform(QWidget* parent, const QString& title, const QString& text) override {
        tally_.keys(1);
        FakeDialogs::inform(parent, title, text);
    }
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override {
        tally_.keys(1);
        return FakeDialogs::ask_yes_no(parent, title, text);
    }
    std::optional<QString> open_file_name(QWidget* parent, const QString& title,
                                          const QList<bordereau::FileFilter>& filters) override {
        const std::optional<QString> answer = FakeDialogs::open_file_name(parent, title, filters);
        if (!answer) {
            tally_.keys(1);
        } else if (QFileInfo(*answer).absolutePath() == bordereau::last_folder()) {
            tally_.clicks(2);
        } else {
            tally_.keys(int(answer->size()) + 1);
        }
        if (answer)
            bordereau::remember_folder_of(*answer);
        return answer;
    }
    std::optional<QString> save_file_name(QWidget* parent, const QString& title,
                                          const QList<bordereau::FileFilter>& filters,
                                          const QString& default_suffix,
                                          const QString& initial_name) override {
        const std::optional<QString> answer =
            FakeDialogs::save_file_name(parent, title, filters, default_suffix, initial_name);
        tally_.keys(
            !answer || *answer == initial_name ? 1 : int(QFileInfo(*answer).fileName().size()) + 1);
        return answer;
    }

    std::optional<bordereau::OfferRequest>
    ask_offer_documents(QWidget* parent, const bordereau::OfferRequest& initial) override {
        tally_.keys(1);
        return FakeDialogs::ask_offer_documents(parent, initial);
    }

private:
    Tally& tally_;
};

// Where a key typed now goes: an open menu, else the widget with the focus.
QWidget* key_target() {
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

// A price as the estimator types it: no decimals when there are none, a decimal comma else.
QString typed_price(double price) {
    QString text = QString::number(price, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text.replace(u'.', u',');
}

// Dice's coefficient over the significant words of two designations, as the proposals measure
// resemblance; computed here article by article.
double resemblance(const std::string& a, const std::string& b) {
    const std::vector<std::string> left = bordereau::library::significant_words(a);
    const std::vector<std::string> right = bordereau::library::significant_words(b);
    std::vector<std::string> shared;
    std::set_intersection(left.begin(), left.end(), right.begin(), right.end(),
                          std::back_inserter(shared));
    return 2.0 * double(shared.size()) / double(left.size() + right.size());
}

QJsonObject read_json(const std::filesystem::path& file) {
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(in.readAll()).object();
}

struct Article {
    std::string designation;
    std::string unite;
};

} // namespace

// The offer for a school's bordereau (56 price lines under five lots), done in the window as the
// estimator does it, by keys and clicks alone: import the buyer's workbook, review the price
// library's proposals, type the other prices, check, prepare the offer (filled workbook, BPU, DQE),
// save. The job must take at most 140 keys and 15 clicks, the library proposing each line's best
// article and taking no wrong one unasked.
class SchoolTrialTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void the_offer_in_one_pass();

private:
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void type(const QString& text);
    void click(QWidget* widget);

    void import_buyer_file();
    void review_proposals();
    void type_remaining_prices();
    void check_and_prepare();

    bordereau::test::TempDir folder_;
    Tally tally_;
    std::unique_ptr<CountedDialogs> dialogs_;
    std::unique_ptr<MainWindow> app_;
    std::map<QString, QJsonObject> plan_; // by the line's number
    std::vector<Article> articles_;       // every article the library learned
    std::filesystem::path library_;
};

void SchoolTrialTest::initTestCase() {
    const bordereau::test::CommandResult made = bordereau::test::run_command(
        bordereau::test::shell_quote(BORDEREAU_PYTHON) + " " +
        bordereau::test::shell_quote(BORDEREAU_TESTS_DIR "/make_school_trial.py") + " " +
        bordereau::test::shell_quote(folder_.path().string()));
    QVERIFY2(made.exit_code == 0, made.output.c_str());
    for (const QJsonValue line : read_json(folder_ / "plan.json")[u"lignes"].toArray())
        plan_[line[u"numero"].toString()] = line.toObject();
    QCOMPARE(plan_.size(), std::size_t{56});

    // The library the estimator has built over past jobs, and uses from the window.
    library_ = folder_ / "bibliotheque.sqlite";
    bordereau::library::PriceLibrary library(library_);
    for (const char* past : {"passe_1.json", "passe_2.json"}) {
        const bordereau::library::LearnedProject learned =
            bordereau::library::read_learned_project(folder_ / past);
        library.learn(learned.project, learned.source);
        for (std::size_t i = 0; i < learned.project.rows.size(); ++i) {
            const bordereau::JsonValue row = learned.project.rows[i];
            articles_.push_back({bordereau::ShownMember(row, bordereau::kDesignation).text(),
                                 bordereau::ShownMember(row, bordereau::kUnite).text()});
        }
    }
    QSettings().clear();
    QSettings().setValue(QStringLiteral("bibliotheque/fichier"),
                         QString::fromStdString(library_.string()));
}

void SchoolTrialTest::key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // A window closing hands the keys back to the one below it once the platform says so.
    QTRY_VERIFY(key_target() != nullptr);
    tally_.keys(1);
    QTest::keyClick(key_target(), key, modifiers);
}

void SchoolTrialTest::click(QWidget* widget) {
    tally_.clicks(1);
    QTest::mouseClick(widget, Qt::LeftButton);
}

void SchoolTrialTest::type(const QString& text) {
    for (const QChar c : text) {
        QTRY_VERIFY(key_target() != nullptr);
        tally_.keys(1);
        QTest::keyClick(key_target(), c.toLatin1());
    }
}

void SchoolTrialTest::import_buyer_file() {
    tally_.start(QStringLiteral("Import"));
    dialogs_->file_answers << QString::fromStdString((folder_ / "ecole.xlsx").string());
    key(Qt::Key_I, Qt::ControlModifier);
    QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
    QCOMPARE(QApplication::activeModalWidget()->objectName(), QStringLiteral("import_preview"));
    QTRY_VERIFY(QApplication::activeModalWidget()->isActiveWindow());
    key(Qt::Key_Return);
    bordereau::test::flush_deletions();
    QCOMPARE(app_->document().rows().unpriced_count(), std::size_t{56});
}

void SchoolTrialTest::review_proposals() {
    tally_.start(QStringLiteral("Propositions"));
    // The library menu by its letter, its second entry.
    key(Qt::Key_B, Qt::AltModifier);
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
    key(Qt::Key_Down);
    QCOMPARE(qobject_cast<QMenu*>(QApplication::activePopupWidget())->activeAction(),
             app_->actions.propose_prices);
    key(Qt::Key_Return);
    // The proposals come from the library's thread; the review opens when they arrive.
    QTRY_VERIFY(app_->findChild<ProposalReviewDialog*>() != nullptr);
    auto* review = app_->findChild<ProposalReviewDialog*>();
    QTRY_VERIFY(review->isActiveWindow());
    QTableWidget* table = review->table();
    QCOMPARE(table->rowCount(), 33);

    std::vector<int> to_check;
    for (int line = 0; line < table->rowCount(); ++line) {
        const QString numero = table->item(line, 0)->text();
        QVERIFY2(plan_.contains(numero), qPrintable(numero));
        const QJsonObject& planned = plan_[numero];
        const std::string designation = planned[u"designation"].toString().toStdString();
        const std::string unite = planned[u"unite"].toString().toStdString();
        const std::string matched = table->item(line, 3)->text().toStdString();
        // The best article of the row's unit, every article of the library weighed.
        double best = 0.0;
        for (const Article& article : articles_) {
            if (bordereau::same_unit(article.unite, unite))
                best = std::max(best, resemblance(designation, article.designation));
        }
        QVERIFY2(qFuzzyCompare(resemblance(designation, matched), best),
                 qPrintable(numero + QStringLiteral(" : ") + QString::fromStdString(matched)));
        QCOMPARE(QString::fromStdString(matched), planned[u"article"].toString());
        QVERIFY(table->item(line, 5)->text().startsWith(QString::number(std::lround(best * 100.0)) +
                                                        QStringLiteral(" %")));
        const bool checked = table->item(line, 0)->checkState() == Qt::Checked;
        const bool right = planned[u"juste"].toBool();
        QVERIFY2(right || !checked, qPrintable(numero + QStringLiteral(" coché à tort")));
        if (right && !checked)
            to_check.push_back(line);
    }
    // The poteaux line's best article does not hold every significant word of the line: a
    // search for them finds only the semelles one.
    std::string words;
    for (const std::string& word :
         bordereau::library::significant_words("Béton armé pour poteaux en élévation"))
        words += word + ' ';
    bordereau::library::PriceLibrary library(library_);
    const std::vector<bordereau::library::SearchHit> filtered = library.search(words, "m³");
    QCOMPARE(filtered.size(), std::size_t{1});
    QVERIFY(filtered.front().designation.starts_with("Béton armé pour semelles"));

    // Down to each right line left unchecked, Space, and Return accepts.
    int at = table->currentRow();
    QCOMPARE(at, 0);
    for (const int line : to_check) {
        for (; at < line; ++at)
            key(Qt::Key_Down);
        key(Qt::Key_Space);
    }
    key(Qt::Key_Return);
    bordereau::test::flush_deletions();
    QCOMPARE(app_->document().rows().unpriced_count(), std::size_t{56 - 29});
}

void SchoolTrialTest::type_remaining_prices() {
    tally_.start(QStringLiteral("Prix tapés"));
    QTableView* table = bordereau::test::price_table(*app_);
    QTRY_VERIFY(table->hasFocus());
    key(Qt::Key_F8);
    const bordereau::RowList& rows = app_->document().rows();
    for (int typed = 0; rows.unpriced_count() > 0 && typed < 56; ++typed) {
        const QModelIndex current = table->currentIndex();
        QCOMPARE(current.column(), int(Column::PrixUnit));
        const QString numero =
            table->model()->index(current.row(), int(Column::Num)).data().toString();
        QVERIFY2(plan_.contains(numero), qPrintable(numero));
        type(typed_price(plan_[numero][u"prix"].toDouble()));
        key(Qt::Key_Return);
    }
    QCOMPARE(rows.unpriced_count(), std::size_t{0});
}

void SchoolTrialTest::check_and_prepare() {
    tally_.start(QStringLiteral("Contrôle"));
    key(Qt::Key_F9);
    // The bidder is the one of the past job; the date is the offer's own, to be typed.
    auto* check = app_->findChild<bordereau::CheckDialog*>();
    QVERIFY(check != nullptr);
    QStringList findings;
    for (int i = 0; i < check->list()->count(); ++i)
        findings << check->list()->item(i)->text();
    QCOMPARE(findings, QStringList{QStringLiteral("En-tête : « Date » est vide.")});
    tally_.start(QStringLiteral("Date de l'offre"));
    click(bordereau::test::header_field(*app_, "date_var"));
    type(QStringLiteral("18/12/2026"));

    tally_.start(QStringLiteral("Préparer l'offre"));
    key(Qt::Key_E, Qt::ControlModifier);
    QVERIFY2(dialogs_->messages.isEmpty(), qPrintable(dialogs_->messages.value(0).text));
    // The documents wanted are those shown, so Return was the whole answer.
    QCOMPARE(dialogs_->offer_requests.size(), 1);
    QVERIFY(dialogs_->offer_requests.constFirst().kinds ==
            (std::vector{bordereau::DocumentKind::Bpu, bordereau::DocumentKind::Dqe}));
    QCOMPARE(dialogs_->offer_requests.constFirst().format, bordereau::DocumentFormat::Pdf);

    tally_.start(QStringLiteral("Enregistrer"));
    dialogs_->file_answers << app_->document().proposed_file();
    key(Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!app_->document().is_modified());
}

void SchoolTrialTest::the_offer_in_one_pass() {
    dialogs_ = std::make_unique<CountedDialogs>(tally_);
    app_ = std::make_unique<MainWindow>(*dialogs_);
    app_->showMaximized();
    QVERIFY(QTest::qWaitForWindowActive(app_.get()));
    // The last job the estimator saved in the window, under the firm's name, from the folder
    // where the buyer's file now is.
    const QString past_job = QString::fromStdString((folder_ / "passe_2.json").string());
    bordereau::remember_folder_of(past_job);
    app_->files().open_file(past_job);
    app_->actions.save->trigger();
    QVERIFY(dialogs_->messages.isEmpty());
    qInfo("Fenêtre %dx%d", app_->frameGeometry().width(), app_->frameGeometry().height());

    for (void (SchoolTrialTest::*step)() :
         {&SchoolTrialTest::import_buyer_file, &SchoolTrialTest::review_proposals,
          &SchoolTrialTest::type_remaining_prices, &SchoolTrialTest::check_and_prepare}) {
        (this->*step)();
        if (QTest::currentTestFailed()) {
            qInfo().noquote() << tally_.report();
            return;
        }
    }
    qInfo().noquote() << tally_.report();
    for (const FakeDialogs::Message& message : dialogs_->messages)
        qInfo().noquote() << message.title << ":" << message.text;

    // Every file of the offer is written, and the buyer's workbook filled adds up, by its own
    // formulas, to the project's totals.
    const QString project_file = app_->document().file();
    const bordereau::Project saved = bordereau::read_project(bordereau::file_path(project_file));
    QCOMPARE(saved.rows.unpriced_count(), std::size_t{0});
    QCOMPARE(saved.date, std::string("18/12/2026"));
    QCOMPARE(saved.soumissionnaire, std::string("Atlas Bâtiment SARL"));
    const QDir folder = QFileInfo(project_file).dir();
    const QStringList offers =
        folder.entryList({QStringLiteral("offre_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(offers.size(), 1);
    const QDir offer(folder.filePath(offers.constFirst()));
    const QStringList written = offer.entryList(QDir::Files);
    qInfo().noquote() << "Offre :" << written.join(QStringLiteral(", "));
    QVERIFY(written.contains(QStringLiteral("ecole_offre.xlsx")));
    QCOMPARE(written.filter(QStringLiteral(".pdf")).size(), 2);
    QVERIFY(!written.filter(QRegularExpression(QStringLiteral("^bpu_.*\\.pdf$"))).isEmpty());
    QVERIFY(!written.filter(QRegularExpression(QStringLiteral("^dqe_.*\\.pdf$"))).isEmpty());
    const bordereau::test::CommandResult totals = bordereau::test::run_command(
        bordereau::test::shell_quote(BORDEREAU_PYTHON) + " " +
        bordereau::test::shell_quote(BORDEREAU_TESTS_DIR "/workbook_totals.py") + " " +
        bordereau::test::shell_quote(
            offer.filePath(QStringLiteral("ecole_offre.xlsx")).toStdString()));
    QVERIFY2(totals.exit_code == 0, totals.output.c_str());
    const QJsonObject read =
        QJsonDocument::fromJson(QByteArray::fromStdString(totals.output)).object();
    const bordereau::Totals expected = bordereau::project_totals(app_->document().project());
    qInfo("Total HT du classeur rempli : %.2f ; du projet : %.2f", read[u"ht"].toDouble(),
          expected.ht);
    QVERIFY(expected.ht > 0.0);
    QCOMPARE(std::round(read[u"ht"].toDouble() * 100.0), std::round(expected.ht * 100.0));
    QCOMPARE(std::round(read[u"ttc"].toDouble() * 100.0), std::round(expected.ttc * 100.0));

    QVERIFY2(tally_.total_keys() <= 140, qPrintable(tally_.report()));
    QVERIFY2(tally_.total_clicks() <= 15, qPrintable(tally_.report()));
}

QTEST_MAIN(SchoolTrialTest)
#include "school_trial_test.moc"
