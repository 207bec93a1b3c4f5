/*
 * Builds the main window around one ProjectDocument and turns its actions into calls on the
 * controllers that work on that document. The constructor's order matters: the actions come first,
 * then the body with the table, the controllers that take the table, the docks, the menus that
 * list the docks' own actions, and last the connections. From then on a command goes from an
 * action to a controller to the document, whose signals come back to refresh the title, the lock
 * and the enabled actions. The choice of figures is kept in figures_ and handed on from one place,
 * show_figures().
 */
#include "ui/main_window.h"
#include "ui/offer_controller.h"

#include "buildup/project_build_ups.h"
#include "export/document_format.h"
#include "export/statement_sheet.h"
#include "ui/adjustments_dialog.h"
#include "ui/build_up_dock.h"
#include "ui/dialogs.h"
#include "ui/library_controller.h"
#include "ui/library_dock.h"
#include "ui/library_settings.h"
#include "ui/price_table_model.h"
#include "ui/price_table_view.h"
#include "ui/project_document.h"
#include "ui/project_files.h"
#include "ui/project_panel.h"
#include "ui/resource_search.h"
#include "ui/row_editing.h"
#include "ui/selling_coefficient_dialog.h"
#include "ui/situations_model.h"
#include "ui/situations_view.h"
#include "ui/theme.h"
#include "ui/theme_widgets.h"
#include "ui/title_band.h"
#include "ui/window_figures.h"
#include "ui/window_memory.h"

#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QUndoStack>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace bordereau {

