#include "ui/section_spans.h"

#include "ui/price_table_model.h"
#include "ui/project_document.h"

#include <QTableView>

#include <memory>
#include <vector>

namespace bordereau {

namespace {

// The spans the view holds, as they were last laid.
struct LaidSpans {
    std::vector<std::size_t> rows; // the section rows, in order
    bool moved = true;             // rows came, went or moved since: the view's spans are off
};

} // namespace

void follow_section_spans(QTableView& view, const PriceTableModel& model) {
    using Column = PriceTableModel::Column;
    constexpr int first = static_cast<int>(Column::Designation);
    constexpr int width = static_cast<int>(Column::PrixUnit) - first + 1;
    auto laid = std::make_shared<LaidSpans>();
    const auto moved = [laid] { laid->moved = true; };
    QObject::connect(&model, &PriceTableModel::rowsInserted, &view, moved);
    QObject::connect(&model, &PriceTableModel::rowsRemoved, &view, moved);
    QObject::connect(&model, &PriceTableModel::rowsMoved, &view, moved);
    QObject::connect(&model, &PriceTableModel::modelReset, &view, moved);
    QObject::connect(&model, &PriceTableModel::layoutChanged, &view, moved);
    // The view moves its spans with inserted and removed rows but not with moved ones, and a
    // row may become a section or stop being one: the spans are laid again from the rows after
    // each change, a few thousand at most, each found in the view's index. A change in place
    // that leaves the section rows where they were (a price typed) leaves the spans alone.
    QObject::connect(&model, &PriceTableModel::rows_changed, &view, [&view, &model, laid] {
        const RowOutline& outline = model.document().outline();
        std::vector<std::size_t> rows;
        rows.reserve(outline.section_count());
        for (std::size_t k = 0; k < outline.section_count(); ++k) {
            rows.push_back(outline.section_row(k));
        }
        if (!laid->moved && rows == laid->rows) {
            return;
        }
        if (!laid->rows.empty()) {
            view.clearSpans();
        }
        for (const std::size_t row : rows) {
            view.setSpan(static_cast<int>(row), first, 1, width);
        }
        laid->rows = std::move(rows);
        laid->moved = false;
    });
}

} // namespace bordereau
