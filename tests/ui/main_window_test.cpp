#include "fake_dialogs.h"
#include "model/price_row.h"
#include "stderr_capture.h"
#include "ui/edit_dialog.h"
#include "ui/main_window.h"
#include "ui/project_document.h"
#include "ui/row_editing.h"
#include "ui/text_entry.h"
#include "window_parts.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <functional>
#include <memory>

using bordereau::EditDialog;
using bordereau::JsonArray;
using bordereau::JsonValue;
using bordereau::MainWindow;
using bordereau::make_row;
using bordereau::parse_json;
using bordereau::RowList;
using bordereau::TextEntry;
using bordereau::to_json;
using bordereau::test::add_row;
using bordereau::test::designations;
using bordereau::test::FakeDialogs;
using bordereau::test::flush_deletions;
using bordereau::test::header_field;
using bordereau::test::price_table;
using bordereau::test::start_with_rows;
using bordereau::test::table_rows;
using bordereau::test::total_texts;

namespace {

QStringList row_cells(const MainWindow& app, int row) {
    const QAbstractItemModel* model = price_table(app)->model();
    QStringList cells;
    for (int column = 0; column < model->columnCount(); ++column) {
        cells << model->index(row, column).data().toString();
    }
    return cells;
}

void select_rows(MainWindow& app, const QList<int>& rows) {
    // An added row comes selected; only the rows given here are.
    QTableView* tree = price_table(app);
    tree->clearSelection();
    for (int row : rows) {
        tree->selectionModel()->select(tree->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

const QStringList kInitialLabels{"Total HT :  0.00", "TVA       :  0.00", "Total TTC :  0.00"};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startup_state();
    void every_action_is_in_a_menu_with_its_keys();
    void window_icon_data();
    void window_icon();
    void minimum_size_fits_the_screen_data();
    void minimum_size_fits_the_screen();
    void add_on_an_empty_project();
    void add_gives_each_row_its_own_record();
    void delete_with_nothing_selected();
    void delete_rows_one_and_three_of_five();
    void edit_dialog_initial_texts_data();
    void edit_dialog_initial_texts();
    void edit_confirm_data();
    void edit_confirm();
    void edit_keeps_the_members_it_does_not_change();
    void closing_the_dialog_discards_the_typing();
    void double_click_opens_the_row_under_the_pointer();
    void labels_after_redraw_data();
    void labels_after_redraw();
    void header_changes_show_at_once();

private:
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<MainWindow> app_;
};

// Every action is found from the menu bar, its keys shown beside it there and in the table's
// menu; undo and redo are the history's own.
void MainWindowTest::every_action_is_in_a_menu_with_its_keys() {
    MainWindow& app = *app_;
    QStringList titles;
    QList<QAction*> in_menus;
    const std::function<void(const QMenu&)> gather = [&](const QMenu& menu) {
        for (QAction* action : menu.actions()) {
            if (action->menu() != nullptr) {
                gather(*action->menu());
            } else if (!action->isSeparator()) {
                in_menus << action;
            }
        }
    };
    for (QAction* top : app.menuBar()->actions()) {
        titles << top->text();
        gather(*top->menu());
    }
    QCOMPARE(titles,
             (QStringList{"&Fichier", "&Édition", "&Lignes", "&Offre", "&Bibliothèque", "&Aide"}));
    const auto& a = app.actions;
    const QList<QAction*> all{a.edit,
                              a.insert,
                              a.insert_section,
                              a.add,
                              a.duplicate,
                              a.move_up,
                              a.move_down,
                              a.remove,
                              a.raise_section,
                              a.lower_section,
                              a.select_block,
                              a.to_section,
                              a.to_price_row,
                              a.unlock,
                              a.undo,
                              a.redo,
                              a.copy,
                              a.paste,
                              a.open,
                              a.save,
                              a.save_as,
                              a.import_sheet,
                              a.export_excel,
                              a.export_pdf,
                              a.open_document,
                              a.fill_buyer_file,
                              a.check,
                              a.french_figures,
                              a.library_dock,
                              a.propose_prices,
                              a.learn_prices,
                              a.learn_on_save,
                              a.choose_library,
                              a.shared_library,
                              a.library_file,
                              a.kind_bpde,
                              a.kind_bpu,
                              a.kind_dqe,
                              a.kind_sous_detail,
                              a.kind_attachement,
                              a.kind_decompte,
                              a.quit,
                              a.about};
    for (QAction* action : all) {
        QVERIFY2(in_menus.contains(action), qPrintable(action->objectName()));
        QVERIFY2(action->isShortcutVisibleInContextMenu(), qPrintable(action->objectName()));
    }
    QCOMPARE(a.undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    add_row(app, make_row("Mur", "m²", 1, 2));
    QVERIFY(a.undo->isEnabled());
    QCOMPARE(a.undo->text(), QStringLiteral("Annuler Ajouter une ligne"));
    a.undo->trigger();
    QCOMPARE(app.document().undo_stack().index(), 0);
    // The row actions stay in the table's own menu.
    for (QAction* action : {a.edit, a.insert, a.remove, a.copy, a.paste, a.import_sheet,
                            a.fill_buyer_file, a.propose_prices}) {
        QVERIFY2(price_table(app)->actions().contains(action), qPrintable(action->objectName()));
    }
}

void MainWindowTest::init() {
    dialogs_ = std::make_unique<FakeDialogs>();
    app_ = std::make_unique<MainWindow>(*dialogs_);
}

void MainWindowTest::cleanup() {
    app_.reset();
    flush_deletions();
    dialogs_.reset();
}

void MainWindowTest::startup_state() {
    MainWindow& app = *app_;
    QCOMPARE(app.windowTitle(), QStringLiteral("Bordereau des Prix"));
    QCOMPARE(header_field(app, "project_name")->text(), QStringLiteral("Mon Projet"));
    QCOMPARE(header_field(app, "client_name")->text(), QStringLiteral("Client"));
    QCOMPARE(header_field(app, "date_var")->text(), QStringLiteral("01/05/2026"));
    QCOMPARE(header_field(app, "currency_var")->text(), QStringLiteral("MAD"));
    QCOMPARE(header_field(app, "tva_var")->text(), QStringLiteral("20"));
    QVERIFY(table_rows(app).empty());
    QCOMPARE(price_table(app)->model()->rowCount(), 0);
    QCOMPARE(total_texts(app), kInitialLabels);
    QVERIFY(dialogs_->messages.isEmpty());
    // A project begun in the window counts to the centime, and that is no change to save.
    QVERIFY(app.document().project().options.arrondi_centime);
    QVERIFY(!app.document().project().options.arrete_en_lettres);
    QVERIFY(bordereau::test::window_part<QCheckBox>(app, "rounding_box")->isChecked());
    QVERIFY(!app.document().is_modified());
}

void MainWindowTest::window_icon_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("shown");
    QTest::newRow("the project's icon") << QStringLiteral(BORDEREAU_SOURCE_DIR "/icon.ico") << true;
    // Without a usable icon.ico the built-in copy of the same icon stands in.
    QTest::newRow("missing") << QString() << true;
    QTest::newRow("not an icon") << QStringLiteral(BORDEREAU_SOURCE_DIR "/CMakeLists.txt") << true;
}

void MainWindowTest::window_icon() {
    QFETCH(QString, source);
    QFETCH(bool, shown);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (!source.isEmpty()) {
        QVERIFY(QFile::copy(source, folder.filePath(QStringLiteral("icon.ico"))));
    }
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    const MainWindow app(*dialogs_);
    QVERIFY(QDir::setCurrent(before));

    QCOMPARE(!app.windowIcon().availableSizes().isEmpty(), shown);
    if (shown) {
        QVERIFY(app.windowIcon().availableSizes().contains(QSize(32, 32)));
    }
}

void MainWindowTest::minimum_size_fits_the_screen_data() {
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("minimum");
    QTest::newRow("large screen") << QSize(1920, 1040) << QSize(900, 900);
    QTest::newRow("unknown screen") << QSize() << QSize(900, 900);
    QTest::newRow("laptop") << QSize(1366, 728) << QSize(900, 728);
    QTest::newRow("small") << QSize(800, 560) << QSize(800, 560);
    QTest::newRow("tall and narrow") << QSize(768, 1300) << QSize(768, 900);
}

void MainWindowTest::minimum_size_fits_the_screen() {
    QFETCH(QSize, available);
    QFETCH(QSize, minimum);
    QCOMPARE(MainWindow::minimum_size_within(available), minimum);

    const QSize screen = app_->screen()->availableGeometry().size();
    QCOMPARE(app_->minimumSize(), MainWindow::minimum_size_within(screen));
    QVERIFY(app_->width() <= screen.width() && app_->height() <= screen.height());
}

void MainWindowTest::add_on_an_empty_project() {
    MainWindow& app = *app_;
    app.findChild<QPushButton*>(QStringLiteral("add_button"))->click();

    QCOMPARE(table_rows(app).size(), std::size_t{1});
    QCOMPARE(table_rows(app)[0], bordereau::new_row());
    QCOMPARE(price_table(app)->model()->rowCount(), 1);
    QCOMPARE(row_cells(app, 0),
             (QStringList{"1", "Nouvelle désignation", "U", "1.00", "0.00", "0.00"}));
    QCOMPARE(total_texts(app), (QStringList{"Total HT :  0.00 MAD", "TVA       :  0.00 MAD",
                                            "Total TTC :  0.00 MAD"}));
}

void MainWindowTest::add_gives_each_row_its_own_record() {
    MainWindow& app = *app_;
    app.actions.add->trigger();
    app.actions.add->trigger();
    EditDialog* dialog = app.row_editing().open_editor(0);
    dialog->field(bordereau::kDesignation)->setText(QStringLiteral("Changée"));
    dialog->save_button()->click();
    QCOMPARE(designations(app), (QStringList{"Changée", "Nouvelle désignation"}));
}

void MainWindowTest::delete_with_nothing_selected() {
    MainWindow& app = *app_;
    app.actions.add->trigger();
    app.actions.add->trigger();
    // An added row comes selected.
    price_table(app)->clearSelection();
    const RowList before = table_rows(app);
    app.findChild<QPushButton*>(QStringLiteral("delete_button"))->click();

    QCOMPARE(dialogs_->messages.size(), 1);
    const FakeDialogs::Message& message = dialogs_->messages.constFirst();
    QCOMPARE(message.kind, FakeDialogs::Kind::Info);
    QCOMPARE(message.title, QStringLiteral("Info"));
    QCOMPARE(message.text, QStringLiteral("Sélectionnez au moins une ligne."));
    QVERIFY(table_rows(app) == before);
    QCOMPARE(price_table(app)->model()->rowCount(), 2);
}

void MainWindowTest::delete_rows_one_and_three_of_five() {
    MainWindow& app = *app_;
    for (int i = 1; i <= 5; ++i) {
        bordereau::test::add_row(
            app, make_row(QStringLiteral("L%1").arg(i).toStdString(), "U", i, 10.0));
    }
    select_rows(app, {2, 0});
    app.findChild<QPushButton*>(QStringLiteral("delete_button"))->click();

    QVERIFY(dialogs_->messages.isEmpty());
    QCOMPARE(designations(app), (QStringList{"L2", "L4", "L5"}));
    QCOMPARE(table_rows(app).size(), std::size_t{3});
    QCOMPARE(table_rows(app)[1], make_row("L4", "U", 4, 10.0));
    QCOMPARE(row_cells(app, 2).constFirst(), QStringLiteral("3"));
    QVERIFY(!price_table(app)->selectionModel()->hasSelection());
    // (2 + 4 + 5) × 10 = 110, and 20 % of it.
    QCOMPARE(total_texts(app), (QStringList{"Total HT :  110.00 MAD", "TVA       :  22.00 MAD",
                                            "Total TTC :  132.00 MAD"}));
}

void MainWindowTest::edit_dialog_initial_texts_data() {
    QTest::addColumn<QString>("row_json");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("doubles") << R"({"designation": "Dalle", "unite": "m²", "quantite": 2.5,
                                   "prix_unit": 1234.0})"
                             << QStringList{"Dalle", "m²", "2.5", "1234.0"};
    QTest::newRow("absent members") << "{}" << QStringList{"", "U", "1.0", "0.0"};
    QTest::newRow("whole number and text")
        << R"({"designation": "x", "unite": "", "quantite": 5, "prix_unit": " 7.50 "})"
        << QStringList{"x", "", "5", " 7.50 "};
    QTest::newRow("tiny and huge")
        << R"({"quantite": 0.00001, "prix_unit": 1e16})" << QStringList{"", "U", "1e-05", "1e+16"};
}

void MainWindowTest::edit_dialog_initial_texts() {
    QFETCH(QString, row_json);
    QFETCH(QStringList, texts);

    MainWindow& app = *app_;
    bordereau::test::add_row(app, parse_json(row_json.toStdString()));
    EditDialog* dialog = app.row_editing().open_editor(0);

    QCOMPARE(dialog->windowTitle(), QStringLiteral("Modifier la ligne"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QCOMPARE(dialog->save_button()->text(), QStringLiteral("✔  Enregistrer"));
    const QStringList shown{
        dialog->field(bordereau::kDesignation)->text(), dialog->field(bordereau::kUnite)->text(),
        dialog->field(bordereau::kQuantite)->text(), dialog->field(bordereau::kPrixUnit)->text()};
    QCOMPARE(shown, texts);
    dialog->close();
}

void MainWindowTest::edit_confirm_data() {
    QTest::addColumn<QString>("quantite");
    QTest::addColumn<QString>("prix_unit");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("refused");

    QTest::newRow("point") << "2.5"
                           << "100" << true << 2.5 << 100.0 << QString();
    QTest::newRow("blanks around") << " 2.5 "
                                   << "\t100\u00a0" << true << 2.5 << 100.0 << QString();
    // The dialog reads numbers as a paste does, in French or English form.
    QTest::newRow("comma") << "2,5"
                           << "100" << true << 2.5 << 100.0 << QString();
    QTest::newRow("grouped thousands") << "25 000"
                                       << "1 234,5" << true << 25000.0 << 1234.5 << QString();
    QTest::newRow("currency after the price") << "2"
                                              << "12 €" << true << 2.0 << 12.0 << QString();
    QTest::newRow("exponent refused") << "1e3"
                                      << "0.5" << false << 0.0 << 0.0 << QStringLiteral("1e3");
    QTest::newRow("two commas refused")
        << "2"
        << "12,5,0" << false << 0.0 << 0.0 << QStringLiteral("12,5,0");
    QTest::newRow("empty refused") << ""
                                   << "1" << false << 0.0 << 0.0 << QString();
}

void MainWindowTest::edit_confirm() {
    QFETCH(QString, quantite);
    QFETCH(QString, prix_unit);
    QFETCH(bool, accepted);
    QFETCH(double, quantity);
    QFETCH(double, price);
    QFETCH(QString, refused);

    MainWindow& app = *app_;
    app.actions.add->trigger();
    bordereau::test::add_row(app, make_row("Autre", "m", 1.0, 1.0));
    const RowList before = table_rows(app);
    EditDialog* dialog = app.row_editing().open_editor(0);
    QPointer<EditDialog> watch(dialog);
    dialog->field(bordereau::kDesignation)->setText(QStringLiteral(" Mur en agglos "));
    dialog->field(bordereau::kUnite)->setText(QString());
    dialog->field(bordereau::kQuantite)->setText(quantite);
    dialog->field(bordereau::kPrixUnit)->setText(prix_unit);
    dialog->save_button()->click();
    flush_deletions();

    if (accepted) {
        QVERIFY(dialogs_->messages.isEmpty());
        QVERIFY(watch.isNull());
        QCOMPARE(table_rows(app)[0], make_row(" Mur en agglos ", "", quantity, price));
        QCOMPARE(table_rows(app)[1], before[1]);
        QCOMPARE(row_cells(app, 0).at(1), QStringLiteral(" Mur en agglos "));
    } else {
        QCOMPARE(dialogs_->messages.size(), 1);
        const FakeDialogs::Message& message = dialogs_->messages.constFirst();
        QCOMPARE(message.kind, FakeDialogs::Kind::Error);
        QCOMPARE(message.title, QStringLiteral("Erreur"));
        QCOMPARE(message.text, QStringLiteral("Quantité et Prix doivent être des nombres. « %1 » "
                                              "n'est pas un nombre : écrivez par exemple 12,50 "
                                              "ou 12.50.")
                                   .arg(refused));
        QCOMPARE(message.parent.data(), static_cast<QWidget*>(dialog));
        QVERIFY(!watch.isNull() && dialog->isVisible());
        QCOMPARE(dialog->field(bordereau::kQuantite)->text(), quantite);
        QVERIFY(table_rows(app) == before);
        QCOMPARE(total_texts(app).constFirst(), QStringLiteral("Total HT :  1.00 MAD"));
        dialog->close();
    }
}

void MainWindowTest::edit_keeps_the_members_it_does_not_change() {
    MainWindow& app = *app_;
    const char* const held = R"({"ref": "A-12", "designation": "Enduit", "quantite": "5", )"
                             R"("prix_unit": 3, "note": [1]})";
    RowList rows;
    rows.push_back(parse_json(held));
    start_with_rows(app, std::move(rows));
    const std::string before(table_rows(app).text(0));

    // Confirmed as it opened: no change at all, not even the quantity's spelling.
    EditDialog* dialog = app.row_editing().open_editor(0);
    QCOMPARE(dialog->field(bordereau::kUnite)->text(), QStringLiteral("U"));
    dialog->save_button()->click();
    QVERIFY(dialogs_->messages.isEmpty());
    QCOMPARE(std::string(table_rows(app).text(0)), before);
    QVERIFY(!app.document().undo_stack().canUndo());
    QVERIFY(!app.document().is_modified());

    // A changed price and designation take their own places; the rest stays as it was.
    dialog = app.row_editing().open_editor(0);
    dialog->field(bordereau::kPrixUnit)->setText(QStringLiteral("7.5"));
    dialog->field(bordereau::kDesignation)->setText(QStringLiteral("Enduit gratté"));
    dialog->save_button()->click();
    QCOMPARE(std::string(table_rows(app).text(0)),
             std::string(R"({"ref": "A-12", "designation": "Enduit gratté", "quantite": "5", )"
                         R"("prix_unit": 7.5, "note": [1]})"));
    QCOMPARE(total_texts(app).constFirst(), QStringLiteral("Total HT :  37.50 MAD"));
    app.actions.undo->trigger();
    QCOMPARE(std::string(table_rows(app).text(0)), before);
}

void MainWindowTest::closing_the_dialog_discards_the_typing() {
    MainWindow& app = *app_;
    app.actions.add->trigger();
    EditDialog* dialog = app.row_editing().open_editor(0);
    dialog->field(bordereau::kQuantite)->setText(QStringLiteral("42"));
    dialog->close();
    flush_deletions();

    QVERIFY(app.findChildren<EditDialog*>().isEmpty());
    QCOMPARE(table_rows(app)[0], bordereau::new_row());
    QVERIFY(dialogs_->messages.isEmpty());
}

void MainWindowTest::double_click_opens_the_row_under_the_pointer() {
    MainWindow& app = *app_;
    for (int i = 1; i <= 3; ++i) {
        bordereau::test::add_row(
            app, make_row(QStringLiteral("L%1").arg(i).toStdString(), "U", 1.0, 1.0));
    }
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));

    QTableView* tree = price_table(app);
    const QRect second = tree->visualRect(tree->model()->index(1, 4));
    // A double-click begins with a click, as it does from a real mouse.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, second.center());
    QList<EditDialog*> open = app.findChildren<EditDialog*>();
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.constFirst()->idx(), std::size_t{1});
    QCOMPARE(open.constFirst()->field(bordereau::kDesignation)->text(), QStringLiteral("L2"));
    open.constFirst()->close();
    flush_deletions();