namespace {

constexpr QSize kRequestedSize{1100, 720};

constexpr QSize kMinimumSize{900, 900};
// Long enough to read the sentence, short enough not to stay after the next action.
constexpr int kStatusMs = 10000;
const QString kTitle = QStringLiteral("Bordereau des Prix");

// The one list behind both the title band and the "Type de document" menu, so that the two offer
// the same kinds in the same order.
QList<QAction*> document_kinds(const WindowActions& actions) {
    return {actions.kind_bpde,        actions.kind_bpu,         actions.kind_dqe,
            actions.kind_sous_detail, actions.kind_attachement, actions.kind_decompte};
}

// A button in `bar` for `action`, shown while the action is enabled.
void add_status_button(QStatusBar& bar, QAction& action, const char* name) {
    auto* button = new QToolButton(&bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setDefaultAction(&action);
    // enabledChanged tells of changes only, so the state at the start has to be read here; without
    // it the button would show for an action that is still disabled.
    button->setVisible(action.isEnabled());
    QObject::connect(&action, &QAction::enabledChanged, button, &QWidget::setVisible);
    bar.addPermanentWidget(button);
}

// A widget's list of actions has no addSeparator() of its own, unlike a menu, so the context menu
// needs an action that draws the line. Each call makes a new one, which `owner` deletes.
QAction* separator(QObject* owner) {
    auto* line = new QAction(owner);
    line->setSeparator(true);
    return line;
}

} // namespace

MainWindow::MainWindow(Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), document_(new ProjectDocument(this)) {
    // Made before the body, because the title band, the side panel and the status bar buttons
    // built there take these actions.
    actions = make_window_actions(this, document_->undo_stack());
    setWindowTitle(kTitle);
    // Without a screen `available` stays empty: minimum_size_within() then answers the full
    // minimum, and a first start is only sized at the end of this constructor, not placed.
    const QScreen* desktop = screen();
    const QRect available = desktop != nullptr ? desktop->availableGeometry() : QRect();
    // The minimum leaves room for the frame, so that no part of the window starts off-screen.
    const QSize minimum = minimum_size_within(
        available.isEmpty() ? QSize() : available.marginsRemoved(kFrameAllowance).size());
    setMinimumSize(minimum);
    // expandedTo() keeps the larger of each side, so the window is never asked to start smaller
    // than the minimum just set.
    const QSize start_size = kRequestedSize.expandedTo(minimum);

    apply_palette(*this, Surface::Window);
    // A missing or unreadable file gives an icon without images; the same icon, built in,
    // stands in then.
    const QIcon icon(QStringLiteral("icon.ico"));
    setWindowIcon(icon.availableSizes().isEmpty() ? QIcon(QStringLiteral(":/bordereau/icon.ico"))
                                                  : icon);

    // build_body() also sets table_, panel_, status_bar_ and lock_label_. The controllers created
    // next are given *table_, so they cannot be made any earlier.
    setCentralWidget(build_body());
    rows_ = new RowEditing(*document_, *table_, dialogs_, this);
    files_ = new ProjectFiles(*document_, *table_, dialogs_, this);
    library_ = new LibraryController(*document_, *table_, dialogs_, this);
    offer_ = new OfferController(*document_, dialogs_, *this, this);

    auto* check_dock = new QDockWidget(QStringLiteral("Contrôle avant remise"), this);
    check_dock->setObjectName(QStringLiteral("check_dock"));
    check_dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    addDockWidget(Qt::BottomDockWidgetArea, check_dock);
    check_dock->hide();
    files_->set_check_dock(check_dock);

    build_up_panel_ = new BuildUpDock(*document_, this);
    // This dock and the one for the situations must exist before build_menus(), which puts their
    // toggle actions in the "Offre" menu.
    build_up_dock_ = new QDockWidget(QStringLiteral("Sous-détail"), this);
    build_up_dock_->setObjectName(QStringLiteral("build_up_dock_host"));
    build_up_dock_->setWidget(build_up_panel_);
    addDockWidget(Qt::RightDockWidgetArea, build_up_dock_);
    build_up_dock_->hide();
    // After the award: the progress statements, a mode of their own beside the bordereau.
    auto* situations_dock = new QDockWidget(QStringLiteral("Situations"), this);
    situations_dock->setObjectName(QStringLiteral("situations_dock"));
    situations_ = new SituationsView(*document_, dialogs_, situations_dock);
    situations_dock->setWidget(situations_);
    addDockWidget(Qt::RightDockWidgetArea, situations_dock);
    situations_dock->hide();
    // Qt's own action for the dock: it is ticked while the dock is shown and shows or hides it
    // when triggered, so no slot is written for it. It is kept in a member because the dock itself
    // is a local variable that build_menus() cannot reach.
    situations_action_ = situations_dock->toggleViewAction();
    situations_action_->setShortcut(Qt::Key_F7);

    // The order counts: build_context_menu() reuses the library_menu_ that build_menus() creates.
    build_menus();
    build_context_menu();
    connect_actions();
    connect_library();
    // The signals connected above report changes only, so the figures, the title, the enabled
    // actions and the lock are each set once by hand for the document as it starts.
    show_figures(saved_window_figures());
    update_title();
    update_action_states();
    show_lock(document_->rows_locked());
    // A remembered geometry wins over everything computed here; the code below is for a window
    // that has none to restore.
    if (!restore_window_geometry(*this)) {
        if (available.isEmpty()) {
            resize(start_size);
        } else {
            const QRect place = first_start_geometry(start_size, available, kFrameAllowance);
            resize(place.size());
            // move() places the outer frame while resize() sizes the inside, so the frame's share
            // is taken off the position. Were the allowance 8 on the left and 31 at the top, an
            // inside at (108, 81) would mean moving the window to (100, 50).
            move(place.topLeft() - QPoint(kFrameAllowance.left(), kFrameAllowance.top()));
        }
    }
}

MainWindow::~MainWindow() {
    // The document goes with the window's children, after the members its signals reach.
    document_->disconnect(this);
    // The undo stack is a sender of its own: disconnecting the document does not cover the signals
    // the stack sends to this window.
    document_->undo_stack().disconnect(this);
}

// Each side is bounded on its own: with 1280 x 700 available, a minimum of 900 x 900 becomes 900 x
// 700. An empty size means that the room is unknown, and is tested first because bounding by it
// would leave no usable minimum.
QSize MainWindow::minimum_size_within(const QSize& available) {
    if (available.isEmpty()) {
        return kMinimumSize;
    }
    return kMinimumSize.boundedTo(available);
}

// Stacks the title band over a body that holds the side panel on the left and, on the right, the
// column of heading, table and status bar. The stretch factors of 1 give spare room to the body
// and to the table. Parents own their widgets, so the member pointers set here are not deleted by
// hand. It reads `actions` and document_, which must both be ready.
QWidget* MainWindow::build_body() {
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(
        new TitleBand(*document_, *actions.export_pdf, document_kinds(actions), central));

    auto* body = new QFrame(central);
    body->setObjectName(QStringLiteral("body"));
    // The rule names the object because a bare style sheet would also apply to the widgets inside
    // it. The same goes for the table area below.
    body->setStyleSheet(QStringLiteral("#body { background: %1; }").arg(css(BG)));
    auto* body_layout = new QHBoxLayout(body);
    body_layout->setContentsMargins(16, 12, 16, 12);
    body_layout->setSpacing(0);
    outer->addWidget(body, 1);

    panel_ = new ProjectPanel(*document_, actions, body);
    connect(panel_, &ProjectPanel::header_edited, document_, &ProjectDocument::set_header);
    body_layout->addWidget(panel_);
    body_layout->addSpacing(12);

    auto* area = new QFrame(body);
    area->setObjectName(QStringLiteral("table_area"));
    area->setStyleSheet(QStringLiteral("#table_area { background: %1; }").arg(css(BG)));
    body_layout->addWidget(area, 1);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(0, 0, 0, 6);
    heading->addWidget(make_label(QStringLiteral("Détail des Prix"), FONT_HEADER, TEXT, area));
    heading->addStretch(1);
    QPushButton* check = make_button(QStringLiteral("✔  Contrôler"), QStringLiteral("check_button"),
                                     {SURFACE, TEXT, ENTRY_BG, FONT_BODY, 4}, area);
    check->setToolTip(QStringLiteral("Ce qui manque ou ne concorde pas avant de remettre l'offre "
                                     "(F9)"));
    // The button triggers the action instead of calling the controller, so that it takes the same
    // guarded path as the menu entry.
    connect(check, &QPushButton::clicked, actions.check, &QAction::trigger);
    heading->addWidget(check);
    layout->addLayout(heading);
    table_ = new PriceTableView(*document_, dialogs_, area);
    layout->addWidget(table_, 1);

    // Under the table it speaks of, so that the side panel keeps its whole height.
    status_bar_ = new QStatusBar(area);
    status_bar_->setObjectName(QStringLiteral("status_bar"));
    status_bar_->setSizeGripEnabled(false);
    status_bar_->setStyleSheet(
        QStringLiteral("QStatusBar { background: %1; color: %2; }").arg(css(BG), css(TEXT)));
    lock_label_ =
        make_label(QStringLiteral("🔒 Bordereau imposé"), FONT_SMALL, TEXT_DIM, status_bar_);
    lock_label_->setObjectName(QStringLiteral("lock_label"));
    // A permanent widget stays visible beside the messages of show_status(); one added with
    // addWidget() would be hidden while a message shows.
    status_bar_->addPermanentWidget(lock_label_);
    // Shown once a document is generated or an offer prepared: it is one click away, without a
    // box to close.
    add_status_button(*status_bar_, *actions.open_document, "open_document_button");
    add_status_button(*status_bar_, *actions.open_offer_folder, "open_offer_folder_button");
    layout->addWidget(status_bar_);
    return central;
}

// An action may sit in several menus and keeps one state for all of them: fill_buyer_file, listed
// under both "Fichier" and "Offre", is enabled or disabled in both at once.
void MainWindow::build_menus() {
    QMenuBar* bar = menuBar();
    bar->setStyleSheet(QStringLiteral("QMenuBar { background: %1; color: %2; }"
                                      "QMenuBar::item:selected { background: %3; }")
                           .arg(css(SURFACE), css(TEXT), css(ACCENT)));
    QMenu* file = bar->addMenu(QStringLiteral("&Fichier"));
    file->addActions({actions.open, actions.save, actions.save_as});
    file->addSeparator();
    file->addActions({actions.import_sheet, actions.fill_buyer_file});
    file->addSeparator();
    file->addAction(actions.quit);

    QMenu* edit = bar->addMenu(QStringLiteral("&Édition"));
    edit->addActions({actions.undo, actions.redo});
    edit->addSeparator();
    edit->addActions({actions.copy, actions.paste});
    edit->addSeparator();
    edit->addAction(actions.french_figures);
    edit->addSeparator();
    edit->addActions({actions.next_unpriced, actions.return_to_unpriced});

    QMenu* rows = bar->addMenu(QStringLiteral("&Lignes"));
    rows->addActions({actions.edit, actions.add, actions.insert, actions.insert_section,
                      actions.duplicate, actions.move_up, actions.move_down, actions.remove});
    rows->addSeparator();
    rows->addActions({actions.raise_section, actions.lower_section, actions.to_section,
                      actions.to_price_row, actions.select_block});

    QMenu* offer = bar->addMenu(QStringLiteral("&Offre"));
    offer->addActions({actions.prepare_offer, actions.open_offer_folder, actions.check});
    offer->addSeparator();
    offer->addActions({actions.export_excel, actions.export_pdf, actions.open_document});
    QMenu* kinds = offer->addMenu(QStringLiteral("Type de document"));
    kinds->addActions(document_kinds(actions));
    offer->addAction(actions.adjustments);
    offer->addActions({actions.selling_coefficient, build_up_dock_->toggleViewAction()});
    offer->addAction(situations_action_);
    offer->addSeparator();
    offer->addActions({actions.fill_buyer_file, actions.unlock});

    // Kept in a member because this same menu is used again, as a submenu of the table's context
    // menu and by the library panel.
    library_menu_ = bar->addMenu(QStringLiteral("&Bibliothèque"));
    library_menu_->setObjectName(QStringLiteral("library_menu"));
    library_menu_->addActions({actions.library_dock, actions.propose_prices, actions.learn_prices});
    library_menu_->addSeparator();
    library_menu_->addActions({actions.learn_on_save, actions.choose_library,
                               actions.shared_library, actions.library_file});

    QMenu* help = bar->addMenu(QStringLiteral("&Aide"));
    help->addAction(actions.about);
}

void MainWindow::build_context_menu() {
    // With this policy Qt builds the context menu from the table's own actions, in the order they
    // are added below; no menu is created or shown by hand.
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* library = new QAction(QStringLiteral("Bibliothèque de prix"), table_);
    // addActions() takes actions, not menus, so the submenu is carried by an action. setMenu()
    // does not take the menu over: it still belongs to the menu bar.
    library->setMenu(library_menu_);
    table_->addActions({actions.edit,
                        actions.insert,
                        actions.insert_section,
                        actions.duplicate,
                        actions.move_up,
                        actions.move_down,
                        actions.remove,
                        separator(table_),
                        actions.raise_section,
                        actions.lower_section,
                        actions.to_section,
                        actions.to_price_row,
                        actions.select_block,
                        separator(table_),
                        actions.copy,
                        actions.paste,
                        separator(table_),
                        actions.undo,
                        actions.redo,
                        separator(table_),
                        actions.unlock,
                        actions.french_figures,
                        separator(table_),
                        actions.import_sheet,
                        actions.fill_buyer_file,
                        separator(table_),
                        actions.propose_prices,
                        library});
}

void MainWindow::connect_actions() {
    // Connects an action to `run` through ActionGuard, along with the sentence for its failure.
    // Both are captured by value because the connection outlives this function, and with it the
    // local strings and lambdas passed in.
    const auto on = [this](QAction* action, const QString& failure, std::function<void()> run) {
        connect(action, &QAction::triggered, this, [this, failure, run = std::move(run)] {
            ActionGuard(dialogs_).run(this, failure, run);
        });
    };
    const QString row_failure = QStringLiteral("La ligne n'a pas pu être ajoutée.");
    const QString rows_failure = QStringLiteral("Les lignes n'ont pas pu être modifiées.");
    const QString open_failure = QStringLiteral("La ligne n'a pas pu être ouverte.");
    on(actions.edit, open_failure, [this] {
        const QModelIndex current = table_->currentIndex();
        // An invalid index has row -1, which the cast to std::size_t would turn into a huge
        // position.
        if (current.isValid()) {
            rows_->edit(static_cast<std::size_t>(current.row()));
        }
    });
    on(actions.insert, row_failure, [this] { rows_->insert(); });
    on(actions.insert_section, QStringLiteral("La section n'a pas pu être ajoutée."),
       [this] { rows_->insert_section(); });
    on(actions.raise_section, rows_failure, [this] { rows_->set_section_level(RowKind::Lot); });
    on(actions.lower_section, rows_failure, [this] { rows_->set_section_level(RowKind::Chapter); });
    on(actions.select_block, rows_failure, [this] { table_->select_block(); });
    on(actions.to_section, rows_failure, [this] { rows_->convert_to_sections(); });
    on(actions.to_price_row, rows_failure, [this] { rows_->convert_to_price_rows(); });
    on(actions.unlock, QStringLiteral("Le bordereau n'a pas pu être déverrouillé."),
       [this] { rows_->unlock(); });
    on(actions.add, row_failure, [this] { rows_->add(); });
    on(actions.duplicate, rows_failure, [this] { rows_->duplicate(); });
    on(actions.move_up, rows_failure, [this] { rows_->move(-1); });
    on(actions.move_down, rows_failure, [this] { rows_->move(1); });
    on(actions.remove, QStringLiteral("Les lignes sélectionnées n'ont pas pu être supprimées."),
       [this] { rows_->remove(); });
    on(actions.copy, QStringLiteral("Les lignes n'ont pas pu être copiées."),
       [this] { rows_->copy(); });
    on(actions.paste, QStringLiteral("Les lignes n'ont pas pu être collées."),
       [this] { rows_->paste(); });
    const QString save_failure = QStringLiteral("Le projet n'a pas pu être sauvegardé.");
    on(actions.open, QStringLiteral("Le projet n'a pas pu être chargé."),
       [this] { files_->open(); });
    on(actions.save, save_failure, [this] { files_->save(); });
    on(actions.save_as, save_failure, [this] { files_->save_as(); });
    on(actions.import_sheet, QStringLiteral("Le bordereau n'a pas pu être importé."),
       [this] { files_->import_spreadsheet(); });
    on(actions.export_excel, QStringLiteral("Le fichier Excel n'a pas pu être généré."),
       [this] { generate(DocumentFormat::Workbook); });
    on(actions.export_pdf, QStringLiteral("Le fichier PDF n'a pas pu être généré."),
       [this] { generate(DocumentFormat::Pdf); });
    on(actions.open_document, QStringLiteral("Le document n'a pas pu être ouvert."),
       [this] { files_->open_document(); });
    on(actions.fill_buyer_file, QStringLiteral("Le fichier de l'acheteur n'a pas pu être rempli."),
       [this] { files_->fill_buyer_file(); });
    on(actions.check, QStringLiteral("Le projet n'a pas pu être contrôlé."),
       [this] { files_->check(); });
    on(actions.prepare_offer, QStringLiteral("L'offre n'a pas pu être préparée."),
       [this] { offer_->prepare(); });
    on(actions.open_offer_folder, QStringLiteral("Le dossier de l'offre n'a pas pu être ouvert."),
       [this] { offer_->open_folder(); });
    connect(offer_, &OfferController::status, this, &MainWindow::show_status);
    // The signal's flag enables the action, and the action's enabledChanged shows its button in
    // the status bar: nothing else has to be told that a folder is ready. document_ready works in
    // the same way for the last document.
    connect(offer_, &OfferController::folder_ready, actions.open_offer_folder,
            &QAction::setEnabled);
    connect(files_, &ProjectFiles::status, this, &MainWindow::show_status);
    connect(files_, &ProjectFiles::document_ready, actions.open_document, &QAction::setEnabled);
    // open() returns at once, so the dialog cannot be a local variable: it lives on the heap and
    // deletes itself when closed. Its values are therefore read in the accepted handler, while it
    // still exists. An empty result leaves the document as it is.
    connect(actions.adjustments, &QAction::triggered, this, [this] {
        auto* dialog = new AdjustmentsDialog(document_->project().ajustements, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QDialog::accepted, this, [this, dialog] {
            if (std::optional<std::vector<Adjustment>> read = dialog->adjustments()) {
                document_->set_adjustments(std::move(*read));
            }
        });
        dialog->open();
    });
    connect(actions.selling_coefficient, &QAction::triggered, this, [this] {
        auto* dialog = new SellingCoefficientDialog(document_->project().coefficient_vente, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QDialog::accepted, this, [this, dialog] {
            if (const auto read = dialog->coefficient()) {
                // Guarded here, inside the accepted handler, because that runs long after the
                // triggered handler has returned: a guard around dialog->open() would not cover
                // it.
                ActionGuard(dialogs_).run(this, QStringLiteral("K n'a pas pu être appliqué."),
                                          [this, &read] { set_selling_coefficient(*read); });
            }
        });
        dialog->open();
    });
    connect(build_up_panel_, &BuildUpDock::refused, this, &MainWindow::show_status);
    library_->serve_resources(build_up_panel_->resource_search());
    // Rows that come or go above the selection move it without a change of the current index:
    // the dock follows it after every change of the rows too.
    const auto show_build_up = [this] {
        const Positions selected = table_->selected_positions();
        // Of several rows, the last entry of the list is shown: for positions {2, 3, 7}, row 7.
        // With nothing selected the dock is given no row.
        build_up_panel_->show_row(selected.empty() ? std::nullopt : std::optional(selected.back()));
    };
    connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this, show_build_up);
    connect(document_, &ProjectDocument::rows_changed, this, show_build_up);
    connect(actions.quit, &QAction::triggered, this, &QWidget::close);
    connect(actions.about, &QAction::triggered, this, [this] {
        dialogs_.inform(this, QStringLiteral("À propos de Bordereau"),
                        QStringLiteral("Bordereau des Prix : chiffrer un bordereau des prix "
                                       "(BPU, DQE) et en tirer l'offre, en classeur ou en PDF."));
    });

