#include "ui/bordereau_app.h"

#include "export/excel_generator.h"
#include "export/workbook_name.h"
#include "model/number.h"
#include "model/price_row.h"
#include "model/project.h"
#include "model/project_file.h"
#include "model/totals.h"
#include "ui/dialogs.h"
#include "ui/edit_dialog.h"
#include "ui/padding.h"
#include "ui/price_table_model.h"
#include "ui/shown_text.h"
#include "ui/text_entry.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

namespace bordereau {

namespace {

constexpr QSize kRequestedSize{1100, 720};
constexpr QSize kMinimumSize{900, 900};
constexpr int kHeaderHeight = 60;
constexpr int kPanelWidth = 260;
constexpr int kRowHeight = 28;
constexpr int kMinimumColumnWidth = 40;

const QList<FileFilter> kProjectFilters{{QStringLiteral("JSON"), QStringLiteral("*.json")},
                                        {QStringLiteral("Tous"), QStringLiteral("*.*")}};
const QString kLoadFailure = QStringLiteral("Le projet n'a pas pu être chargé.");

struct ButtonLook {
    QColor background;
    QColor text;
    QColor active;
    FontStyle font;
    int padding_y;
};

QLabel* make_label(const QString& text, FontStyle font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Labels guess rich text from a '<'; the totals labels end with the currency from the file.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(theme_font(font));
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(css(color)));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

TextEntry* make_entry(const QString& text, const QString& name, QWidget* parent) {
    auto* entry = new TextEntry(parent);
    entry->set_whole_text(text);
    entry->setObjectName(name);
    entry->setFont(theme_font(FONT_BODY));
    // The 4 px border is drawn in the field's own colour, as a flat border would be.
    entry->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; "
                                        "border: 4px solid %1; padding: 5px 0px; }")
                             .arg(css(ENTRY_BG), css(TEXT)));
    return entry;
}

QFrame* make_separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("QFrame { background: %1; border: none; }").arg(css(ACCENT)));
    return line;
}

QPushButton* make_button(const QString& text, const QString& name, const ButtonLook& look,
                         QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFont(theme_font(look.font));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                       "padding: %4px 10px; } "
                       "QPushButton:hover, QPushButton:pressed { background: %3; }")
            .arg(css(look.background), css(look.text), css(look.active))
            .arg(look.padding_y));
    return button;
}

QString amount_text(double value) {
    return QString::fromStdString(format_amount(value));
}

// A file name as the dialogs give it, in the form the file system takes.
std::filesystem::path file_path(const QString& name) {
#ifdef Q_OS_WIN
    return std::filesystem::path(name.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

std::string text_of(const TextEntry* field) {
    return field->whole_text().toStdString();
}

} // namespace

BordereauApp::BordereauApp(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), guard_(dialogs) {
    setWindowTitle(QStringLiteral("Bordereau des Prix"));
    const QScreen* desktop = screen();
    const QSize available = desktop != nullptr ? desktop->availableGeometry().size() : QSize();
    const QSize minimum = minimum_size_within(available);
    setMinimumSize(minimum);
    const QSize start_size = kRequestedSize.expandedTo(minimum);
    resize(available.isEmpty() ? start_size : start_size.boundedTo(available));

    // A dark palette under the style sheets, so that what Fusion draws itself
    // (scrollbars, focus frames) matches the theme.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, BG);
    palette.setColor(QPalette::WindowText, TEXT);
    palette.setColor(QPalette::Base, ROW_EVEN);
    palette.setColor(QPalette::AlternateBase, ROW_ODD);
    palette.setColor(QPalette::Text, TEXT);
    palette.setColor(QPalette::Button, SURFACE);
    palette.setColor(QPalette::ButtonText, TEXT);
    palette.setColor(QPalette::Highlight, ACCENT2);
    palette.setColor(QPalette::HighlightedText, WHITE);
    setPalette(palette);
    setAutoFillBackground(true);

    // A missing or unreadable file gives an icon without images; start without one then.
    const QIcon icon(QStringLiteral("icon.ico"));
    if (!icon.availableSizes().isEmpty()) {
        setWindowIcon(icon);
    }

    const Project start = startup_project();
    project_name = make_entry(QString::fromStdString(start.project_name),
                              QStringLiteral("project_name"), this);
    client_name =
        make_entry(QString::fromStdString(start.client_name), QStringLiteral("client_name"), this);
    date_var = make_entry(QString::fromStdString(start.date), QStringLiteral("date_var"), this);
    currency_var =
        make_entry(QString::fromStdString(start.currency), QStringLiteral("currency_var"), this);
    tva_var = make_entry(QString::fromStdString(start.tva), QStringLiteral("tva_var"), this);
    rows = start.rows;

    _build_ui();
}

BordereauApp::~BordereauApp() = default;

QSize BordereauApp::minimum_size_within(const QSize& available) {
    if (available.isEmpty()) {
        return kMinimumSize;
    }
    return kMinimumSize.boundedTo(available);
}

void BordereauApp::_build_ui() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("header_bar"));
    header->setFixedHeight(kHeaderHeight);
    header->setStyleSheet(QStringLiteral("#header_bar { background: %1; }").arg(css(ACCENT)));
    auto* header_layout = new QHBoxLayout(header);
    header_layout->setContentsMargins(20, 10, 20, 10);
    header_layout->addWidget(
        make_label(QStringLiteral("📋  Bordereau des Prix"), FONT_TITLE, WHITE, header));
    header_layout->addStretch(1);
    outer->addWidget(header);

    auto* body = new QFrame(this);
    body->setObjectName(QStringLiteral("body"));
    body->setStyleSheet(QStringLiteral("#body { background: %1; }").arg(css(BG)));
    auto* body_layout = new QHBoxLayout(body);
    body_layout->setContentsMargins(16, 12, 16, 12);
    body_layout->setSpacing(0);
    outer->addWidget(body, 1);

    auto* panel = new QFrame(body);
    panel->setObjectName(QStringLiteral("project_panel"));
    panel->setFixedWidth(kPanelWidth);
    panel->setStyleSheet(
        QStringLiteral("#project_panel { background: %1; border: none; }").arg(css(SURFACE)));
    body_layout->addWidget(panel);
    body_layout->addSpacing(12);

    auto* area = new QFrame(body);
    area->setObjectName(QStringLiteral("table_area"));
    area->setStyleSheet(QStringLiteral("#table_area { background: %1; }").arg(css(BG)));
    body_layout->addWidget(area, 1);

    _build_project_panel(panel);
    _build_table_panel(area);
}

