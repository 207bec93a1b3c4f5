#pragma once

#include "ui/row_commands.h"

#include <QTableView>

namespace bordereau {

class PriceTableModel;

/// The price table ("tree") in the theme: whole rows selected, section titles across the row,
/// a cut cell's whole text in its tooltip.
class PriceTableView : public QTableView {
    Q_OBJECT

public:
    /// Shows `model`, which must outlive the view.
    explicit PriceTableView(PriceTableModel& model, QWidget* parent = nullptr);

    /// The selected rows, ascending.
    Positions selected_positions() const;
    /// Selects these rows, the last one current and scrolled into view.
    void select_positions(const Positions& rows);

private:
    PriceTableModel& model_;
};

} // namespace bordereau