    // Return and double-click on a row both activate it.
    connect(table_, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        ActionGuard(dialogs_).run(
            this, QStringLiteral("La ligne n'a pas pu être ouverte."),
            [this, row = index.row()] { rows_->edit(static_cast<std::size_t>(row)); });
    });
    connect(actions.french_figures, &QAction::toggled, this, [this](bool french) {
        show_figures(french ? Figures::French : Figures::English);
        save_window_figures(figures_);
    });

    // Set before toggled is connected, so that restoring the choice does not write it back to the
    // settings. The table therefore has to be told by hand on the next line.
    actions.return_to_unpriced->setChecked(return_goes_to_unpriced());
    table_->set_return_to_unpriced(actions.return_to_unpriced->isChecked());
    connect(actions.return_to_unpriced, &QAction::toggled, this, [this](bool on) {
        table_->set_return_to_unpriced(on);
        remember_return_goes_to_unpriced(on);
    });
    connect(actions.next_unpriced, &QAction::triggered, table_,
            &PriceTableView::go_to_next_unpriced);
    connect(table_, &PriceTableView::every_row_priced, this,
            [this] { show_status(QStringLiteral("Toutes les lignes ont un prix.")); });

    // Three signals lead to the same refresh because each can come without the others. If the last
    // row is selected and one is added below it, the selection stays the same, yet moving down
    // becomes possible; editing depends on the current row, not on the selection.
    connect(&table_->table_model(), &PriceTableModel::rows_changed, this,
            [this] { update_action_states(); });
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { update_action_states(); });
    connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { update_action_states(); });
    connect(document_, &ProjectDocument::rows_to_select, table_, &PriceTableView::select_positions);
    connect(document_, &ProjectDocument::modified_changed, this, [this] { update_title(); });
    connect(document_, &ProjectDocument::file_changed, this, [this] { update_title(); });
    connect(document_, &ProjectDocument::refused, this, &MainWindow::show_status);
    connect(document_, &ProjectDocument::lock_changed, this, [this](bool locked) {
        show_lock(locked);
        update_action_states();
    });
}

