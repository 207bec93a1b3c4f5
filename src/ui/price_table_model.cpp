#include "ui/price_table_model.h"
#include "ui/window_figures.h"

#include "model/number.h"
#include "model/price_number.h"
#include "model/price_row.h"
#include "model/totals.h"
#include "ui/shown_text.h"
#include "ui/theme.h"

#include <QBrush>
#include <QFont>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace bordereau {

namespace {

struct ColumnInfo {
    const char* heading; // UTF-8
    int width;
    Qt::Alignment alignment;
};

constexpr std::array<ColumnInfo, PriceTableModel::kColumnCount> kColumns{{
    {"#", 40, Qt::AlignCenter},
    {"Désignation", 320, Qt::AlignLeft | Qt::AlignVCenter},
    {"Unité", 70, Qt::AlignCenter},
    {"Quantité", 90, Qt::AlignCenter},
    {"Prix Unitaire", 110, Qt::AlignCenter},
    {"Montant HT", 110, Qt::AlignCenter},
}};

const ColumnInfo& info(int column) {
    return kColumns.at(static_cast<std::size_t>(column));
}

// A designation or unit as its cell shows it. A text or a whole number's digits are cut before
// they are decoded or copied, so that a long one costs no more than a short one each time the
// view asks for it.
QString shown_member(const JsonValue& row, std::string_view member) {
    return shown_utf8_text(ShownMember(row, member).text());
}

QString cell_text(const JsonValue& row, PriceTableModel::Column column, Figures figures,
                  bool centimes) {
    using Column = PriceTableModel::Column;
    switch (column) {
    case Column::Num:
        return {};
    case Column::Designation:
        return shown_member(row, kDesignation);
    case Column::Unite:
        return shown_member(row, kUnite);
    case Column::Quantite:
        return QString::fromStdString(window_quantity(row_quantity(row), figures));
    case Column::PrixUnit:
        return QString::fromStdString(window_amount(row_unit_price(row), figures));
    case Column::Montant:
        return QString::fromStdString(
            window_amount(counted_amount(row_amount(row), centimes), figures));
    }
    return {};
}

// A section row shows its title and its subtotal only.
QString section_cell_text(const JsonValue& row, double subtotal, PriceTableModel::Column column,
                          Figures figures) {
    using Column = PriceTableModel::Column;
    switch (column) {
    case Column::Designation:
        return shown_member(row, kDesignation);
    case Column::Montant:
        return QString::fromStdString(window_amount(subtotal, figures));
    default:
        return {};
    }
}

// Section rows take no number: the rows below a change keep theirs unless price rows came or went.
bool holds_price_rows(const RowList& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows.kind(i) == RowKind::Price) {
            return true;
        }
    }
    return false;
}

// True when the ascending positions follow each other.
bool contiguous(const std::vector<std::size_t>& positions) {
    return positions.back() - positions.front() + 1 == positions.size();
}

} // namespace

PriceTableModel::PriceTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void PriceTableModel::set_figures(Figures figures) {
    if (figures == figures_) {
        return;
    }
    figures_ = figures;
    if (!rows_.empty()) {
        emit dataChanged(index(0, static_cast<int>(Column::Quantite)),
                         index(static_cast<int>(rows_.size()) - 1, kColumnCount - 1),
                         {Qt::DisplayRole, Qt::ToolTipRole});
    }
}

void PriceTableModel::set_centimes(bool centimes) {
    if (centimes == centimes_) {
        return;
    }
    centimes_ = centimes;
    rows_.keep_centime_amounts(centimes);
    recount();
    if (!rows_.empty()) {
        const int column = static_cast<int>(Column::Montant);
        emit dataChanged(index(0, column), index(static_cast<int>(rows_.size()) - 1, column),
                         {Qt::DisplayRole, Qt::ToolTipRole});
    }
}

