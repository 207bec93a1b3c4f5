#include "ui/import_preview_dialog.h"

#include "ui/action_guard.h"
#include "ui/import_lines_model.h"
#include "ui/shown_text.h"
#include "ui/theme.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <utility>
#include <vector>

namespace bordereau {

namespace {

constexpr LineKind kKinds[] = {LineKind::Price, LineKind::Lot, LineKind::Chapter,
                               LineKind::Skipped};
constexpr int kHeadingChars = 30;
constexpr int kRowColumnWidth = 60;
constexpr int kKindColumnWidth = 100;
constexpr int kCellColumnWidth = 140;
constexpr QSize kStartSize{1000, 680};

QLabel* plain_label(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The kind of a line, chosen from a list that applies at once.
class KindDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                          const QModelIndex& /*index*/) const override {
        auto* box = new QComboBox(parent);
        for (const LineKind kind : kKinds)
            box->addItem(ImportLinesModel::kind_text(kind), static_cast<int>(kind));
        connect(box, &QComboBox::activated, this, [this, box] {
            auto* self = const_cast<KindDelegate*>(this);
            emit self->commitData(box);
            emit self->closeEditor(box);
        });
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        box->setCurrentIndex(box->findData(index.data(Qt::EditRole)));
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentData(), Qt::EditRole);
    }
};

} // namespace

