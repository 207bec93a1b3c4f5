#include "ui/bordereau_app.h"

#include "export/document.h"
#include "fill/buyer_file.h"
#include "import/import_plan.h"
#include "import/spreadsheet.h"
#include "library/learned_project.h"
#include "model/price_row.h"
#include "model/project.h"
#include "model/project_checks.h"
#include "model/totals.h"
#include "ui/check_dialog.h"
#include "ui/dialogs.h"
#include "ui/edit_dialog.h"
#include "ui/file_path.h"
#include "ui/import_preview_dialog.h"
#include "ui/library_access.h"
#include "ui/library_dock.h"
#include "ui/padding.h"
#include "ui/pasted_rows.h"
#include "ui/price_table_model.h"
#include "ui/price_table_view.h"
#include "ui/project_document.h"
#include "ui/project_panel.h"
#include "ui/proposal_review_dialog.h"
#include "ui/row_clipboard.h"
#include "ui/section_spans.h"
#include "ui/theme.h"
#include "ui/theme_widgets.h"
#include "ui/title_band.h"
#include "ui/window_figures.h"
#include "ui/window_memory.h"
#include "json/errors.h"
#include "json/json_reader.h"

#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QHelpEvent>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <QUndoStack>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <numeric>
#include <utility>
#include <variant>
#include <vector>

namespace bordereau {

namespace {

constexpr QSize kRequestedSize{1100, 720};
constexpr QSize kMinimumSize{900, 900};
// Long enough to read the sentence, short enough not to stay after the next action.
constexpr int kStatusMs = 10000;

const QList<FileFilter> kProjectFilters{{QStringLiteral("JSON"), QStringLiteral("*.json")},
                                        {QStringLiteral("Tous"), QStringLiteral("*.*")}};
const QList<FileFilter> kSpreadsheetFilters{
    {QStringLiteral("Tableurs"), QStringLiteral("*.xlsx *.ods *.csv *.tsv")},
    {QStringLiteral("Tous"), QStringLiteral("*")}};
const QString kLoadFailure = QStringLiteral("Le projet n'a pas pu être chargé.");
const QString kImportFailure = QStringLiteral("Le bordereau n'a pas pu être importé.");
const QString kSaveFailure = QStringLiteral("Le projet n'a pas pu être sauvegardé.");
const QString kTitle = QStringLiteral("Bordereau des Prix");
const QString kLibraryFailure = QStringLiteral("La bibliothèque de prix n'a pas pu être utilisée.");

// What went wrong, for the status bar: the user's own message, or a general one.
QString reason_of(const std::exception& error) {
    if (dynamic_cast<const UserError*>(&error) != nullptr) {
        return QString::fromStdString(error.what());
    }
    return QStringLiteral("Erreur interne du programme (%1).")
        .arg(QString::fromStdString(error.what()));
}

QString rows_text(std::size_t count) {
    return count == 1 ? QStringLiteral("1 ligne") : QStringLiteral("%1 lignes").arg(count);
}
const QString kFillFailure = QStringLiteral("Le fichier de l'acheteur n'a pas pu être rempli.");

// What tells one generated document from the other in the window's dialogs.
struct DocumentTexts {
    QString dialog_title;
    QString filter_name;
    QString write_failure; // with %1 for the path
    QString open_failure;
};

DocumentTexts texts_of(DocumentFormat format) {
    switch (format) {
    case DocumentFormat::Workbook:
        return {QStringLiteral("Enregistrer le fichier Excel"), QStringLiteral("Excel"),
                QStringLiteral("Le classeur « %1 » n'a pas pu être généré."),
                QStringLiteral("Le fichier Excel a été généré mais n'a pas pu être ouvert.")};
    case DocumentFormat::Pdf:
        break;
    }
    return {QStringLiteral("Enregistrer le fichier PDF"), QStringLiteral("PDF"),
            QStringLiteral("Le PDF « %1 » n'a pas pu être généré."),
            QStringLiteral("Le fichier PDF a été généré mais n'a pas pu être ouvert.")};
}

// Where an imported project is first proposed to be saved: beside the buyer's file, under its
// name.
QString proposed_project_file(const QString& spreadsheet) {
    const QFileInfo buyer(spreadsheet);
    return buyer.dir().filePath(buyer.completeBaseName() + QStringLiteral(".json"));
}

} // namespace

BordereauApp::BordereauApp(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), guard_(dialogs), document_(new ProjectDocument(this)),
      library_(std::make_unique<LibraryAccess>()) {
    actions = make_window_actions(this, document_->undo_stack());
    setWindowTitle(kTitle);
    const QScreen* desktop = screen();
    const QSize available = desktop != nullptr ? desktop->availableGeometry().size() : QSize();
    const QSize minimum = minimum_size_within(available);
    setMinimumSize(minimum);
    const QSize start_size = kRequestedSize.expandedTo(minimum);
    resize(available.isEmpty() ? start_size : start_size.boundedTo(available));

    apply_palette(*this, Surface::Window);

    // A missing or unreadable file gives an icon without images; the same icon, built in,
    // stands in then.
    const QIcon icon(QStringLiteral("icon.ico"));
    setWindowIcon(icon.availableSizes().isEmpty() ? QIcon(QStringLiteral(":/bordereau/icon.ico"))
                                                  : icon);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new TitleBand(*document_, *actions.export_pdf,
                                   {actions.kind_bpde, actions.kind_bpu, actions.kind_dqe}, this));