void PriceTableModel::set_locked(bool locked) {
    if (locked == locked_) {
        return;
    }
    locked_ = locked;
    // The view asks for the flags when it opens a cell; the frame of the current cell is
    // drawn again.
    if (!rows_.empty()) {
        const int column = static_cast<int>(Column::Quantite);
        emit dataChanged(index(0, column), index(static_cast<int>(rows_.size()) - 1, column));
    }
}

void PriceTableModel::reset() {
    beginResetModel();
    recount();
    numbered_ = numbered_price_rows(rows_);
    endResetModel();
    emit rows_changed();
}

void PriceTableModel::swap_rows(RowList& rows) {
    beginResetModel();
    std::swap(rows_, rows);
    // Only the shown rows keep their rounded amounts: those given back may wait in the history.
    rows_.keep_centime_amounts(centimes_);
    rows.keep_centime_amounts(false);
    recount();
    numbered_ = numbered_price_rows(rows_);
    endResetModel();
    emit rows_changed();
}

void PriceTableModel::numbered_changed(std::size_t added, std::size_t removed) {
    const bool before = numbered_ > 0;
    numbered_ = numbered_ + added - removed;
    if ((numbered_ > 0) != before) {
        renumbered(0, rows_.size());
    }
}

void PriceTableModel::renumbered(std::size_t first, std::size_t end) {
    if (first < end) {
        emit dataChanged(index(static_cast<int>(first), 0), index(static_cast<int>(end) - 1, 0),
                         {Qt::DisplayRole, Qt::ToolTipRole});
    }
}

void PriceTableModel::recount() {
    outline_ = RowOutline(rows_, centimes_);
}

void PriceTableModel::enclosing_subtotals_changed(std::size_t first) {
    // The row before `first` lies in at most one chapter and one lot: the nearest chapter with
    // no lot after it, and the nearest lot.
    const int column = static_cast<int>(Column::Montant);
    bool chapter_seen = false;
    for (std::size_t k = outline_.sections_before(std::min(first, rows_.size())); k-- > 0;) {
        const std::size_t i = outline_.section_row(k);
        const RowKind kind = rows_.kind(i);
        if (kind == RowKind::Chapter && chapter_seen) {
            continue;
        }
        const QModelIndex cell = index(static_cast<int>(i), column);
        emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::ToolTipRole});
        if (kind == RowKind::Lot) {
            return;
        }
        chapter_seen = true;
    }
}

void PriceTableModel::insert_rows(std::size_t at, const RowList& block) {
    if (block.empty()) {
        return;
    }
    const int first = static_cast<int>(at);
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(block.size()) - 1);
    rows_.insert(at, block);
    recount();
    endInsertRows();
    if (holds_price_rows(block)) {
        renumbered(at + block.size(), rows_.size());
    }
    numbered_changed(numbered_price_rows(block), 0);
    enclosing_subtotals_changed(at);
    emit rows_changed();
}

template <typename Change>
void PriceTableModel::replace_span(std::size_t first, std::size_t old_count, std::size_t new_count,
                                   bool numbers_moved, Change change) {
    const int top = static_cast<int>(first);
    if (old_count > 0) {
        beginRemoveRows(QModelIndex(), top, top + static_cast<int>(old_count) - 1);
    }
    change();
    recount();
    gap_at_ = first;
    gap_ = new_count;
    if (old_count > 0) {
        endRemoveRows();
    }
    if (new_count > 0) {
        beginInsertRows(QModelIndex(), top, top + static_cast<int>(new_count) - 1);
        gap_ = 0;
        endInsertRows();
    }
    gap_ = 0;
    if (old_count != new_count && numbers_moved) {
        renumbered(first + new_count, rows_.size());
    }
    enclosing_subtotals_changed(first);
    emit rows_changed();
}