ImportPreviewDialog::ImportPreviewDialog(ImportPlan plan, ReadSheet read_sheet, ActionGuard& guard,
                                         QWidget* parent)
    : QDialog(parent), plan_(std::move(plan)), read_sheet_(std::move(read_sheet)), guard_(guard) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("import_preview"));
    setWindowTitle(QStringLiteral("Importer un bordereau — ") +
                   QString::fromStdString(plan_.sheet.file_name));
    apply_palette(*this, Surface::Dialog);
    setFont(theme_font(FONT_BODY));
    resize(kStartSize);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);

    auto* sheet_line = new QHBoxLayout;
    sheet_label_ = plain_label(this, "sheet_label");
    sheet_label_->setText(QStringLiteral("Feuille"));
    sheet_label_->setWordWrap(false);
    sheet_box_ = new QComboBox(this);
    sheet_box_->setObjectName(QStringLiteral("sheet_box"));
    apply_palette(*sheet_box_, Surface::Window);
    // When several sheets read as a bordereau, each says how many price lines it holds.
    const auto& candidates = plan_.sheet.candidates;
    for (const SheetEntry& sheet : plan_.sheet.sheets) {
        QString text = QString::fromStdString(sheet.name) +
                       (sheet.hidden ? QStringLiteral(" (masquée)") : QString());
        const auto found =
            std::find_if(candidates.begin(), candidates.end(),
                         [&sheet](const auto& one) { return one.first == sheet.name; });
        if (candidates.size() > 1 && found != candidates.end())
            text += QStringLiteral(" — %1 ligne%2 de prix")
                        .arg(found->second)
                        .arg(found->second > 1 ? QStringLiteral("s") : QString());
        sheet_box_->addItem(text, QString::fromStdString(sheet.name));
    }
    sheet_box_->setCurrentIndex(
        sheet_box_->findData(QString::fromStdString(plan_.sheet.sheet_name)));
    heading_label_ = plain_label(this, "heading_label");
    sheet_line->addWidget(sheet_label_);
    sheet_line->addWidget(sheet_box_);
    sheet_line->addSpacing(16);
    sheet_line->addWidget(heading_label_, 1);
    layout->addLayout(sheet_line);
    const bool several_sheets = plan_.sheet.sheets.size() > 1;
    sheet_label_->setVisible(several_sheets);
    sheet_box_->setVisible(several_sheets);

    auto* columns = new QGridLayout;
    constexpr int kPerLine = 3;
    for (std::size_t i = 0; i < kImportFieldCount; ++i) {
        const auto field = static_cast<ImportField>(i);
        auto* label = plain_label(this, "column_label");
        label->setText(import_field_label(field));
        label->setWordWrap(false);
        auto* box = new QComboBox(this);
        const std::string_view name = import_field_name(field);
        box->setObjectName(QStringLiteral("column_") + utf8_text(name));
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(kHeadingChars / 2);
        apply_palette(*box, Surface::Window);
        const int line = static_cast<int>(i) / kPerLine;
        const int place = (static_cast<int>(i) % kPerLine) * 2;
        columns->addWidget(label, line, place);
        columns->addWidget(box, line, place + 1);
        columns->setColumnStretch(place + 1, 1);
        column_boxes_[i] = box;
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, field](int index) { choose_column(field, index); });
    }
    layout->addLayout(columns);

    auto* hint = plain_label(this, "hint_label");
    hint->setText(QStringLiteral(
        "Changez la nature d'une ligne dans la colonne « Nature », ou de plusieurs lignes "
        "sélectionnées par le menu du clic droit."));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(css(TEXT_DIM)));
    layout->addWidget(hint);

    model_ = new ImportLinesModel(plan_, this);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("import_lines"));
    view_->setModel(model_);
    view_->setItemDelegateForColumn(static_cast<int>(ImportLinesModel::Column::Kind),
                                    new KindDelegate(view_));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::EditKeyPressed);
    view_->setWordWrap(false);
    view_->setAlternatingRowColors(true);
    // The lines as the window's table shows its rows: dark, lots and chapters on their bands.
    apply_palette(*view_, Surface::Window);
    view_->verticalHeader()->hide();
    // Every line as tall as one line of text: the view never measures ten thousand of them.
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 8);
    view_->horizontalHeader()->setDefaultSectionSize(kCellColumnWidth);
    view_->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const LineKind kind : kKinds) {
        auto* action = new QAction(ImportLinesModel::kind_text(kind), view_);
        action->setObjectName(QStringLiteral("kind_action_") + ImportLinesModel::kind_text(kind));
        connect(action, &QAction::triggered, this, [this, kind] { set_selected_kinds(kind); });
        view_->addAction(action);
    }
    layout->addWidget(view_, 1);

    counts_label_ = plain_label(this, "counts_label");
    counts_label_->setFont(theme_font(FONT_HEADER));
    skipped_label_ = plain_label(this, "skipped_label");
    header_label_ = plain_label(this, "header_label");
    layout->addWidget(counts_label_);
    layout->addWidget(skipped_label_);
    layout->addWidget(header_label_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The French texts are set here: the toolkit's translations may not be installed.
    import_button_ = buttons->button(QDialogButtonBox::Ok);
    import_button_->setText(QStringLiteral("Importer"));
    import_button_->setObjectName(QStringLiteral("import_accept"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(model_, &ImportLinesModel::kinds_changed, this, [this] { show_counts(); });
    // The lists are filled and set by the plan under signal blockers, so that a change of index
    // is always the user's.
    connect(sheet_box_, &QComboBox::currentIndexChanged, this,
            [this](int index) { choose_sheet(index); });
    show_plan();
}

ImportPreviewDialog::~ImportPreviewDialog() = default;

QComboBox* ImportPreviewDialog::column_box(ImportField field) const {
    return column_boxes_.at(static_cast<std::size_t>(field));
}

void ImportPreviewDialog::set_selected_kinds(LineKind kind) {
    std::vector<std::size_t> lines;
    for (const QModelIndex& index : view_->selectionModel()->selectedRows())
        lines.push_back(static_cast<std::size_t>(index.row()));
    model_->set_kinds(lines, kind);
}

void ImportPreviewDialog::choose_sheet(int index) {
    const QString name = sheet_box_->itemData(index).toString();
    if (name.toStdString() == plan_.sheet.sheet_name)
        return;
    const bool read =
        guard_.run(this, QStringLiteral("La feuille « %1 » n'a pas pu être lue.").arg(name),
                   [this, &name] { plan_ = read_sheet_(name.toStdString()); });
    if (!read) {
        const QSignalBlocker quiet(sheet_box_);
        sheet_box_->setCurrentIndex(
            sheet_box_->findData(QString::fromStdString(plan_.sheet.sheet_name)));
        return;
    }
    show_plan();
}

void ImportPreviewDialog::choose_column(ImportField field, int index) {
    const QVariant item = column_box(field)->itemData(index);
    const std::optional<std::uint32_t> column =
        item.isValid() ? std::optional<std::uint32_t>(item.toUInt()) : std::nullopt;
    if (column == plan_.mapping[field])
        return; // the lines' kinds, which the user may have set, stay
    set_field_column(plan_, field, column);
    model_->plan_changed();
    show_columns();
}

void ImportPreviewDialog::show_plan() {
    heading_label_->setText((plan_.heading
                                 ? QStringLiteral("En-tête de colonnes en ligne %1.")
                                       .arg(plan_.sheet.table.row(*plan_.heading).number)
                                 : QStringLiteral("Sans ligne d'en-tête : chaque ligne est lue.")) +
                            (plan_.quantity_note.empty()
                                 ? QString()
                                 : QLatin1Char(' ') + QString::fromStdString(plan_.quantity_note)));
    model_->plan_changed();
    view_->setColumnWidth(static_cast<int>(ImportLinesModel::Column::SheetRow), kRowColumnWidth);
    view_->setColumnWidth(static_cast<int>(ImportLinesModel::Column::Kind), kKindColumnWidth);
    show_columns();

    QStringList found;
    if (!plan_.header.objet.empty())
        found << QStringLiteral("Objet : ") + QString::fromStdString(plan_.header.objet);
    else if (!plan_.header.project_name.empty())
        found << QStringLiteral("Nom du projet : ") +
                     QString::fromStdString(plan_.header.project_name);
    if (!plan_.header.client_name.empty())
        found << QStringLiteral("Maître d'ouvrage : ") +
                     QString::fromStdString(plan_.header.client_name);
    if (!plan_.header.reference.empty())
        found << QStringLiteral("Référence : ") + QString::fromStdString(plan_.header.reference);
    header_label_->setText(
        found.isEmpty()
            ? QStringLiteral("Aucun objet, maître d'ouvrage ni appel d'offres au-dessus "
                             "des colonnes : le projet prend le nom du fichier.")
            : shown_text(found.join(QLatin1Char('\n'))));
}

void ImportPreviewDialog::show_columns() {
    const SheetTable& table = plan_.sheet.table;
    for (std::size_t i = 0; i < kImportFieldCount; ++i) {
        QComboBox* box = column_boxes_[i];
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItem(QStringLiteral("—"));
        for (std::uint32_t column = 0; column < model_->sheet_columns(); ++column) {
            QString text = QString::fromStdString(column_letters(column));
            const SheetCell* heading = plan_.heading ? table.cell(*plan_.heading, column) : nullptr;
            if (heading != nullptr) {
                QString words = QString::fromStdString(cell_text(table, *heading)).simplified();
                if (words.size() > kHeadingChars)
                    words = words.left(kHeadingChars) + QStringLiteral("…");
                if (!words.isEmpty())
                    text += QStringLiteral(" — ") + words;
            }
            box->addItem(text, column);
        }
        const std::optional<std::uint32_t>& column = plan_.mapping.columns[i];
        box->setCurrentIndex(column ? static_cast<int>(*column) + 1 : 0);
    }
    import_button_->setEnabled(plan_.mapping[ImportField::Designation].has_value());
    show_counts();
}

void ImportPreviewDialog::show_counts() {
    const LineCounts counts = count_lines(plan_);
    counts_label_->setText(QString::fromStdString(counts_text(counts)) + QLatin1Char('.'));
    QStringList reasons;
    for (std::size_t i = 0; i < counts.by_reason.size(); ++i) {
        if (counts.by_reason[i] > 0)
            reasons << QStringLiteral("%1 (%2)")
                           .arg(utf8_text(skip_reason_text(static_cast<SkipReason>(i))))
                           .arg(counts.by_reason[i]);
    }
    skipped_label_->setText(
        !plan_.mapping[ImportField::Designation]
            ? QStringLiteral("Choisissez la colonne de la désignation pour importer.")
        : reasons.isEmpty() ? QStringLiteral("Aucune ligne ignorée.")
                            : QStringLiteral("Ignorées : ") + reasons.join(QStringLiteral(", ")) +
                                  QLatin1Char('.'));
}

} // namespace bordereau