void BordereauApp::_build_project_panel(QFrame* panel) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addLayout(
        padded(make_label(QStringLiteral("Informations du Projet"), FONT_HEADER, ACCENT, panel), 12,
               16, 12, 8));

    const std::pair<QString, TextEntry*> fields[] = {
        {QStringLiteral("Nom du projet"), project_name},
        {QStringLiteral("Client"), client_name},
        {QStringLiteral("Date"), date_var},
        {QStringLiteral("Devise"), currency_var},
        {QStringLiteral("TVA (%)"), tva_var},
    };
    for (const auto& [label, entry] : fields) {
        layout->addLayout(padded(make_label(label, FONT_SMALL, TEXT_DIM, panel), 14, 6, 14, 0));
        entry->setParent(panel);
        layout->addLayout(padded(entry, 14, 2, 14, 0));
    }

    const auto add_separator = [&] {
        layout->addLayout(padded(make_separator(panel), 14, 16, 14, 16));
    };
    const auto add_button = [&](const QString& text, const QString& name, const ButtonLook& look,
                                const QString& failure, std::function<void()> action) {
        QPushButton* button = make_button(text, name, look, panel);
        layout->addLayout(padded(button, 14, 4, 14, 4));
        connect(button, &QPushButton::clicked, this,
                [this, failure, action = std::move(action)] { guard_.run(this, failure, action); });
    };

    add_separator();
    add_button(QStringLiteral("➕  Ajouter une ligne"), QStringLiteral("add_button"),
               {ACCENT, WHITE, ACCENT2, FONT_BODY, 8},
               QStringLiteral("La ligne n'a pas pu être ajoutée."), [this] { _add_row(); });
    add_button(QStringLiteral("🗑  Supprimer sélection"), QStringLiteral("delete_button"),
               {RED, WHITE, RED_ACTIVE, FONT_BODY, 8},
               QStringLiteral("Les lignes sélectionnées n'ont pas pu être supprimées."),
               [this] { _delete_selected(); });
    add_button(QStringLiteral("📂  Charger JSON"), QStringLiteral("load_button"),
               {SURFACE, TEXT, ENTRY_BG, FONT_BODY, 8}, kLoadFailure, [this] { _load_json(); });
    add_button(QStringLiteral("💾  Sauvegarder JSON"), QStringLiteral("save_button"),
               {SURFACE, TEXT, ENTRY_BG, FONT_BODY, 8},
               QStringLiteral("Le projet n'a pas pu être sauvegardé."), [this] { _save_json(); });
    add_separator();
    add_button(QStringLiteral("📊  Générer Excel"), QStringLiteral("excel_button"),
               {GREEN, GREEN_TEXT, GREEN_ACTIVE, FONT_EMPHASIS, 10},
               QStringLiteral("Le fichier Excel n'a pas pu être généré."),
               [this] { _generate_excel(); });
    add_separator();

    lbl_ht = make_label(QStringLiteral("Total HT :  0.00"), FONT_BODY, TEXT, panel);
    lbl_tva = make_label(QStringLiteral("TVA       :  0.00"), FONT_BODY, TEXT_DIM, panel);
    lbl_ttc = make_label(QStringLiteral("Total TTC :  0.00"), FONT_EMPHASIS, GREEN, panel);
    lbl_ht->setObjectName(QStringLiteral("lbl_ht"));
    lbl_tva->setObjectName(QStringLiteral("lbl_tva"));
    lbl_ttc->setObjectName(QStringLiteral("lbl_ttc"));
    for (QLabel* label : {lbl_ht, lbl_tva, lbl_ttc}) {
        layout->addLayout(padded(label, 14, 2, 14, 2));
    }
    layout->addStretch(1);
}

