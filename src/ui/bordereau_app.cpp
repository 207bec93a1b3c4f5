#include "ui/bordereau_app.h"

#include "export/document.h"
#include "model/price_row.h"
#include "model/project.h"
#include "model/project_checks.h"
#include "ui/check_dialog.h"
#include "ui/dialogs.h"
#include "ui/edit_dialog.h"
#include "ui/file_path.h"
#include "ui/padding.h"
#include "ui/pasted_rows.h"
#include "ui/price_table_model.h"
#include "ui/price_table_view.h"
#include "ui/project_document.h"
#include "ui/project_panel.h"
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
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QHelpEvent>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <QUndoStack>

#include <algorithm>
#include <cstddef>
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

const QList<FileFilter> kProjectFilters{{QStringLiteral("JSON"), QStringLiteral("*.json")},
                                        {QStringLiteral("Tous"), QStringLiteral("*.*")}};
const QString kLoadFailure = QStringLiteral("Le projet n'a pas pu être chargé.");
const QString kSaveFailure = QStringLiteral("Le projet n'a pas pu être sauvegardé.");
const QString kTitle = QStringLiteral("Bordereau des Prix");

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

} // namespace

BordereauApp::BordereauApp(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), guard_(dialogs), document_(new ProjectDocument(this)),
      model_(&document_->model()) {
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
    outer->addWidget(new TitleBand(*document_, *actions.export_pdf, this));

    auto* body = new QFrame(this);
    body->setObjectName(QStringLiteral("body"));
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
    _build_table_panel(area);

    _connect_actions();
    _show_figures(saved_window_figures());
    _update_title();
    _update_action_states();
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
    layout->addWidget(tree_, 1);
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
    on(actions.export_excel, QStringLiteral("Le fichier Excel n'a pas pu être généré."),
       [this] { _generate_excel(); });
    on(actions.export_pdf, QStringLiteral("Le fichier PDF n'a pas pu être généré."),
       [this] { _generate_pdf(); });
    on(actions.check, QStringLiteral("Le projet n'a pas pu être contrôlé."),
       [this] { _check_project(); });

    // Return and double-click on a row both activate it.
    connect(tree_, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        guard_.run(this, QStringLiteral("La ligne n'a pas pu être ouverte."),
                   [this, row = index.row()] { _edit_row(static_cast<std::size_t>(row)); });
    });

    addActions({actions.add, actions.undo, actions.redo, actions.open, actions.save,
                actions.save_as, actions.export_excel, actions.export_pdf, actions.check});
    tree_->setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto separator = [this] {
        auto* line = new QAction(tree_);
        line->setSeparator(true);
        return line;
    };
    tree_->addActions({actions.edit, actions.insert, actions.insert_section, actions.duplicate,
                       actions.move_up, actions.move_down, actions.remove, separator(),
                       actions.raise_section, actions.lower_section, actions.select_block,
                       separator(), actions.copy, actions.paste, separator(), actions.undo,
                       actions.redo, separator(), actions.french_figures});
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
    actions.french_figures->setChecked(figures == Figures::French);
}

void BordereauApp::_update_title() {
    const QString& file = document_->file();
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
    for (const QItemSelectionRange& range : selection) {
        for (int row = range.top(); row <= range.bottom() && !(lots && chapters); ++row) {
            const RowKind kind = model_->rows().kind(static_cast<std::size_t>(row));
            lots = lots || kind == RowKind::Lot;
            chapters = chapters || kind == RowKind::Chapter;
        }
    }
    actions.raise_section->setEnabled(chapters);
    actions.lower_section->setEnabled(lots);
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
    return current.isValid() ? static_cast<std::size_t>(current.row()) + 1 : model_->rows().size();
}

void BordereauApp::_insert_block(const QString& text, std::size_t at, RowList block) {
    document_->insert_rows(text, at, std::move(block), selected_positions());
}

void BordereauApp::_add_row(std::optional<JsonValue> row) {
    RowList block;
    block.push_back(row ? std::move(*row) : new_row());
    _insert_block(QStringLiteral("Ajouter une ligne"), model_->rows().size(), std::move(block));
}

void BordereauApp::_insert_row() {
    RowList block;
    block.push_back(new_row());
    const std::size_t at = _below_current();
    _insert_block(QStringLiteral("Insérer une ligne"), at, std::move(block));
    _open_edit_dialog(at);
}

void BordereauApp::_duplicate_selected() {
    const Positions selected = selected_positions();
    if (selected.empty()) {
        return;
    }
    _insert_block(QStringLiteral("Dupliquer"), selected.back() + 1,
                  model_->rows().picked(selected));
}

void BordereauApp::_move_selected(int step) {
    const Positions selected = selected_positions();
    if (selected.empty() || (step < 0 && selected.front() == 0) ||
        (step > 0 && selected.back() + 1 >= model_->rows().size())) {
        return;
    }
    document_->move_rows(selected, step);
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
        put_rows_on_clipboard(model_->rows().picked(selected), figures_);
    }
}

void BordereauApp::_paste() {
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
    auto* dialog = new EditDialog(idx, parse_json(model_->rows().text(idx)), dialogs_, guard_,
                                  std::move(commit), this);
    connect(dialog, &QDialog::finished, this, [this] { _back_to_table(); });
    dialog->show();
    return dialog;
}

void BordereauApp::_edit_row(std::size_t idx) {
    const RowList& rows = model_->rows();
    const RowKind kind = rows.kind(idx);
    if (kind == RowKind::Price) {
        _open_edit_dialog(idx);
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
    const std::size_t at = _below_current();
    // Below another section the new one is most often a chapter; the first one, a lot.
    const RowKind kind =
        model_->outline().sections_before(at) > 0 ? RowKind::Chapter : RowKind::Lot;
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

void BordereauApp::_select_block() {
    const QModelIndex current = tree_->currentIndex();
    if (!current.isValid()) {
        return;
    }
    const RowOutline& outline = model_->outline();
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
}

void BordereauApp::_save_json() {
    const std::optional<QString> path =
        dialogs_.save_file_name(this, QStringLiteral("Sauvegarder le projet"), kProjectFilters,
                                QStringLiteral("json"), QString());
    if (!path) {
        return;
    }
    document_->save_as(*path);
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
            if (row < model_->rows().size()) {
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
    if (model_->rows().empty()) {
        dialogs_.warn(this, QStringLiteral("Attention"),
                      QStringLiteral("Ajoutez au moins une ligne avant de générer."));
        return;
    }
    const DocumentTexts texts = texts_of(format);
    const std::string_view extension = document_extension(format);
    const QString suffix = QString::fromLatin1(extension.data(), qsizetype(extension.size()));
    const std::optional<QString> path = dialogs_.save_file_name(
        this, texts.dialog_title,
        {{texts.filter_name, QStringLiteral("*.") + suffix},
         {QStringLiteral("Tous"), QStringLiteral("*.*")}},
        suffix,
        QString::fromStdString(proposed_document_name(format, document_->header().project_name)));
    if (!path) {
        return;
    }
    // The fields as they stand now; the document's own messages name the row at fault but not
    // always the file.
    const bool written = guard_.run(this, texts.write_failure.arg(*path), [&] {
        generate_document(format, file_path(*path), current_project());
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

} // namespace bordereau