void PriceTableModel::insert_rows_at(const std::vector<std::size_t>& positions,
                                     const RowList& block) {
    if (positions.empty()) {
        return;
    }
    if (contiguous(positions)) {
        insert_rows(positions.front(), block);
        return;
    }
    // The rows now between the first and last new positions are shown again with the new
    // ones among them: one removal and one insertion, however spread the positions are.
    const std::size_t span = positions.back() - positions.front() + 1;
    replace_span(positions.front(), span - positions.size(), span, holds_price_rows(block),
                 [&] { rows_.insert_at(positions, block); });
    numbered_changed(numbered_price_rows(block), 0);
}

RowList PriceTableModel::take_rows(const std::vector<std::size_t>& positions) {
    RowList taken = rows_.picked(positions);
    if (positions.empty()) {
        return taken;
    }
    if (contiguous(positions)) {
        const int first = static_cast<int>(positions.front());
        beginRemoveRows(QModelIndex(), first, static_cast<int>(positions.back()));
        rows_.erase(positions);
        recount();
        endRemoveRows();
        if (holds_price_rows(taken)) {
            renumbered(positions.front(), rows_.size());
        }
        numbered_changed(0, numbered_price_rows(taken));
        enclosing_subtotals_changed(positions.front());
        emit rows_changed();
        return taken;
    }
    const std::size_t span = positions.back() - positions.front() + 1;
    replace_span(positions.front(), span, span - positions.size(), holds_price_rows(taken),
                 [&] { rows_.erase(positions); });
    numbered_changed(0, numbered_price_rows(taken));
    return taken;
}

void PriceTableModel::replace_row(std::size_t i, const RowList& from, std::size_t j) {
    const bool numbers_moved =
        (rows_.kind(i) == RowKind::Price) != (from.kind(j) == RowKind::Price);
    const std::size_t removed = numbered_price_rows(rows_, i, i + 1);
    const bool same_kind = rows_.kind(i) == from.kind(j);
    rows_.replace(i, from, j);
    if (same_kind) {
        outline_.recount_subtotals(rows_, centimes_, {i});
    } else {
        recount();
    }
    const int row = static_cast<int>(i);
    emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
    if (numbers_moved) {
        renumbered(i + 1, rows_.size());
    }
    numbered_changed(numbered_price_rows(rows_, i, i + 1), removed);
    enclosing_subtotals_changed(i);
    emit rows_changed();
}

void PriceTableModel::swap_rows_at(const std::vector<std::size_t>& positions, RowList& from) {
    if (positions.empty()) {
        return;
    }
    bool numbers_moved = false;
    bool same_kinds = true;
    for (std::size_t k = 0; k < positions.size(); ++k) {
        const RowKind kind = rows_.kind(positions[k]);
        numbers_moved =
            numbers_moved || (kind == RowKind::Price) != (from.kind(k) == RowKind::Price);
        same_kinds = same_kinds && kind == from.kind(k);
    }
    const std::size_t added = numbered_price_rows(from);
    rows_.swap_at(positions, from);
    // Rows that keep their kinds leave the sections as they were: only subtotals change.
    if (same_kinds) {
        outline_.recount_subtotals(rows_, centimes_, positions);
    } else {
        recount();
    }
    emit dataChanged(index(static_cast<int>(positions.front()), 0),
                     index(static_cast<int>(positions.back()), kColumnCount - 1));
    if (numbers_moved) {
        renumbered(positions.back() + 1, rows_.size());
    }
    numbered_changed(added, numbered_price_rows(from));
    enclosing_subtotals_changed(positions.front());
    emit rows_changed();
}