// Works on a copy, so the document stays as it was if deriving the prices throws. An unchanged
// coefficient returns early, which avoids a step in the history that would undo nothing.
void MainWindow::set_selling_coefficient(const std::optional<SellingCoefficient>& coefficient) {
    Project project = document_->project();
    if (project.coefficient_vente == coefficient) {
        return;
    }
    project.coefficient_vente = coefficient;
    // K and the prices it gives change together: one step of the history.
    apply_derived_prices(project);
    document_->replace(std::move(project), table_->selected_positions());
}

void MainWindow::connect_library() {
    // Ticked before the connection below is made, so that reading the setting does not write it
    // again.
    actions.learn_on_save->setChecked(LibrarySettings::learns_on_save());
    connect(actions.learn_on_save, &QAction::toggled, this,
            [](bool on) { LibrarySettings::set_learns_on_save(on); });
    // Connected to toggled rather than triggered, so that the dock also follows a tick set by
    // code.
    connect(actions.library_dock, &QAction::toggled, this,
            [this](bool shown) { show_library(shown); });
    const QString failure = QStringLiteral("La bibliothèque de prix n'a pas pu être utilisée.");
    connect(actions.propose_prices, &QAction::triggered, this, [this, failure] {
        ActionGuard(dialogs_).run(this, failure, [this] { library_->propose(); });
    });
    connect(actions.learn_prices, &QAction::triggered, this, [this, failure] {
        ActionGuard(dialogs_).run(this, failure, [this] { library_->learn(); });
    });
    connect(actions.choose_library, &QAction::triggered, this, [this] {
        ActionGuard(dialogs_).run(this, QStringLiteral("La bibliothèque n'a pas pu être ouverte."),
                                  [this] { library_->choose(); });
    });
    connect(actions.shared_library, &QAction::triggered, this, [this] {
        ActionGuard(dialogs_).run(this,
                                  QStringLiteral("La bibliothèque partagée n'a pas pu être "
                                                 "ouverte."),
                                  [this] { library_->share(); });
    });
    connect(actions.library_file, &QAction::triggered, library_, &LibraryController::use_file);
    connect(library_, &LibraryController::status, this, &MainWindow::show_status);
}

