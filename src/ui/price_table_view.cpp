#include "ui/price_table_view.h"

#include "model/price_row.h"
#include "model/totals.h"
#include "ui/bidder_rows.h"
#include "ui/dialogs.h"
#include "ui/price_table_model.h"
#include "ui/project_document.h"
#include "ui/section_spans.h"
#include "ui/theme.h"
#include "ui/typed_number.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace bordereau {

namespace {

constexpr int kRowHeight = 28;
constexpr int kMinimumColumnWidth = 40;
// Room on each side of a row's number, as the cells draw their text.
constexpr int kNumberPadding = 8;

// The first character of a number as people type it: an ASCII digit, a sign or a decimal mark.
bool begins_number(const QString& text) {
    if (text.size() != 1) {
        return false;
    }
    const char16_t c = text.at(0).unicode();
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u',' || c == u'.';
}

// The runs of neighbouring positions, as (first, last) pairs.
std::vector<std::pair<std::size_t, std::size_t>> runs_of(const Positions& rows) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (const std::size_t row : rows) {
        if (!runs.empty() && runs.back().second + 1 == row) {
            runs.back().second = row;
        } else {
            runs.emplace_back(row, row);
        }
    }
    return runs;
}

} // namespace

PriceTableView::PriceTableView(ProjectDocument& document, Dialogs& dialogs, QWidget* parent)
    : QTableView(parent), document_(document), model_(new PriceTableModel(document, this)) {
    setObjectName(QStringLiteral("price_table"));
    setModel(model_);
    follow_section_spans(*this, *model_);
    setFont(theme_font(FONT_BODY));
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setWordWrap(false);
    setAlternatingRowColors(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Double-click and Return stay the edit dialog's; only keys open a cell, and only the
    // cells the model makes editable.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Tab leaves the table instead of walking its cells.
    setTabKeyNavigation(false);
    auto* cells = new PriceCellDelegate(this);
    setItemDelegate(cells);
    connect(cells, &PriceCellDelegate::number_entered, this,
            [this](const QPersistentModelIndex& index, double value, PriceCellDelegate::Move move) {
                enter_number(index, value, move);
            });
    connect(cells, &PriceCellDelegate::number_refused, this, [this, &dialogs](const QString& text) {
        dialogs.error(window(), QStringLiteral("Erreur"), number_refusal(text));
    });
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setStyleSheet(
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

    QHeaderView* rows_header = verticalHeader();
    rows_header->hide();
    rows_header->setSectionResizeMode(QHeaderView::Fixed);
    rows_header->setMinimumSectionSize(kRowHeight);
    rows_header->setDefaultSectionSize(kRowHeight);

    QHeaderView* headings = horizontalHeader();
    headings->setFont(theme_font(FONT_HEADER));
    headings->setHighlightSections(false);
    headings->setSectionsClickable(false);
    headings->setMinimumSectionSize(kMinimumColumnWidth);
    headings->setSectionResizeMode(QHeaderView::Interactive);
    for (int column = 0; column < PriceTableModel::kColumnCount; ++column) {
        headings->resizeSection(
            column, PriceTableModel::column_width(static_cast<PriceTableModel::Column>(column)));
    }
    // The designation takes the width the others leave, so that a wider window shows more of
    // the texts, and headings and stripes span the list.
    headings->setSectionResizeMode(static_cast<int>(PriceTableModel::Column::Designation),
                                   QHeaderView::Stretch);
    connect(model_, &QAbstractItemModel::modelReset, this, &PriceTableView::fit_number_column);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &PriceTableView::fit_number_column);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &PriceTableView::fit_number_column);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &PriceTableView::fit_number_column);
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& top_left) {
        if (top_left.column() == static_cast<int>(PriceTableModel::Column::Num)) {
            fit_number_column();
        }
    });
    fit_number_column();
}

void PriceTableView::fit_number_column() {
    constexpr int kNumber = static_cast<int>(PriceTableModel::Column::Num);
    const QFontMetrics plain(font());
    int widest = PriceTableModel::column_width(PriceTableModel::Column::Num);
    for (int row = 0, rows = model_->rowCount(); row < rows; ++row) {
        const QModelIndex cell = model_->index(row, kNumber);
        const QString number = cell.data().toString();
        if (number.isEmpty()) {
            continue;
        }
        // Section rows draw their number in a font of their own.
        const QVariant own_font = cell.data(Qt::FontRole);
        const int advance = own_font.isValid()
                                ? QFontMetrics(own_font.value<QFont>()).horizontalAdvance(number)
                                : plain.horizontalAdvance(number);
        widest = std::max(widest, advance + 2 * kNumberPadding);
    }
    horizontalHeader()->resizeSection(kNumber, widest);
}