void PriceTableModel::move_rows(const std::vector<std::size_t>& positions, int step) {
    // Each run of neighbouring rows trades places with the one row beside it, which moves
    // to the run's other end.
    std::size_t run_start = 0;
    while (run_start < positions.size()) {
        std::size_t run_end = run_start;
        while (run_end + 1 < positions.size() && positions[run_end + 1] == positions[run_end] + 1) {
            ++run_end;
        }
        const std::size_t first = positions[run_start];
        const std::size_t last = positions[run_end];
        if (step < 0) {
            const int neighbour = static_cast<int>(first) - 1;
            beginMoveRows(QModelIndex(), neighbour, neighbour, QModelIndex(),
                          static_cast<int>(last) + 1);
            rows_.rotate(first - 1, first, last + 1);
        } else {
            const int neighbour = static_cast<int>(last) + 1;
            beginMoveRows(QModelIndex(), neighbour, neighbour, QModelIndex(),
                          static_cast<int>(first));
            rows_.rotate(first, last + 1, last + 2);
        }
        endMoveRows();
        run_start = run_end + 1;
    }
    recount();
    const std::size_t first = step < 0 ? positions.front() - 1 : positions.front();
    const std::size_t end = step < 0 ? positions.back() + 1 : positions.back() + 2;
    renumbered(first, end);
    // A section row among the moved ones may have gained or lost rows of its block.
    for (std::size_t i = first; i < end; ++i) {
        if (rows_.kind(i) != RowKind::Price) {
            const int column = static_cast<int>(Column::Montant);
            emit dataChanged(index(static_cast<int>(first), column),
                             index(static_cast<int>(end) - 1, column),
                             {Qt::DisplayRole, Qt::ToolTipRole});
            break;
        }
    }
    enclosing_subtotals_changed(first);
    emit rows_changed();
}

int PriceTableModel::column_width(Column column) {
    return info(static_cast<int>(column)).width;
}

int PriceTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size() - gap_);
}

std::size_t PriceTableModel::source_row(int row) const {
    const auto shown = static_cast<std::size_t>(row);
    return shown >= gap_at_ ? shown + gap_ : shown;
}

int PriceTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant PriceTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const std::size_t row = source_row(index.row());
    const RowKind kind = rows_.kind(row);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        // A cut-off cell shows its whole text, up to the window's display cap, as its tooltip.
        const auto column = static_cast<Column>(index.column());
        QString text;
        if (column == Column::Num) {
            text =
                shows_price_numbers()
                    ? shown_utf8_text(price_number(rows_.text(row)))
                    : (kind == RowKind::Price ? QString::number(outline_.number(row)) : QString());
        } else {
            text = kind == RowKind::Price
                       ? cell_text(rows_[row], column, figures_, centimes_)
                       : section_cell_text(rows_[row], outline_.subtotal(row), column, figures_);
        }
        if (role == Qt::ToolTipRole && text.isEmpty()) {
            return {};
        }
        return text;
    }
    case Qt::EditRole: {
        const std::string_view member = edited_member(static_cast<Column>(index.column()));
        if (kind != RowKind::Price || member.empty()) {
            return {};
        }
        return QString::fromStdString(edit_text(rows_[row], member));
    }
    case kNoteRole:
        if (is_unpriced(kind, rows_.factors(row))) {
            return QStringLiteral("Ligne sans prix");
        }
        return {};
    case Qt::TextAlignmentRole:
        return static_cast<int>(info(index.column()).alignment);
    case Qt::FontRole:
        if (kind != RowKind::Price) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::BackgroundRole:
        if (kind != RowKind::Price) {
            return QBrush(kind == RowKind::Lot ? LOT_BG : CHAPTER_BG);
        }
        if (is_unpriced(kind, rows_.factors(row))) {
            return QBrush(UNPRICED_BG);
        }
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags PriceTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) &&
        rows_.kind(source_row(index.row())) == RowKind::Price &&
        !edited_member(static_cast<Column>(index.column())).empty() &&
        !(locked_ && static_cast<Column>(index.column()) != Column::PrixUnit)) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

std::string_view PriceTableModel::edited_member(Column column) {
    switch (column) {
    case Column::Quantite:
        return kQuantite;
    case Column::PrixUnit:
        return kPrixUnit;
    default:
        return {};
    }
}

QVariant PriceTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromUtf8(info(section).heading);
    case Qt::TextAlignmentRole:
        return static_cast<int>(Qt::AlignCenter);
    default:
        return {};
    }
}

} // namespace bordereau