    auto* body = new QFrame(this);
    body->setObjectName(QStringLiteral("body"));
    body->setStyleSheet(QStringLiteral("#body { background: %1; }").arg(css(BG)));
    auto* body_layout = new QHBoxLayout(body);
    body_layout->setContentsMargins(16, 12, 16, 12);
    body_layout->setSpacing(0);
    body_layout_ = body_layout;
    outer->addWidget(body, 1);

    panel_ = new ProjectPanel(*document_, actions, body);
    connect(panel_, &ProjectPanel::header_edited, document_, &ProjectDocument::set_header);
    body_layout->addWidget(panel_);
    body_layout->addSpacing(12);

    auto* area = new QFrame(body);
    area->setObjectName(QStringLiteral("table_area"));
    area->setStyleSheet(QStringLiteral("#table_area { background: %1; }").arg(css(BG)));
    body_layout->addWidget(area, 1);
    _build_table_panel(area);

    _connect_actions();
    _connect_library_actions();
    _show_figures(saved_window_figures());
    _update_title();
    _update_action_states();
    _show_lock(document_->rows_locked());
    restore_window_geometry(*this);
}

BordereauApp::~BordereauApp() {
    // The document goes with the window's children, after the members its signals reach.
    document_->disconnect(this);
    document_->undo_stack().disconnect(this);
}

QUndoStack* BordereauApp::undo_stack() const {
    return &document_->undo_stack();
}

QSize BordereauApp::minimum_size_within(const QSize& available) {
    if (available.isEmpty()) {
        return kMinimumSize;
    }
    return kMinimumSize.boundedTo(available);
}

void BordereauApp::_build_table_panel(QFrame* area) {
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
    connect(check, &QPushButton::clicked, actions.check, &QAction::trigger);
    heading->addWidget(check);
    layout->addLayout(heading);
    tree_ = new PriceTableView(*document_, dialogs_, area);
    model_ = &tree_->table_model();
    layout->addWidget(tree_, 1);

    // Under the table it speaks of, so that the side panel keeps its whole height.
    status_bar_ = new QStatusBar(area);
    status_bar_->setObjectName(QStringLiteral("status_bar"));
    status_bar_->setSizeGripEnabled(false);
    status_bar_->setStyleSheet(
        QStringLiteral("QStatusBar { background: %1; color: %2; }").arg(css(BG), css(TEXT)));
    lock_label_ =
        make_label(QStringLiteral("🔒 Bordereau imposé"), FONT_SMALL, TEXT_DIM, status_bar_);
    lock_label_->setObjectName(QStringLiteral("lock_label"));
    status_bar_->addPermanentWidget(lock_label_);
    layout->addWidget(status_bar_);
}