void MainWindow::show_library(bool shown) {
    // The dock and its panel are built the first time they are shown. Hiding before that has
    // nothing to do and must return here, since the lines after this block use library_dock_ and
    // library_panel_ without a test.
    if (library_dock_ == nullptr) {
        if (!shown) {
            return;
        }
        library_dock_ = new QDockWidget(QStringLiteral("Bibliothèque"), this);
        library_dock_->setObjectName(QStringLiteral("library_dock_host"));
        // The panel has its own heading; the dock adds none.
        library_dock_->setTitleBarWidget(new QWidget(library_dock_));
        // The user can neither close, move nor float this dock, so its visibility does not drift
        // from the tick of the action.
        library_dock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
        auto* host = new QWidget(library_dock_);
        host->setStyleSheet(QStringLiteral("background: %1;").arg(css(BG)));
        auto* host_layout = new QHBoxLayout(host);
        host_layout->setContentsMargins(0, 12, 16, 12);
        library_panel_ = library_->panel(library_menu_, host);
        host_layout->addWidget(library_panel_);
        library_dock_->setWidget(host);
        addDockWidget(Qt::RightDockWidgetArea, library_dock_);
    }
    // When the tick changes here, toggled calls this method again with the same value; that inner
    // call finds the tick already right and goes no deeper.
    actions.library_dock->setChecked(shown);
    library_dock_->setVisible(shown);
    // The keyboard follows the panel: to its search field when it appears, back to the table when
    // it goes.
    if (shown) {
        library_panel_->focus_search();
    } else {
        table_->take_keys();
    }
}