bool PriceTableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (trigger == AnyKeyPressed && event != nullptr && event->type() == QEvent::KeyPress &&
        !begins_number(static_cast<QKeyEvent*>(event)->text())) {
        return false;
    }
    // The quantity is the buyer's while the rows are locked: the key says why nothing opens.
    if ((trigger == AnyKeyPressed || trigger == EditKeyPressed) && index.isValid() &&
        static_cast<PriceTableModel::Column>(index.column()) == PriceTableModel::Column::Quantite &&
        document_.rows().kind(static_cast<std::size_t>(index.row())) == RowKind::Price &&
        document_.rows_locked() &&
        !quantity_is_bidders(document_.rows().text(static_cast<std::size_t>(index.row())))) {
        document_.allows_row_changes();
        return false;
    }
    return QTableView::edit(index, trigger, event);
}

void PriceTableView::enter_number(const QModelIndex& index, double value,
                                  PriceCellDelegate::Move move) {
    if (!index.isValid()) {
        return;
    }
    const auto row = static_cast<std::size_t>(index.row());
    const auto column = static_cast<PriceTableModel::Column>(index.column());
    document_.set_number(row, PriceTableModel::edited_member(column), value);
    QModelIndex next = index;
    switch (move) {
    case PriceCellDelegate::Move::NextRow: {
        if (return_to_unpriced_ && column == PriceTableModel::Column::PrixUnit) {
            if (const std::optional<std::size_t> unpriced = next_unpriced(row)) {
                next = model_->index(static_cast<int>(*unpriced), index.column());
                break;
            }
            emit every_row_priced();
        }
        // Section rows hold no numbers: the next price row below, if any, takes the next one.
        const RowList& rows = document_.rows();
        for (std::size_t below = row + 1; below < rows.size(); ++below) {
            if (rows.kind(below) == RowKind::Price) {
                next = model_->index(static_cast<int>(below), index.column());
                break;
            }
        }
        break;
    }
    case PriceCellDelegate::Move::Right:
        next = model_->index(index.row(), std::min(index.column() + 1, model_->columnCount() - 1));
        break;
    case PriceCellDelegate::Move::Left:
        next = model_->index(index.row(), std::max(index.column() - 1, 0));
        break;
    case PriceCellDelegate::Move::Stay:
        return;
    }
    go_to(next);
}

void PriceTableView::go_to(const QModelIndex& next) {
    selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
    scrollTo(next);
    setFocus();
}

std::optional<std::size_t> PriceTableView::next_unpriced(std::size_t row) const {
    const RowList& rows = document_.rows();
    const std::size_t count = rows.size();
    if (rows.unpriced_count() == 0) {
        return std::nullopt;
    }
    for (std::size_t step = 1; step <= count + 1; ++step) {
        const std::size_t at = (row + step) % (count + 1);
        if (at < count && is_unpriced(rows.kind(at), rows.factors(at))) {
            return at;
        }
    }
    return std::nullopt;
}

bool PriceTableView::go_to_next_unpriced() {
    const QModelIndex current = currentIndex();
    const std::size_t from =
        current.isValid() ? static_cast<std::size_t>(current.row()) : document_.rows().size();
    const std::optional<std::size_t> unpriced = next_unpriced(from);
    if (!unpriced) {
        emit every_row_priced();
        return false;
    }
    go_to(model_->index(static_cast<int>(*unpriced),
                        static_cast<int>(PriceTableModel::Column::PrixUnit)));
    return true;
}

Positions PriceTableView::selected_positions() const {
    Positions selected;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            selected.push_back(static_cast<std::size_t>(row));
        }
    }
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    return selected;
}

void PriceTableView::select_positions(const Positions& selected) {
    QItemSelection selection;
    for (const auto& [first, last] : runs_of(selected)) {
        selection.append(QItemSelectionRange(
            model_->index(static_cast<int>(first), 0),
            model_->index(static_cast<int>(last), PriceTableModel::kColumnCount - 1)));
    }
    QItemSelectionModel* selection_model = selectionModel();
    selection_model->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!selected.empty()) {
        const QModelIndex current = model_->index(static_cast<int>(selected.back()), 0);
        selection_model->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        scrollTo(current);
    }
}

std::size_t PriceTableView::below_current() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? static_cast<std::size_t>(current.row()) + 1
                             : document_.rows().size();
}

void PriceTableView::select_block() {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return;
    }
    const RowOutline& outline = document_.outline();
    const std::size_t first = outline.block_start(static_cast<std::size_t>(current.row()));
    Positions block(outline.block_end(first) - first);
    std::iota(block.begin(), block.end(), first);
    select_positions(block);
}

void PriceTableView::take_keys() {
    window()->activateWindow();
    setFocus();
}

} // namespace bordereau