void BordereauApp::_connect_actions() {
    const auto on = [this](QAction* action, const QString& failure, std::function<void()> run) {
        connect(action, &QAction::triggered, this,
                [this, failure, run = std::move(run)] { guard_.run(this, failure, run); });
    };
    const QString row_failure = QStringLiteral("La ligne n'a pas pu être ajoutée.");
    const QString rows_failure = QStringLiteral("Les lignes n'ont pas pu être modifiées.");
    on(actions.edit, QStringLiteral("La ligne n'a pas pu être ouverte."), [this] {
        const QModelIndex current = tree_->currentIndex();
        if (current.isValid()) {
            _edit_row(static_cast<std::size_t>(current.row()));
        }
    });
    on(actions.insert, row_failure, [this] { _insert_row(); });
    on(actions.insert_section, QStringLiteral("La section n'a pas pu être ajoutée."),
       [this] { _insert_section(); });
    on(actions.raise_section, rows_failure, [this] { _set_section_level(RowKind::Lot); });
    on(actions.lower_section, rows_failure, [this] { _set_section_level(RowKind::Chapter); });
    on(actions.select_block, rows_failure, [this] { _select_block(); });
    on(actions.to_section, rows_failure, [this] { _convert_to_sections(); });
    on(actions.to_price_row, rows_failure, [this] { _convert_to_price_rows(); });
    on(actions.unlock, QStringLiteral("Le bordereau n'a pas pu être déverrouillé."),
       [this] { _unlock_rows(); });
    on(actions.add, row_failure, [this] { _add_row(); });
    on(actions.duplicate, rows_failure, [this] { _duplicate_selected(); });
    on(actions.move_up, rows_failure, [this] { _move_selected(-1); });
    on(actions.move_down, rows_failure, [this] { _move_selected(1); });
    on(actions.remove, QStringLiteral("Les lignes sélectionnées n'ont pas pu être supprimées."),
       [this] { _delete_selected(); });
    on(actions.copy, QStringLiteral("Les lignes n'ont pas pu être copiées."),
       [this] { _copy_selected(); });
    on(actions.paste, QStringLiteral("Les lignes n'ont pas pu être collées."),
       [this] { _paste(); });
    on(actions.open, kLoadFailure, [this] { _load_json(); });
    on(actions.save, kSaveFailure, [this] { _save(); });
    on(actions.save_as, kSaveFailure, [this] { _save_json(); });
    on(actions.import_sheet, kImportFailure, [this] { _import_spreadsheet(); });
    on(actions.export_excel, QStringLiteral("Le fichier Excel n'a pas pu être généré."),
       [this] { _generate_excel(); });
    on(actions.export_pdf, QStringLiteral("Le fichier PDF n'a pas pu être généré."),
       [this] { _generate_pdf(); });
    on(actions.fill_buyer_file, kFillFailure, [this] { _fill_buyer_file(); });
    on(actions.check, QStringLiteral("Le projet n'a pas pu être contrôlé."),
       [this] { _check_project(); });

    // Return and double-click on a row both activate it.
    connect(tree_, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        guard_.run(this, QStringLiteral("La ligne n'a pas pu être ouverte."),
                   [this, row = index.row()] { _edit_row(static_cast<std::size_t>(row)); });
    });

    addActions({actions.add, actions.undo, actions.redo, actions.open, actions.save,
                actions.save_as, actions.import_sheet, actions.export_excel, actions.export_pdf,
                actions.fill_buyer_file, actions.check});
    tree_->setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto separator = [this] {
        auto* line = new QAction(tree_);
        line->setSeparator(true);
        return line;
    };
    tree_->addActions(
        {actions.edit,          actions.insert,        actions.insert_section, actions.duplicate,
         actions.move_up,       actions.move_down,     actions.remove,         separator(),
         actions.raise_section, actions.lower_section, actions.to_section,     actions.to_price_row,
         actions.select_block,  separator(),           actions.copy,           actions.paste,
         separator(),           actions.undo,          actions.redo,           separator(),
         actions.unlock,        actions.french_figures});
    // The buyer's file in and out: in the table's menu and on their keys, so that the side panel
    // keeps its height for the header.
    tree_->addActions({separator(), actions.import_sheet, actions.fill_buyer_file});
    connect(actions.french_figures, &QAction::toggled, this, [this](bool french) {
        _show_figures(french ? Figures::French : Figures::English);
        save_window_figures(figures_);
    });

    connect(model_, &PriceTableModel::rows_changed, this, [this] { _update_action_states(); });
    connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { _update_action_states(); });
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { _update_action_states(); });
    connect(document_, &ProjectDocument::rows_to_select, this,
            [this](const Positions& rows) { select_positions(rows); });
    connect(document_, &ProjectDocument::modified_changed, this, [this] { _update_title(); });
    connect(document_, &ProjectDocument::file_changed, this, [this] { _update_title(); });
    connect(document_, &ProjectDocument::refused, this,
            [this](const QString& reason) { show_status(reason); });
    connect(document_, &ProjectDocument::lock_changed, this, [this](bool locked) {
        _show_lock(locked);
        _update_action_states();
    });
}

void BordereauApp::_show_lock(bool locked) {
    lock_label_->setVisible(locked);
    actions.unlock->setEnabled(locked);
    if (!locked) {
        status_bar_->clearMessage();
    }
}

bool BordereauApp::is_modified() const {
    return document_->is_modified();
}

QString BordereauApp::current_file() const {
    return document_->file();
}

void BordereauApp::_show_figures(Figures figures) {
    figures_ = figures;
    model_->set_figures(figures);
    panel_->set_figures(figures);
    if (dock_ != nullptr) {
        dock_->set_figures(figures);
    }
    actions.french_figures->setChecked(figures == Figures::French);
}

