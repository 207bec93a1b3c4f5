#include "ui/price_table_view.h"

#include "ui/price_table_model.h"
#include "ui/section_spans.h"
#include "ui/theme.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <utility>
#include <vector>

namespace bordereau {

namespace {

constexpr int kRowHeight = 28;
constexpr int kMinimumColumnWidth = 40;

// A cell cut short by its column shows its whole text, as the table shows texts, in a tooltip.
class CutCellTips : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event == nullptr || event->type() != QEvent::ToolTip) {
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        }
        const QString text = index.data(Qt::ToolTipRole).toString();
        const int room = option.rect.width() - 8;
        if (text.isEmpty() || option.fontMetrics.horizontalAdvance(text) <= room) {
            QToolTip::hideText();
            return true;
        }
        // Escaped into a paragraph that keeps blanks, so the text shows as it is, never as markup.
        const QString plain = QStringLiteral("<p style='white-space:pre-wrap'>") +
                              text.toHtmlEscaped() + QStringLiteral("</p>");
        QToolTip::showText(event->globalPos(), plain, view->viewport(), option.rect);
        return true;
    }
};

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

PriceTableView::PriceTableView(PriceTableModel& model, QWidget* parent)
    : QTableView(parent), model_(model) {
    setObjectName(QStringLiteral("tree"));
    setObjectName(QStringLiteral("tree"));
    setModel(&model);
    follow_section_spans(*this, model);
    setFont(theme_font(FONT_BODY));
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setWordWrap(false);
    setAlternatingRowColors(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table instead of walking its cells.
    setTabKeyNavigation(false);
    setItemDelegate(new CutCellTips(this));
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
    // The last column takes the width left over, so headings and stripes span the list.
    headings->setStretchLastSection(true);
    for (int column = 0; column < PriceTableModel::kColumnCount; ++column) {
        headings->resizeSection(
            column, PriceTableModel::column_width(static_cast<PriceTableModel::Column>(column)));
    }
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
            model_.index(static_cast<int>(first), 0),
            model_.index(static_cast<int>(last), PriceTableModel::kColumnCount - 1)));
    }
    QItemSelectionModel* selection_model = selectionModel();
    selection_model->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!selected.empty()) {
        const QModelIndex current = model_.index(static_cast<int>(selected.back()), 0);
        selection_model->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        scrollTo(current);
    }
}

} // namespace bordereau
