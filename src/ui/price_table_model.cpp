#include "ui/price_table_model.h"
#include "ui/window_figures.h"

#include "buildup/resource_line.h"
#include "model/number.h"
#include "model/price_number.h"
#include "model/price_row.h"
#include "model/totals.h"
#include "ui/bidder_rows.h"
#include "ui/project_document.h"
#include "ui/shown_text.h"
#include "ui/theme.h"

#include <QBrush>
#include <QFont>

#include <algorithm>
#include <string_view>
#include <utility>

namespace bordereau {

namespace {

const RowField& field(int column) {
    return kRowFields.at(static_cast<std::size_t>(column));
}

Qt::Alignment alignment(FieldAlign align) {
    switch (align) {
    case FieldAlign::Left:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case FieldAlign::Center:
        break;
    case FieldAlign::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    }
    return Qt::AlignCenter;
}

// A designation or unit as its cell shows it. A text or a whole number's digits are cut before
// they are decoded or copied, so that a long one costs no more than a short one each time the
// view asks for it.
QString shown_member(const JsonValue& row, std::string_view member) {
    return shown_utf8_text(ShownMember(row, member).text());
}

QString cell_text(const JsonValue& row, const RowField& field, Figures figures, bool centimes) {
    switch (field.format) {
    case FieldFormat::Count:
        return {};
    case FieldFormat::Text:
        return shown_member(row, field.member);
    case FieldFormat::Quantity:
        return QString::fromStdString(window_quantity(row_quantity(row), figures));
    case FieldFormat::Money:
        // The amount has no member: it is counted from the row's factors.
        return QString::fromStdString(window_amount(
            field.member.empty() ? counted_amount(row_amount(row), centimes) : row_unit_price(row),
            figures));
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

// The buyer's mention, which stands for a price row's unit price and amount as written.
QString shown_mention(const RowList& rows, std::size_t row, PriceTableModel::Column column) {
    using Column = PriceTableModel::Column;
    if (rows.kind(row) != RowKind::Price ||
        (column != Column::PrixUnit && column != Column::Montant)) {
        return {};
    }
    return row_mention(rows.text(row));
}

// True when the ascending positions follow each other.
bool contiguous(const Positions& positions) {
    return positions.back() - positions.front() + 1 == positions.size();
}

} // namespace

PriceTableModel::PriceTableModel(const ProjectDocument& document, QObject* parent)
    : QAbstractTableModel(parent), document_(document),
      numbered_(numbered_price_rows(document.rows())) {
    connect_document();
}

void PriceTableModel::connect_document() {
    const ProjectDocument* d = &document_;
    connect(d, &ProjectDocument::rows_about_to_be_reset, this, [this] { beginResetModel(); });
    connect(d, &ProjectDocument::rows_reset, this, [this] {
        numbered_ = numbered_price_rows(document_.rows());
        endResetModel();
        emit rows_changed();
    });
    connect(d, &ProjectDocument::rows_about_to_be_inserted, this,
            &PriceTableModel::rows_about_to_be_inserted);
    connect(d, &ProjectDocument::rows_inserted, this, &PriceTableModel::rows_inserted);
    connect(d, &ProjectDocument::rows_about_to_be_removed, this,
            &PriceTableModel::rows_about_to_be_removed);
    connect(d, &ProjectDocument::rows_removed, this, &PriceTableModel::rows_removed);
    connect(d, &ProjectDocument::rows_replaced, this, &PriceTableModel::rows_replaced);
    connect(d, &ProjectDocument::run_about_to_move, this,
            [this](std::size_t first, std::size_t last, int step) {
                if (step < 0) {
                    const int neighbour = static_cast<int>(first) - 1;
                    beginMoveRows(QModelIndex(), neighbour, neighbour, QModelIndex(),
                                  static_cast<int>(last) + 1);
                } else {
                    const int neighbour = static_cast<int>(last) + 1;
                    beginMoveRows(QModelIndex(), neighbour, neighbour, QModelIndex(),
                                  static_cast<int>(first));
                }
            });
    connect(d, &ProjectDocument::run_moved, this, [this] { endMoveRows(); });
    connect(d, &ProjectDocument::rows_moved, this, &PriceTableModel::rows_moved);
    connect(d, &ProjectDocument::counting_changed, this,
            [this] { column_changed(Column::Montant); });
    // The view asks for the flags when it opens a cell; the frame of the current cell is
    // drawn again.
    connect(d, &ProjectDocument::lock_changed, this, [this] { column_changed(Column::Quantite); });
}

void PriceTableModel::column_changed(Column column) {
    const std::size_t count = document_.rows().size();
    if (count > 0) {
        const int at = static_cast<int>(column);
        emit dataChanged(index(0, at), index(static_cast<int>(count) - 1, at),
                         {Qt::DisplayRole, Qt::ToolTipRole});
    }
}

void PriceTableModel::set_figures(Figures figures) {
    if (figures == figures_) {
        return;
    }
    figures_ = figures;
    const std::size_t count = document_.rows().size();
    if (count > 0) {
        emit dataChanged(index(0, static_cast<int>(Column::Quantite)),
                         index(static_cast<int>(count) - 1, kColumnCount - 1),
                         {Qt::DisplayRole, Qt::ToolTipRole});
    }
}

void PriceTableModel::reset() {
    beginResetModel();
    numbered_ = numbered_price_rows(document_.rows());
    endResetModel();
    emit rows_changed();
}

std::size_t PriceTableModel::numbered_at(const Positions& positions) const {
    std::size_t count = 0;
    for (const std::size_t i : positions) {
        count += numbered_price_rows(document_.rows(), i, i + 1);
    }
    return count;
}

bool PriceTableModel::prices_at(const Positions& positions) const {
    return std::any_of(positions.begin(), positions.end(), [this](std::size_t i) {
        return document_.rows().kind(i) == RowKind::Price;
    });
}

void PriceTableModel::numbered_changed(std::size_t added, std::size_t removed) {
    const bool before = numbered_ > 0;
    numbered_ = numbered_ + added - removed;
    if ((numbered_ > 0) != before) {
        renumbered(0, document_.rows().size());
    }
}

void PriceTableModel::renumbered(std::size_t first, std::size_t end) {
    if (first < end) {
        emit dataChanged(index(static_cast<int>(first), 0), index(static_cast<int>(end) - 1, 0),
                         {Qt::DisplayRole, Qt::ToolTipRole});
    }
}

void PriceTableModel::enclosing_subtotals_changed(std::size_t first) {
    // The row before `first` lies in at most one chapter and one lot: the nearest chapter with
    // no lot after it, and the nearest lot.
    const RowList& rows = document_.rows();
    const RowOutline& outline = document_.outline();
    const int column = static_cast<int>(Column::Montant);
    bool chapter_seen = false;
    for (std::size_t k = outline.sections_before(std::min(first, rows.size())); k-- > 0;) {
        const std::size_t i = outline.section_row(k);
        const RowKind kind = rows.kind(i);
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

void PriceTableModel::begin_span(std::size_t first, std::size_t old_count) {
    if (old_count > 0) {
        const int top = static_cast<int>(first);
        beginRemoveRows(QModelIndex(), top, top + static_cast<int>(old_count) - 1);
    }
}

void PriceTableModel::end_span(std::size_t first, std::size_t old_count, std::size_t new_count) {
    gap_at_ = first;
    gap_ = new_count;
    if (old_count > 0) {
        endRemoveRows();
    }
    if (new_count > 0) {
        const int top = static_cast<int>(first);
        beginInsertRows(QModelIndex(), top, top + static_cast<int>(new_count) - 1);
        gap_ = 0;
        endInsertRows();
    }
    gap_ = 0;
}

void PriceTableModel::rows_about_to_be_inserted(const Positions& positions) {
    const std::size_t span = positions.back() - positions.front() + 1;
    if (contiguous(positions)) {
        const int first = static_cast<int>(positions.front());
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(span) - 1);
    } else {
        // The rows now between the first and last new positions are shown again with the new
        // ones among them: one removal and one insertion, however spread the positions are.
        begin_span(positions.front(), span - positions.size());
    }
}

void PriceTableModel::rows_inserted(const Positions& positions) {
    const std::size_t first = positions.front();
    const std::size_t span = positions.back() - first + 1;
    const bool prices = prices_at(positions);
    if (contiguous(positions)) {
        endInsertRows();
        if (prices) {
            renumbered(first + span, document_.rows().size());
        }
    } else {
        end_span(first, span - positions.size(), span);
        if (prices) {
            renumbered(first + span, document_.rows().size());
        }
    }
    numbered_changed(numbered_at(positions), 0);
    enclosing_subtotals_changed(first);
    emit rows_changed();
}

void PriceTableModel::rows_about_to_be_removed(const Positions& positions) {
    const int first = static_cast<int>(positions.front());
    if (contiguous(positions)) {
        beginRemoveRows(QModelIndex(), first, static_cast<int>(positions.back()));
    } else {
        begin_span(positions.front(), positions.back() - positions.front() + 1);
    }
}

void PriceTableModel::rows_removed(const Positions& positions, const RowList& removed) {
    const std::size_t first = positions.front();
    const bool prices = holds_price_rows(removed);
    if (contiguous(positions)) {
        endRemoveRows();
        if (prices) {
            renumbered(first, document_.rows().size());
        }
    } else {
        const std::size_t span = positions.back() - first + 1;
        end_span(first, span, span - positions.size());
        if (prices) {
            renumbered(first + span - positions.size(), document_.rows().size());
        }
    }
    numbered_changed(0, numbered_price_rows(removed));
    enclosing_subtotals_changed(first);
    emit rows_changed();
}

void PriceTableModel::rows_replaced(const Positions& positions, const RowList& previous) {
    bool numbers_moved = false;
    for (std::size_t k = 0; k < positions.size(); ++k) {
        numbers_moved = numbers_moved || (document_.rows().kind(positions[k]) == RowKind::Price) !=
                                             (previous.kind(k) == RowKind::Price);
    }
    emit dataChanged(index(static_cast<int>(positions.front()), 0),
                     index(static_cast<int>(positions.back()), kColumnCount - 1));
    if (numbers_moved) {
        renumbered(positions.back() + 1, document_.rows().size());
    }
    numbered_changed(numbered_at(positions), numbered_price_rows(previous));
    enclosing_subtotals_changed(positions.front());
    emit rows_changed();
}

void PriceTableModel::rows_moved(const Positions& positions, int step) {
    const std::size_t first = step < 0 ? positions.front() - 1 : positions.front();
    const std::size_t end = step < 0 ? positions.back() + 1 : positions.back() + 2;
    renumbered(first, end);
    // A section row among the moved ones may have gained or lost rows of its block.
    for (std::size_t i = first; i < end; ++i) {
        if (document_.rows().kind(i) != RowKind::Price) {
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
    return field(static_cast<int>(column)).table_width;
}

int PriceTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(document_.rows().size() - gap_);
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
    const RowList& rows = document_.rows();
    const RowKind kind = rows.kind(row);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        // A cut-off cell shows its whole text, up to the window's display cap, as its tooltip.
        const auto column = static_cast<Column>(index.column());
        QString text;
        if (column == Column::Num) {
            text = shows_price_numbers()
                       ? shown_utf8_text(price_number(rows.text(row)))
                       : (kind == RowKind::Price ? QString::number(document_.outline().number(row))
                                                 : QString());
        } else if (const QString mention = shown_mention(rows, row, column); !mention.isEmpty()) {
            text = mention;
        } else {
            text = kind == RowKind::Price
                       ? cell_text(rows[row], field(index.column()), figures_,
                                   document_.counts_centimes())
                       : section_cell_text(rows[row], document_.outline().subtotal(row), column,
                                           figures_);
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
        return QString::fromStdString(edit_text(rows[row], member));
    }
    case kNoteRole:
        if (is_unpriced(kind, rows.factors(row))) {
            return QStringLiteral("Ligne sans prix");
        }
        if (kind == RowKind::Price && may_hold_build_up(rows.text(row))) {
            return QStringLiteral("Prix tiré du sous-détail");
        }
        return {};
    case Qt::TextAlignmentRole:
        return static_cast<int>(alignment(field(index.column()).table_align));
    case Qt::FontRole:
        if (kind != RowKind::Price) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        // A price worked out from its build-up shows apart from a price typed as such.
        if (static_cast<Column>(index.column()) == Column::PrixUnit &&
            may_hold_build_up(rows.text(row))) {
            QFont italic;
            italic.setItalic(true);
            return italic;
        }
        return {};
    case Qt::BackgroundRole:
        if (kind != RowKind::Price) {
            return QBrush(kind == RowKind::Lot ? LOT_BG : CHAPTER_BG);
        }
        if (is_unpriced(kind, rows.factors(row))) {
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
        document_.rows().kind(source_row(index.row())) == RowKind::Price &&
        !edited_member(static_cast<Column>(index.column())).empty() &&
        !(document_.rows_locked() && static_cast<Column>(index.column()) != Column::PrixUnit &&
          !(static_cast<Column>(index.column()) == Column::Quantite &&
            quantity_is_bidders(document_.rows().text(source_row(index.row())))))) {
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
        return QString::fromUtf8(field(section).heading.data(),
                                 static_cast<qsizetype>(field(section).heading.size()));
    case Qt::TextAlignmentRole:
        return static_cast<int>(Qt::AlignCenter);
    default:
        return {};
    }
}

} // namespace bordereau