void BordereauApp::_update_title() {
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

void BordereauApp::_update_action_states() {
    const QItemSelection selection = tree_->selectionModel()->selection();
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
        for (int row = range.top(); row <= range.bottom() && !(lots && chapters && prices); ++row) {
            const RowKind kind = document_->rows().kind(static_cast<std::size_t>(row));
            lots = lots || kind == RowKind::Lot;
            chapters = chapters || kind == RowKind::Chapter;
            prices = prices || kind == RowKind::Price;
        }
    }
    actions.raise_section->setEnabled(chapters);
    actions.lower_section->setEnabled(lots);
    actions.to_section->setEnabled(prices);
    actions.to_price_row->setEnabled(lots || chapters);
    actions.select_block->setEnabled(tree_->currentIndex().isValid());
    actions.edit->setEnabled(tree_->currentIndex().isValid());
    actions.duplicate->setEnabled(any);
    actions.copy->setEnabled(any);
    actions.move_up->setEnabled(any && first > 0);
    actions.move_down->setEnabled(any && last + 1 < model_->rowCount());
}

Positions BordereauApp::selected_positions() const {
    return tree_->selected_positions();
}

void BordereauApp::select_positions(const Positions& selected) {
    tree_->select_positions(selected);
}

void BordereauApp::_refresh_tree() {
    // The reset's rows_changed brings the totals and the actions' states up to date.
    model_->reset();
}

std::size_t BordereauApp::_below_current() const {
    const QModelIndex current = tree_->currentIndex();
    return current.isValid() ? static_cast<std::size_t>(current.row()) + 1
                             : document_->rows().size();
}

bool BordereauApp::_insert_block(const QString& text, std::size_t at, RowList block) {
    return document_->insert_rows(text, at, std::move(block), selected_positions());
}

void BordereauApp::_add_row(std::optional<JsonValue> row) {
    RowList block;
    block.push_back(row ? std::move(*row) : new_row());
    _insert_block(QStringLiteral("Ajouter une ligne"), document_->rows().size(), std::move(block));
}

void BordereauApp::_insert_row() {
    RowList block;
    block.push_back(new_row());
    const std::size_t at = _below_current();
    if (_insert_block(QStringLiteral("Insérer une ligne"), at, std::move(block))) {
        _open_edit_dialog(at);
    }
}

void BordereauApp::_duplicate_selected() {
    document_->duplicate_rows(selected_positions());
}

void BordereauApp::_move_selected(int step) {
    document_->move_rows(selected_positions(), step);
}

void BordereauApp::_delete_selected() {
    Positions selected = selected_positions();
    if (selected.empty()) {
        dialogs_.inform(this, QStringLiteral("Info"),
                        QStringLiteral("Sélectionnez au moins une ligne."));
        return;
    }
    document_->remove_rows(std::move(selected));
}

void BordereauApp::_copy_selected() {
    const Positions selected = selected_positions();
    if (!selected.empty()) {
        put_rows_on_clipboard(document_->rows().picked(selected), figures_);
    }
}

void BordereauApp::_paste() {
    if (!document_->allows_row_changes()) {
        return;
    }
    auto pasted = rows_on_clipboard();
    if (const auto* refusal = std::get_if<PasteRefusal>(&pasted)) {
        dialogs_.error(this, QStringLiteral("Erreur"), refusal_message(*refusal));
        return;
    }
    RowList& block = std::get<RowList>(pasted);
    if (!block.empty()) {
        _insert_block(QStringLiteral("Coller"), _below_current(), std::move(block));
    }
}

EditDialog* BordereauApp::_open_edit_dialog(std::size_t idx) {
    auto commit = [this](std::size_t row, const JsonValue& edited) {
        document_->edit_row(row, edited);
    };
    auto* dialog = new EditDialog(idx, parse_json(document_->rows().text(idx)), dialogs_, guard_,
                                  std::move(commit), this, document_->rows_locked());
    connect(dialog, &QDialog::finished, this, [this] { _back_to_table(); });
    dialog->show();
    return dialog;
}

void BordereauApp::_edit_row(std::size_t idx) {
    const RowList& rows = document_->rows();
    const RowKind kind = rows.kind(idx);
    if (kind == RowKind::Price) {
        _open_edit_dialog(idx);
        return;
    }
    // A section's title and level are all it has, and both are the buyer's.
    if (!document_->allows_row_changes()) {
        return;
    }
    const SectionFields before{QString::fromStdString(edit_text(rows[idx], kDesignation)), kind};
    const std::optional<SectionFields> after =
        _ask_section(QStringLiteral("Modifier la section"), before);
    if (!after || (after->title == before.title && after->kind == before.kind)) {
        return;
    }
    document_->edit_section(idx, after->title.toStdString(), after->kind);
}

void BordereauApp::_back_to_table() {
    // Keys go back to the table once a dialog is gone, even where no window manager hands
    // the focus back.
    activateWindow();
    tree_->setFocus();
}

std::optional<SectionFields> BordereauApp::_ask_section(const QString& title,
                                                        const SectionFields& initial) {
    std::optional<SectionFields> answer = dialogs_.ask_section(this, title, initial);
    _back_to_table();
    return answer;
}