void BordereauApp::_build_table_panel(QFrame* area) {
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addLayout(
        padded(make_label(QStringLiteral("Détail des Prix"), FONT_HEADER, TEXT, area), 0, 0, 0, 6));

    model_ = new PriceTableModel(rows, this);
    tree = new QTableView(area);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setModel(model_);
    tree->setFont(theme_font(FONT_BODY));
    tree->setFrameShape(QFrame::NoFrame);
    tree->setShowGrid(false);
    tree->setWordWrap(false);
    tree->setAlternatingRowColors(true);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tree->setStyleSheet(
        QStringLiteral("QTableView { background: %1; alternate-background-color: %2; color: %3; "
                       "border: 0px; outline: 0; selection-background-color: %4; "
                       "selection-color: %5; } "
                       "QHeaderView { background: %6; border: none; } "
                       "QHeaderView::section { background: %6; color: %5; border: none; "
                       "padding: 4px; } "
                       "QAbstractScrollArea::corner { background: %7; } "
                       "QScrollBar { background: %8; border: none; margin: 0px; } "
                       "QScrollBar:vertical { width: 14px; } "
                       "QScrollBar:horizontal { height: 14px; } "
                       "QScrollBar::handle { background: %9; border-radius: 4px; margin: 3px; } "
                       "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %6; } "
                       "QScrollBar::handle:vertical { min-height: 32px; } "
                       "QScrollBar::handle:horizontal { min-width: 32px; } "
                       "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; } "
                       "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
            .arg(css(ROW_EVEN), css(ROW_ODD), css(TEXT), css(ACCENT2), css(WHITE), css(ACCENT),
                 css(BG), css(SURFACE), css(TEXT_DIM)));

    QHeaderView* rows_header = tree->verticalHeader();
    rows_header->hide();
    rows_header->setSectionResizeMode(QHeaderView::Fixed);
    rows_header->setMinimumSectionSize(kRowHeight);
    rows_header->setDefaultSectionSize(kRowHeight);

    QHeaderView* headings = tree->horizontalHeader();
    headings->setFont(theme_font(FONT_HEADER));
    headings->setHighlightSections(false);
    headings->setSectionsClickable(false);
    headings->setMinimumSectionSize(kMinimumColumnWidth);
    headings->setSectionResizeMode(QHeaderView::Interactive);
    // The last column takes the width left over, so headings and stripes span the list.
    headings->setStretchLastSection(true);
    for (int column = 0; column < PriceTableModel::kColumnCount; ++column) {
        headings->resizeSection(
            column, PriceTableModel::column_width(static_cast<PriceTableModel::Column>(column)));
    }

    tree->viewport()->installEventFilter(this);
    layout->addWidget(tree, 1);
}

void BordereauApp::_refresh_tree() {
    const Totals totals = compute_totals(rows, tva_rate(text_of(tva_var)));
    model_->reset();
    const QString currency = shown_text(currency_var->whole_text());
    lbl_ht->setText(QStringLiteral("Total HT :  ") + amount_text(totals.ht) + QLatin1Char(' ') +
                    currency);
    lbl_tva->setText(QStringLiteral("TVA       :  ") + amount_text(totals.tva) + QLatin1Char(' ') +
                     currency);
    lbl_ttc->setText(QStringLiteral("Total TTC :  ") + amount_text(totals.ttc) + QLatin1Char(' ') +
                     currency);
}

bool BordereauApp::eventFilter(QObject* watched, QEvent* event) {
    if (tree != nullptr && watched == tree->viewport() &&
        event->type() == QEvent::MouseButtonDblClick) {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        if (mouse.button() == Qt::LeftButton) {
            guard_.run(this, QStringLiteral("La ligne n'a pas pu être ouverte."),
                       [this, &mouse] { _on_double_click(mouse); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BordereauApp::_on_double_click(const QMouseEvent& event) {
    const int row = tree->rowAt(event.position().toPoint().y());
    if (row < 0) {
        return;
    }
    _open_edit_dialog(static_cast<std::size_t>(row));
}

void BordereauApp::_add_row(std::optional<JsonValue> row) {
    rows.push_back(row ? std::move(*row) : new_row());
    _refresh_tree();
}

void BordereauApp::_delete_selected() {
    const QModelIndexList selected = tree->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        dialogs_.inform(this, QStringLiteral("Info"),
                        QStringLiteral("Sélectionnez au moins une ligne."));
        return;
    }
    std::vector<std::size_t> doomed;
    doomed.reserve(static_cast<std::size_t>(selected.size()));
    for (const QModelIndex& index : selected) {
        doomed.push_back(static_cast<std::size_t>(index.row()));
    }
    rows.erase(std::move(doomed));
    _refresh_tree();
}

EditDialog* BordereauApp::_open_edit_dialog(std::size_t idx) {
    auto commit = [this](std::size_t row_index, const JsonValue& row) {
        rows.replace(row_index, row);
        _refresh_tree();
    };
    auto* dialog = new EditDialog(idx, rows[idx], dialogs_, guard_, std::move(commit), this);
    dialog->show();
    return dialog;
}

void BordereauApp::_save_json() {
    const std::optional<QString> path =
        dialogs_.save_file_name(this, QStringLiteral("Sauvegarder le projet"), kProjectFilters,
                                QStringLiteral("json"), QString());
    if (!path) {
        return;
    }
    Project project;
    project.project_name = text_of(project_name);
    project.client_name = text_of(client_name);
    project.date = text_of(date_var);
    project.currency = text_of(currency_var);
    project.tva = text_of(tva_var);
    project.rows = rows;
    save_project(file_path(*path), project);
    dialogs_.inform(this, QStringLiteral("Succès"),
                    QStringLiteral("Projet sauvegardé :\n") + *path);
}

void BordereauApp::_load_json() {
    const std::optional<QString> path =
        dialogs_.open_file_name(this, QStringLiteral("Charger un projet"), kProjectFilters);
    if (!path) {
        return;
    }
    _load_project(*path);
    dialogs_.inform(this, QStringLiteral("Succès"), QStringLiteral("Projet chargé avec succès."));
}

void BordereauApp::open_project(const QString& path) {
    guard_.run(this, kLoadFailure, [this, &path] { _load_project(path); });
}

void BordereauApp::_load_project(const QString& path) {
    // The whole file is read and checked before the window takes any of it.
    Project project = read_project(file_path(path));
    project_name->set_whole_text(QString::fromStdString(project.project_name));
    client_name->set_whole_text(QString::fromStdString(project.client_name));
    date_var->set_whole_text(QString::fromStdString(project.date));
    currency_var->set_whole_text(QString::fromStdString(project.currency));
    tva_var->set_whole_text(QString::fromStdString(project.tva));
    rows = std::move(project.rows);
    _refresh_tree();
}

void BordereauApp::_generate_excel() {
    if (rows.empty()) {
        dialogs_.warn(this, QStringLiteral("Attention"),
                      QStringLiteral("Ajoutez au moins une ligne avant de générer."));
        return;
    }
    const QString initial_name =
        QString::fromStdString(proposed_workbook_name(text_of(project_name)));
    const std::optional<QString> path =
        dialogs_.save_file_name(this, QStringLiteral("Enregistrer le fichier Excel"),
                                {{QStringLiteral("Excel"), QStringLiteral("*.xlsx")},
                                 {QStringLiteral("Tous"), QStringLiteral("*.*")}},
                                QStringLiteral("xlsx"), initial_name);
    if (!path) {
        return;
    }
    // The fields as they stand now, even where the totals labels still show older figures.
    // The workbook's own messages name the row at fault but not always the file.
    const bool written = guard_.run(
        this, QStringLiteral("Le classeur « %1 » n'a pas pu être généré.").arg(*path), [&] {
            generate_bordereau(file_path(*path), text_of(project_name), text_of(client_name),
                               text_of(date_var), text_of(currency_var), tva_rate(text_of(tva_var)),
                               rows);
        });
    if (!written) {
        return;
    }

    const QString question =
        QStringLiteral("Fichier généré :\n") + *path + QStringLiteral("\n\nOuvrir maintenant ?");
    if (!dialogs_.ask_yes_no(this, QStringLiteral("Succès"), question)) {
        return;
    }
    // The workbook is written whatever happens here, so this failure has its own sentence.
    guard_.run(this, QStringLiteral("Le fichier Excel a été généré mais n'a pas pu être ouvert."),
               [this, &path] {
                   if (!dialogs_.open_with_desktop(*path)) {
                       throw DesktopError("Aucune application n'a pu ouvrir le fichier « " +
                                          path->toStdString() + " ».");
                   }
               });
}

} // namespace bordereau