void MainWindow::show_lock(bool locked) {
    lock_label_->setVisible(locked);
    actions.unlock->setEnabled(locked);
    // Refusals by the document are shown in this same bar, and one told while the rows were locked
    // could otherwise outlast the lock by up to ten seconds. Whatever message is showing is
    // cleared.
    if (!locked) {
        status_bar_->clearMessage();
    }
}

// A new message replaces the one on show and starts its own ten seconds; messages are not queued.
void MainWindow::show_status(const QString& message) {
    status_bar_->showMessage(message, kStatusMs);
}

// Needs the table, the panel and the controllers, so the constructor calls it once they are all
// made. If setChecked() changes the tick, toggled leads back here with the same figures and then
// saves them; the second pass changes no tick, so it ends there.
void MainWindow::show_figures(Figures figures) {
    figures_ = figures;
    table_->table_model().set_figures(figures);
    panel_->set_figures(figures);
    rows_->set_figures(figures);
    library_->set_figures(figures);
    actions.french_figures->setChecked(figures == Figures::French);
}

// Bpde is the answer whenever none of the three kinds tested is ticked. That includes the
// attachement and the décompte, which have no value here, so generate() must deal with them before
// calling this.
DocumentKind MainWindow::checked_kind() const {
    if (actions.kind_sous_detail->isChecked()) {
        return DocumentKind::SousDetail;
    }
    return actions.kind_bpu->isChecked()   ? DocumentKind::Bpu
           : actions.kind_dqe->isChecked() ? DocumentKind::Dqe
                                           : DocumentKind::Bpde;
}