void BordereauApp::_insert_section() {
    if (!document_->allows_row_changes()) {
        return;
    }
    const std::size_t at = _below_current();
    // Below another section the new one is most often a chapter; the first one, a lot.
    const RowKind kind =
        document_->outline().sections_before(at) > 0 ? RowKind::Chapter : RowKind::Lot;
    const std::optional<SectionFields> answer =
        _ask_section(QStringLiteral("Insérer une section"), {QString(), kind});
    if (!answer) {
        return;
    }
    RowList block;
    block.push_back(make_section(answer->title.toStdString(), answer->kind));
    _insert_block(QStringLiteral("Insérer une section"), at, std::move(block));
}

void BordereauApp::_set_section_level(RowKind kind) {
    document_->set_section_level(selected_positions(), kind);
}

void BordereauApp::_convert_to_sections() {
    const Positions selected = selected_positions();
    const RowList& rows = document_->rows();
    if (std::none_of(selected.begin(), selected.end(),
                     [&rows](std::size_t i) { return rows.kind(i) == RowKind::Price; }) ||
        !document_->allows_row_changes()) {
        return;
    }
    // Below another section the rows are most often chapters; before any, lots.
    const RowKind kind = document_->outline().sections_before(selected.front()) > 0
                             ? RowKind::Chapter
                             : RowKind::Lot;
    const std::optional<SectionFields> answer =
        _ask_section(QStringLiteral("Convertir en section"), {QString(), kind, false});
    if (answer) {
        document_->convert_to_sections(selected, answer->kind);
    }
}

void BordereauApp::_convert_to_price_rows() {
    document_->convert_to_price_rows(selected_positions());
}

void BordereauApp::_unlock_rows() {
    if (!document_->rows_locked() ||
        !dialogs_.ask_yes_no(
            this, QStringLiteral("Déverrouiller le bordereau"),
            QStringLiteral("Les désignations, unités, quantités et numéros de prix sont ceux de "
                           "l'acheteur : les modifier peut rendre l'offre irrégulière.\n\n"
                           "Déverrouiller le bordereau ?"))) {
        return;
    }
    document_->unlock_rows();
}

void BordereauApp::_select_block() {
    const QModelIndex current = tree_->currentIndex();
    if (!current.isValid()) {
        return;
    }
    const RowOutline& outline = document_->outline();
    const std::size_t first = outline.block_start(static_cast<std::size_t>(current.row()));
    Positions block(outline.block_end(first) - first);
    std::iota(block.begin(), block.end(), first);
    select_positions(block);
}

Project BordereauApp::current_project() const {
    return document_->project();
}

void BordereauApp::show_project(Project project) {
    document_->replace(std::move(project), selected_positions());
}

