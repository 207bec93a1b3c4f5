#include "ui/section_spans.h"

#include "ui/price_table_model.h"

#include <QTableView>

namespace bordereau {

void follow_section_spans(QTableView& view, const PriceTableModel& model) {
    using Column = PriceTableModel::Column;
    constexpr int first = static_cast<int>(Column::Designation);
    constexpr int width = static_cast<int>(Column::PrixUnit) - first + 1;
    // The view moves its spans with inserted and removed rows but not with moved ones, and a
    // row may become a section or stop being one: the spans are laid again from the rows after
    // each change, a few thousand at most, each found in the view's index.
    QObject::connect(
        &model, &PriceTableModel::rows_changed, &view, [&view, &model, spans = false]() mutable {
            if (spans) {
                view.clearSpans();
            }
            spans = false;
            const RowOutline& outline = model.outline();
            for (std::size_t k = 0; k < outline.section_count(); ++k) {
                view.setSpan(static_cast<int>(outline.section_row(k)), first, 1, width);
                spans = true;
            }
        });
}

} // namespace bordereau