// The two statement kinds are made from the statement of the situations view, the others from the
// project alone. With the décompte ticked, the PDF action calls generate_statement() with Pdf and
// Decompte and returns before checked_kind() is asked.
void MainWindow::generate(DocumentFormat format) {
    if (actions.kind_attachement->isChecked() || actions.kind_decompte->isChecked()) {
        files_->generate_statement(format,
                                   actions.kind_decompte->isChecked()
                                       ? StatementDocument::Decompte
                                       : StatementDocument::Attachement,
                                   situations_->model().statement());
        return;
    }
    files_->generate(format, checked_kind());
}

// Three cases: an import not yet saved, a project with neither file nor proposed name, and a saved
// project. Qt replaces "[*]" with a star while the window is modified and with nothing otherwise:
// "mairie.json" gives "mairie.json* — Bordereau des Prix" after an edit. setWindowModified() comes
// after the title because it needs that mark to be in it.
void MainWindow::update_title() {
    const QString& file = document_->file();
    if (file.isEmpty() && !document_->proposed_file().isEmpty()) {
        // An imported project is named after the buyer's file until it is saved.
        QString name = QFileInfo(document_->proposed_file()).completeBaseName();
        name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
        setWindowTitle(name + QStringLiteral(" — non enregistré[*] — ") + kTitle);
        setWindowModified(document_->is_modified());
        return;
    }
    if (file.isEmpty()) {
        setWindowTitle(kTitle);
        return;
    }
    // Qt reads "[*]" in a title as the place of the modified mark; one in the file's own name
    // is doubled so that it shows as typed.
    QString name = QFileInfo(file).fileName();
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(name + QStringLiteral("[*] — ") + kTitle);
    setWindowModified(document_->is_modified());
}

