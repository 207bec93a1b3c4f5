#include "ui/import_lines_model.h"

#include "ui/shown_text.h"
#include "ui/theme.h"

#include <QBrush>

#include <algorithm>

namespace bordereau {

namespace {

constexpr int kFixedColumns = static_cast<int>(ImportLinesModel::Column::FirstCell);

} // namespace

QString import_field_label(ImportField field) {
    const std::string_view label = import_row_field(field).import_label;
    return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
}

ImportLinesModel::ImportLinesModel(ImportPlan& plan, QObject* parent)
    : QAbstractTableModel(parent), plan_(plan) {
    count_columns();
}

QString ImportLinesModel::kind_text(LineKind kind) {
    switch (kind) {
    case LineKind::Price:
        return QStringLiteral("Prix");
    case LineKind::Lot:
        return QStringLiteral("Lot");
    case LineKind::Chapter:
        return QStringLiteral("Chapitre");
    case LineKind::Skipped:
        break;
    }
    return QStringLiteral("Ignorer");
}

void ImportLinesModel::count_columns() {
    std::uint32_t columns = 0;
    const SheetTable& table = plan_.sheet.table;
    for (std::size_t row = 0; row < table.row_count(); ++row) {
        const std::span<const SheetCell> cells = table.cells(row);
        if (!cells.empty())
            columns = std::max<std::uint32_t>(columns, cells.back().column + 1U);
    }
    for (const std::optional<std::uint32_t>& column : plan_.mapping.columns) {
        if (column)
            columns = std::max(columns, *column + 1);
    }
    sheet_columns_ = columns;
}

int ImportLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(plan_.lines.size());
}

int ImportLinesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kFixedColumns + static_cast<int>(sheet_columns_);
}

QVariant ImportLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const PlannedLine& line = plan_.lines[static_cast<std::size_t>(index.row())];
    const SheetTable& table = plan_.sheet.table;
    switch (role) {
    case Qt::DisplayRole:
        break;
    case Qt::EditRole:
        if (index.column() == static_cast<int>(Column::Kind))
            return static_cast<int>(line.kind);
        break;
    case Qt::BackgroundRole:
        if (line.kind == LineKind::Lot)
            return QBrush(LOT_BG);
        if (line.kind == LineKind::Chapter)
            return QBrush(CHAPTER_BG);
        return {};
    case Qt::ForegroundRole:
        return line.kind == LineKind::Skipped ? QBrush(TEXT_DIM) : QBrush(TEXT);
    default:
        return {};
    }
    switch (static_cast<Column>(std::min(index.column(), kFixedColumns))) {
    case Column::SheetRow:
        return QString::number(table.row(line.row).number);
    case Column::Kind:
        return kind_text(line.kind);
    case Column::Reason: {
        const std::string_view reason = skip_reason_text(line.reason);
        return QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size()));
    }
    case Column::FirstCell:
        break;
    }
    const SheetCell* cell =
        table.cell(line.row, static_cast<std::uint32_t>(index.column() - kFixedColumns));
    if (cell == nullptr)
        return {};
    if (cell->kind == SheetCell::Kind::Text)
        return shown_utf8_text(table.text(cell->text));
    return QString::fromStdString(cell_text(table, *cell));
}

QVariant ImportLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (static_cast<Column>(std::min(section, kFixedColumns))) {
    case Column::SheetRow:
        return QStringLiteral("Ligne");
    case Column::Kind:
        return QStringLiteral("Nature");
    case Column::Reason:
        return QStringLiteral("Motif");
    case Column::FirstCell:
        break;
    }
    const auto column = static_cast<std::uint32_t>(section - kFixedColumns);
    QString heading = QString::fromStdString(column_letters(column));
    for (std::size_t i = 0; i < kImportFieldCount; ++i) {
        if (plan_.mapping.columns[i] == column)
            heading += QStringLiteral(" · ") + import_field_label(static_cast<ImportField>(i));
    }
    return heading;
}

Qt::ItemFlags ImportLinesModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == static_cast<int>(Column::Kind))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool ImportLinesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole ||
        index.column() != static_cast<int>(Column::Kind))
        return false;
    bool number = false;
    const int kind = value.toInt(&number);
    if (!number || kind < 0 || kind > static_cast<int>(LineKind::Skipped))
        return false;
    set_kinds({static_cast<std::size_t>(index.row())}, static_cast<LineKind>(kind));
    return true;
}

void ImportLinesModel::set_kinds(const std::vector<std::size_t>& lines, LineKind kind) {
    if (lines.empty())
        return;
    for (const std::size_t line : lines)
        set_line_kind(plan_, line, kind);
    const auto [first, last] = std::minmax_element(lines.begin(), lines.end());
    // A kind shows in the whole line: its colour and its reason.
    emit dataChanged(index(static_cast<int>(*first), 0),
                     index(static_cast<int>(*last), columnCount() - 1));
    emit kinds_changed();
}

void ImportLinesModel::plan_changed() {
    beginResetModel();
    count_columns();
    endResetModel();
    emit kinds_changed();
}

} // namespace bordereau
