#pragma once

class QTableView;

namespace bordereau {

class PriceTableModel;

/// Lays each section row's title across `view`'s cells from Désignation through Prix unitaire,
/// and keeps it so as `model`'s rows change. A list without section rows gets no span.
void follow_section_spans(QTableView& view, const PriceTableModel& model);

} // namespace bordereau