bool BordereauApp::_maybe_save() {
    if (!is_modified()) {
        return true;
    }
    switch (dialogs_.ask_save_changes(
        this, kTitle, QStringLiteral("Le projet a été modifié. Enregistrer les modifications ?"))) {
    case SaveChoice::Save:
        return guard_.run(this, kSaveFailure, [this] { _save(); }) && !is_modified();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

void BordereauApp::closeEvent(QCloseEvent* event) {
    if (_maybe_save()) {
        save_window_geometry(*this);
        event->accept();
    } else {
        event->ignore();
    }
}

void BordereauApp::_save() {
    if (document_->file().isEmpty()) {
        _save_json();
        return;
    }
    document_->save();
    _learn_after_save();
}

void BordereauApp::_save_json() {
    const std::optional<QString> path =
        dialogs_.save_file_name(this, QStringLiteral("Sauvegarder le projet"), kProjectFilters,
                                QStringLiteral("json"), document_->proposed_file());
    if (!path) {
        return;
    }
    document_->save_as(*path);
    _learn_after_save();
    dialogs_.inform(this, QStringLiteral("Succès"),
                    QStringLiteral("Projet sauvegardé :\n") + *path);
}

void BordereauApp::_load_json() {
    if (!_maybe_save()) {
        return;
    }
    const std::optional<QString> path =
        dialogs_.open_file_name(this, QStringLiteral("Charger un projet"), kProjectFilters);
    if (!path) {
        return;
    }
    document_->open(*path);
    dialogs_.inform(this, QStringLiteral("Succès"), QStringLiteral("Projet chargé avec succès."));
}

void BordereauApp::_import_spreadsheet() {
    if (!_maybe_save()) {
        return;
    }
    const std::optional<QString> path =
        dialogs_.open_file_name(this, QStringLiteral("Importer un bordereau"), kSpreadsheetFilters);
    if (!path) {
        return;
    }
    preview_import(*path);
}

ImportPreviewDialog* BordereauApp::preview_import(const QString& path) {
    const std::filesystem::path file = file_path(path);
    std::optional<ImportPlan> plan;
    const bool read = guard_.run(this, kImportFailure, [&] {
        check_regular_file(path);
        plan = plan_import(read_spreadsheet(file));
    });
    if (!read) {
        return nullptr;
    }
    auto read_sheet = [file](const std::string& name) {
        return plan_import(read_spreadsheet(file, SheetChoice{name, 0}));
    };
    auto* preview = new ImportPreviewDialog(std::move(*plan), std::move(read_sheet), guard_, this);
    connect(preview, &QDialog::accepted, this, [this, preview, path] {
        guard_.run(this, kImportFailure, [&] {
            document_->take_imported(build_project(preview->plan()).project,
                                     proposed_project_file(path));
        });
    });
    connect(preview, &QDialog::finished, this, [this] { _back_to_table(); });
    preview->open();
    return preview;
}

void BordereauApp::open_project(const QString& path) {
    guard_.run(this, kLoadFailure, [this, &path] { document_->open(path); });
}

CheckDialog* BordereauApp::_check_project() {
    std::vector<Finding> findings = project_findings(current_project());
    if (findings.empty()) {
        if (check_dialog_ != nullptr) {
            check_dialog_->close();
        }
        dialogs_.inform(this, QStringLiteral("Contrôle avant remise"),
                        QStringLiteral("Aucune anomalie : le projet est prêt à être remis."));
        return nullptr;
    }
    if (check_dialog_ == nullptr) {
        check_dialog_ = new CheckDialog(this);
        check_dialog_->setAttribute(Qt::WA_DeleteOnClose);
        // The list is as the project stood when checked; a row removed since is passed over.
        connect(check_dialog_, &CheckDialog::row_activated, this, [this](std::size_t row) {
            if (row < document_->rows().size()) {
                select_positions({row});
            }
        });
    }
    check_dialog_->show_findings(std::move(findings));
    check_dialog_->show();
    check_dialog_->raise();
    check_dialog_->activateWindow();
    return check_dialog_;
}

void BordereauApp::_generate_excel() {
    _generate_document(DocumentFormat::Workbook);
}

void BordereauApp::_generate_pdf() {
    _generate_document(DocumentFormat::Pdf);
}

void BordereauApp::_generate_document(DocumentFormat format) {
    if (document_->rows().empty()) {
        dialogs_.warn(this, QStringLiteral("Attention"),
                      QStringLiteral("Ajoutez au moins une ligne avant de générer."));
        return;
    }
    const DocumentKind kind = actions.kind_bpu->isChecked()   ? DocumentKind::Bpu
                              : actions.kind_dqe->isChecked() ? DocumentKind::Dqe
                                                              : DocumentKind::Bpde;
    const DocumentTexts texts = texts_of(format);
    const std::string_view extension = document_extension(format);
    const QString suffix = QString::fromLatin1(extension.data(), qsizetype(extension.size()));
    const std::optional<QString> path =
        dialogs_.save_file_name(this, texts.dialog_title,
                                {{texts.filter_name, QStringLiteral("*.") + suffix},
                                 {QStringLiteral("Tous"), QStringLiteral("*.*")}},
                                suffix,
                                QString::fromStdString(proposed_document_name(
                                    format, document_->project().project_name, kind)));
    if (!path) {
        return;
    }
    // The fields as they stand now; the document's own messages name the row at fault but not
    // always the file.
    const bool written = guard_.run(this, texts.write_failure.arg(*path), [&] {
        generate_document(format, file_path(*path), current_project(), kind);
    });
    if (!written) {
        return;
    }

    const QString question =
        QStringLiteral("Fichier généré :\n") + *path + QStringLiteral("\n\nOuvrir maintenant ?");
    if (!dialogs_.ask_yes_no(this, QStringLiteral("Succès"), question)) {
        return;
    }
    // The document is written whatever happens here, so this failure has its own sentence.
    guard_.run(this, texts.open_failure, [this, &path] {
        if (!dialogs_.open_with_desktop(*path)) {
            throw DesktopError("Aucune application n'a pu ouvrir le fichier « " +
                               path->toStdString() + " ».");
        }
    });
}

void BordereauApp::_connect_library_actions() {
    library_menu_ = new QMenu(QStringLiteral("Bibliothèque de prix"), this);
    library_menu_->setObjectName(QStringLiteral("library_menu"));
    library_menu_->addActions({actions.library_dock, actions.propose_prices, actions.learn_prices});
    library_menu_->addSeparator();
    library_menu_->addActions({actions.learn_on_save, actions.choose_library});

    auto* submenu = new QAction(QStringLiteral("Bibliothèque de prix"), tree_);
    submenu->setMenu(library_menu_);
    auto* line = new QAction(tree_);
    line->setSeparator(true);
    tree_->addActions({line, actions.propose_prices, submenu});
    // F3 reaches the panel from anywhere in the window, the panel's own field included.
    addAction(actions.library_dock);

    actions.learn_on_save->setChecked(LibraryAccess::learns_on_save());
    connect(actions.learn_on_save, &QAction::toggled, this,
            [](bool on) { LibraryAccess::set_learns_on_save(on); });
    connect(actions.library_dock, &QAction::toggled, this,
            [this](bool shown) { _show_library(shown); });
    connect(actions.propose_prices, &QAction::triggered, this,
            [this] { guard_.run(this, kLibraryFailure, [this] { _propose_prices(); }); });
    connect(actions.learn_prices, &QAction::triggered, this,
            [this] { guard_.run(this, kLibraryFailure, [this] { _learn_prices(); }); });
    connect(actions.choose_library, &QAction::triggered, this, [this] {
        guard_.run(this, QStringLiteral("La bibliothèque n'a pas pu être ouverte."),
                   [this] { _choose_library(); });
    });
}

void BordereauApp::show_status(const QString& message) {
    status_bar_->showMessage(message, kStatusMs);
}

void BordereauApp::_show_library(bool shown) {
    if (dock_ == nullptr) {
        if (!shown) {
            return;
        }
        dock_host_ = new QWidget(body_layout_->parentWidget());
        dock_host_->setObjectName(QStringLiteral("library_dock_host"));
        auto* host_layout = new QHBoxLayout(dock_host_);
        host_layout->setContentsMargins(12, 0, 0, 0);
        dock_ = new LibraryDock(*library_, library_menu_, dock_host_);
        dock_->set_figures(figures_);
        host_layout->addWidget(dock_);
        body_layout_->addWidget(dock_host_);
        connect(dock_, &LibraryDock::insert_requested, this,
                [this](const std::vector<library::SearchHit>& hits) {
                    guard_.run(this, QStringLiteral("La ligne n'a pas pu être ajoutée."),
                               [this, &hits] { _insert_from_library(hits); });
                });
        connect(dock_, &LibraryDock::apply_requested, this, [this](const library::SearchHit& hit) {
            guard_.run(this, QStringLiteral("Les lignes n'ont pas pu être modifiées."),
                       [this, &hit] { _apply_library_price(hit); });
        });
        connect(dock_, &LibraryDock::failed, this,
                [this](const QString& message) { show_status(message); });
    }
    actions.library_dock->setChecked(shown);
    dock_host_->setVisible(shown);
    if (shown) {
        dock_->focus_search();
    } else {
        _back_to_table();
    }
}

void BordereauApp::_insert_from_library(const std::vector<library::SearchHit>& hits) {
    if (hits.empty()) {
        return;
    }
    if (document_->project().imposed) {
        show_status(QStringLiteral("Bordereau imposé par l'acheteur : aucune ligne ne peut y être "
                                   "ajoutée. Ctrl+Entrée applique le prix aux lignes "
                                   "sélectionnées."));
        return;
    }
    RowList block;
    for (const library::SearchHit& hit : hits) {
        // The quantity is a new row's own; the text, unit and price are the library's.
        JsonValue row = new_row();
        set_member(row, kDesignation, hit.designation);
        set_member(row, kUnite, hit.unite);
        set_member(row, kPrixUnit, hit.last_price);
        block.push_back(row);
    }
    _insert_block(QStringLiteral("Insérer depuis la bibliothèque"), _below_current(),
                  std::move(block));
}

void BordereauApp::_apply_library_price(const library::SearchHit& hit) {
    const std::size_t count =
        document_->set_prices(QStringLiteral("Appliquer le prix de la bibliothèque"),
                              selected_positions(), hit.last_price);
    if (count == 0) {
        show_status(
            QStringLiteral("Sélectionnez dans le tableau les lignes qui prennent ce prix."));
        return;
    }
    show_status(QStringLiteral("Prix %1 %2 appliqué à %3.")
                    .arg(QString::fromStdString(window_amount(hit.last_price, figures_)),
                         QString::fromStdString(hit.currency), rows_text(count)));
}

ProposalReviewDialog* BordereauApp::_propose_prices() {
    const RowList& rows = document_->rows();
    const Positions selected = selected_positions();
    std::vector<std::size_t> unpriced;
    if (selected.size() > 1) {
        for (const std::size_t i : selected) {
            if (is_unpriced(rows.kind(i), rows.factors(i))) {
                unpriced.push_back(i);
            }
        }
    } else {
        unpriced = unpriced_rows(rows);
    }
    if (unpriced.empty()) {
        show_status(selected.size() > 1
                        ? QStringLiteral("Aucune ligne sans prix parmi les lignes sélectionnées.")
                        : QStringLiteral("Aucune ligne sans prix."));
        return nullptr;
    }
    std::vector<library::Proposal> proposals = library_->library().propose(rows, unpriced);
    if (proposals.empty()) {
        show_status(QStringLiteral("La bibliothèque n'a aucun prix pour %1 sans prix.")
                        .arg(unpriced.size() == 1
                                 ? QStringLiteral("la ligne")
                                 : QStringLiteral("les %1 lignes").arg(unpriced.size())));
        return nullptr;
    }
    auto* review = new ProposalReviewDialog(std::move(proposals), figures_, this);
    review->setAttribute(Qt::WA_DeleteOnClose);
    connect(review, &QDialog::accepted, this, [this, review] {
        guard_.run(this, QStringLiteral("Les prix n'ont pas pu être repris."),
                   [this, review] { _apply_proposals(review->checked()); });
    });
    connect(review, &QDialog::finished, this, [this] { _back_to_table(); });
    // Modal to the window, so that the rows stay as proposed until the review ends, yet
    // returning at once.
    review->open();
    return review;
}

void BordereauApp::_apply_proposals(const std::vector<library::Proposal>& accepted) {
    if (accepted.empty()) {
        return;
    }
    document_->apply_proposals(accepted);
    show_status(
        QStringLiteral("Prix de la bibliothèque repris pour %1.").arg(rows_text(accepted.size())));
}

library::LearnReport BordereauApp::_learn() {
    const Project project = current_project();
    const QString& file = document_->file();
    const library::ProjectSource source = library::project_source(
        project, file.isEmpty() ? std::filesystem::path() : file_path(file), project.imposed);
    return library_->library().learn(project, source);
}

void BordereauApp::_learn_prices() {
    const library::LearnReport report = _learn();
    show_status(QStringLiteral("Bibliothèque : %1 appris.")
                    .arg(report.learned == 1 ? QStringLiteral("1 prix")
                                             : QStringLiteral("%1 prix").arg(report.learned)));
}

void BordereauApp::_learn_after_save() {
    if (!LibraryAccess::learns_on_save()) {
        return;
    }
    try {
        const library::LearnReport report = _learn();
        show_status(QStringLiteral("Projet enregistré ; bibliothèque : %1 prix appris.")
                        .arg(report.learned));
    } catch (const std::exception& error) {
        show_status(QStringLiteral("Projet enregistré, mais ses prix n'ont pas été appris : ") +
                    reason_of(error));
    }
}

void BordereauApp::_choose_library() {
    const std::optional<QString> path = dialogs_.open_file_name(
        this, QStringLiteral("Choisir la bibliothèque de prix"),
        {{QStringLiteral("Bibliothèque de prix"), QStringLiteral("*.sqlite")},
         {QStringLiteral("Tous"), QStringLiteral("*.*")}});
    if (!path) {
        return;
    }
    library_->choose(*path);
    if (dock_ != nullptr) {
        dock_->refresh();
    }
    show_status(QStringLiteral("Bibliothèque de prix : ") + *path);
}

void BordereauApp::_fill_buyer_file() {
    const Project project = current_project();
    // The buyer's file is looked for beside the project, under the name it was imported from.
    const QString folder =
        document_->file().isEmpty() ? QString() : QFileInfo(document_->file()).absolutePath();
    QString proposed = folder;
    if (!folder.isEmpty() && project.source && !project.source->fichier.empty()) {
        proposed = folder + QLatin1Char('/') + QString::fromStdString(project.source->fichier);
    }
    const std::optional<QString> buyer =
        dialogs_.open_file_name_at(this, QStringLiteral("Fichier de l'acheteur à remplir"),
                                   {{QStringLiteral("Classeurs"), QStringLiteral("*.xlsx *.ods")},
                                    {QStringLiteral("Tous"), QStringLiteral("*.*")}},
                                   proposed);
    if (!buyer) {
        return;
    }
    const QFileInfo buyer_info(*buyer);
    const QString suffix = buyer_info.suffix();
    const std::optional<QString> output = dialogs_.save_file_name(
        this, QStringLiteral("Enregistrer l'offre remplie"),
        {{QStringLiteral("Classeur"), QStringLiteral("*.") + suffix},
         {QStringLiteral("Tous"), QStringLiteral("*.*")}},
        suffix,
        buyer_info.absolutePath() + QLatin1Char('/') + buyer_info.completeBaseName() +
            QStringLiteral("_offre.") + suffix);
    if (!output) {
        return;
    }
    FillSummary summary;
    const bool filled = guard_.run(this, kFillFailure, [&] {
        summary = fill_buyer_file(file_path(*buyer), project, file_path(*output));
    });
    if (!filled) {
        return;
    }
    QString text = QStringLiteral("Fichier rempli :\n") + *output + QLatin1Char('\n');
    for (const std::string& line : fill_summary_lines(summary)) {
        text += QLatin1Char('\n') + QString::fromStdString(line);
    }
    dialogs_.inform(this, QStringLiteral("Succès"), text);
}

} // namespace bordereau