    const QRect last = tree->visualRect(tree->model()->index(2, 1));
    const QPoint below(last.center().x(), last.bottom() + 20);
    QVERIFY(below.y() < tree->viewport()->height());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, below);
    QVERIFY(app.findChildren<EditDialog*>().isEmpty());
    QVERIFY(dialogs_->messages.isEmpty());
}

void MainWindowTest::labels_after_redraw_data() {
    QTest::addColumn<QString>("rows_json");
    QTest::addColumn<QString>("tva");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("no rows") << "[]"
                             << "20"
                             << "MAD"
                             << QStringList{"Total HT :  0.00 MAD", "TVA       :  0.00 MAD",
                                            "Total TTC :  0.00 MAD"};
    QTest::newRow("one row, other currency")
        << R"([{"quantite": 2, "prix_unit": 1234.5}])"
        << "20"
        << "€"
        << QStringList{"Total HT :  2,469.00 €", "TVA       :  493.80 €",
                       "Total TTC :  2,962.80 €"};
    QTest::newRow("rate 5.5") << R"([{"quantite": 1, "prix_unit": 1000}])"
                              << " 5.5 "
                              << "DH"
                              << QStringList{"Total HT :  1,000.00 DH", "TVA       :  55.00 DH",
                                             "Total TTC :  1,055.00 DH"};
    QTest::newRow("tva that fails to read")
        << R"([{"quantite": 3, "prix_unit": 10}])"
        << "20%"
        << "MAD"
        << QStringList{"Total HT :  30.00 MAD", "TVA       :  0.00 MAD", "Total TTC :  30.00 MAD"};
    QTest::newRow("tva with comma, negative total")
        << R"([{"quantite": 1, "prix_unit": -50}])"
        << "20,5"
        << "MAD"
        << QStringList{"Total HT :  -50.00 MAD", "TVA       :  -0.00 MAD",
                       "Total TTC :  -50.00 MAD"};
    QTest::newRow("tiny negative total")
        << R"([{"quantite": 1, "prix_unit": -0.001}])"
        << "20"
        << "MAD"
        << QStringList{"Total HT :  -0.00 MAD", "TVA       :  -0.00 MAD", "Total TTC :  -0.00 MAD"};
    QTest::newRow("negative rate, no rows")
        << "[]"
        << "-5"
        << "MAD"
        << QStringList{"Total HT :  0.00 MAD", "TVA       :  -0.00 MAD", "Total TTC :  0.00 MAD"};
    QTest::newRow("infinite quantity")
        << R"([{"quantite": "inf", "prix_unit": 0}])"
        << "20"
        << "MAD"
        << QStringList{"Total HT :  nan MAD", "TVA       :  nan MAD", "Total TTC :  nan MAD"};
    QTest::newRow("infinite rate")
        << R"([{"quantite": 1, "prix_unit": 1}])"
        << "inf"
        << "MAD"
        << QStringList{"Total HT :  1.00 MAD", "TVA       :  inf MAD", "Total TTC :  inf MAD"};
    QTest::newRow("empty currency")
        << R"([{"quantite": 1, "prix_unit": 1234567.891}])"
        << "0"
        << ""
        << QStringList{"Total HT :  1,234,567.89 ", "TVA       :  0.00 ",
                       "Total TTC :  1,234,567.89 "};
}