// Reads the selection twice: first for its outer rows, which decide the moves, then for the kinds
// of row in it, which decide the conversions. The ranges come in no set order, hence the minimum
// and maximum: ranges 5 to 6 and 2 to 2 give first 2 and last 6. -1 stands for nothing selected.
void MainWindow::update_action_states() {
    const QItemSelection selection = table_->selectionModel()->selection();
    int first = -1;
    int last = -1;
    for (const QItemSelectionRange& range : selection) {
        first = first < 0 ? range.top() : std::min(first, range.top());
        last = std::max(last, range.bottom());
    }
    const bool any = first >= 0;
    bool lots = false;
    bool chapters = false;
    bool prices = false;
    for (const QItemSelectionRange& range : selection) {
        // Stops as soon as all three kinds have been met, since further rows could not change the
        // result; a large mixed selection is then not read to its end.
        for (int row = range.top(); row <= range.bottom() && !(lots && chapters && prices); ++row) {
            const RowKind kind = document_->rows().kind(static_cast<std::size_t>(row));
            lots = lots || kind == RowKind::Lot;
            chapters = chapters || kind == RowKind::Chapter;
            prices = prices || kind == RowKind::Price;
        }
    }
    // Raising makes lots of chapters and lowering makes chapters of lots, so each is offered when
    // the selection holds at least one row it could change. A mixed selection enables both.
    actions.raise_section->setEnabled(chapters);
    actions.lower_section->setEnabled(lots);
    actions.to_section->setEnabled(prices);
    actions.to_price_row->setEnabled(lots || chapters);
    actions.select_block->setEnabled(table_->currentIndex().isValid());
    actions.edit->setEnabled(table_->currentIndex().isValid());
    actions.duplicate->setEnabled(any);
    actions.copy->setEnabled(any);
    actions.move_up->setEnabled(any && first > 0);
    // With 10 rows and 9 as the last selected, 10 < 10 fails and there is nowhere to go; with 8, 9
    // < 10 holds. `any` has to be tested first: for an empty selection, last is -1, the cast and
    // the addition wrap round to 0, and the comparison alone would pass.
    actions.move_down->setEnabled(any &&
                                  static_cast<std::size_t>(last) + 1 < document_->rows().size());
}

// The quit action calls close() and so comes through here too. When let_go() answers false the
// event is ignored and the window stays open. The geometry is saved only on a real close, while
// the window still has it.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (files_->let_go()) {
        save_window_geometry(*this);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace bordereau