void MainWindowTest::labels_after_redraw() {
    QFETCH(QString, rows_json);
    QFETCH(QString, tva);
    QFETCH(QString, currency);
    QFETCH(QStringList, expected);

    MainWindow& app = *app_;
    // The arithmetic as a file without the rounding option asks for it; a project begun in the
    // window rounds to the centime.
    bordereau::Project project = app.document().project();
    project.options.arrondi_centime = false;
    project.rows = RowList(parse_json(rows_json.toStdString()).as_array());
    bordereau::test::show_project(app, std::move(project));
    header_field(app, "tva_var")->setText(tva);
    header_field(app, "currency_var")->setText(currency);
    QCOMPARE(total_texts(app), expected);
}

void MainWindowTest::header_changes_show_at_once() {
    MainWindow& app = *app_;
    bordereau::test::add_row(app, make_row("Carrelage", "m²", 1.0, 100.0));
    TextEntry* tva = header_field(app, "tva_var");
    TextEntry* currency = header_field(app, "currency_var");
    QCOMPARE(total_texts(app), (QStringList{"Total HT :  100.00 MAD", "TVA       :  20.00 MAD",
                                            "Total TTC :  120.00 MAD"}));
    QVERIFY(tva->toolTip().isEmpty());
    const QString readable_style = tva->styleSheet();

    tva->selectAll();
    QTest::keyClicks(tva, QStringLiteral("10"));
    currency->selectAll();
    QTest::keyClicks(currency, QStringLiteral("EUR"));
    QCOMPARE(total_texts(app), (QStringList{"Total HT :  100.00 EUR", "TVA       :  10.00 EUR",
                                            "Total TTC :  110.00 EUR"}));

    // A rate that does not read counts as 0, and the field says so until it reads again.
    QTest::keyClicks(tva, QStringLiteral(",5"));
    QCOMPARE(total_texts(app), (QStringList{"Total HT :  100.00 EUR", "TVA       :  0.00 EUR",
                                            "Total TTC :  100.00 EUR"}));
    QCOMPARE(tva->toolTip(), QStringLiteral("Taux illisible : la TVA compte pour 0 %"));
    QVERIFY(tva->styleSheet().contains(QStringLiteral("#e05c5c")));
    QTest::keyClick(tva, Qt::Key_Backspace);
    QTest::keyClick(tva, Qt::Key_Backspace);
    QVERIFY(tva->toolTip().isEmpty());
    QCOMPARE(tva->styleSheet(), readable_style);
    QCOMPARE(total_texts(app).at(1), QStringLiteral("TVA       :  10.00 EUR"));
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
