#pragma once

#include "ui/price_cell_delegate.h"
#include "ui/row_commands.h"

#include <QTableView>

#include <cstddef>
#include <optional>

namespace bordereau {

class Dialogs;
class PriceTableModel;
class ProjectDocument;

/// The price table in the theme: whole rows selected, section titles across the row,
/// a cut cell's whole text in its tooltip. A price row's quantity and unit price are typed in
/// place: a digit, a sign, a decimal mark or F2 opens the current cell; Return takes the number
/// and goes down to the next price row (after a unit price, to the next row without one when
/// asked), Tab and Backtab across, Escape drops it.
class PriceTableView : public QTableView {
    Q_OBJECT

public:
    /// Shows the rows of `document`, which takes each number typed as one step; a refused
    /// number is said through `dialogs`. Both must outlive the view.
    PriceTableView(ProjectDocument& document, Dialogs& dialogs, QWidget* parent = nullptr);

    /// The table's model, which the view owns.
    PriceTableModel& table_model() const { return *model_; }
    /// The selected rows, ascending.
    Positions selected_positions() const;
    /// Selects these rows, the last one current and scrolled into view.
    void select_positions(const Positions& rows);
    /// Where a row inserted "below the current row" goes: after the current row, at the end
    /// when there is none.
    std::size_t below_current() const;
    /// Selects the current row's block: a section row with the rows of its section, a price
    /// row with the block of the innermost section holding it (the row alone when none).
    void select_block();
    /// Gives the keys back to the table once a dialog is gone, even where no window manager
    /// hands the focus back.
    void take_keys();
    /// Whether Return after a unit price goes to the next price row without a price (true)
    /// or to the next price row.
    void set_return_to_unpriced(bool on) { return_to_unpriced_ = on; }
    /// Makes current the unit price of the next price row without a price after the current
    /// row, wrapping round to the first rows; false, nothing moved, when every row has one.
    bool go_to_next_unpriced();

    using QTableView::edit;

signals:
    /// Return or go_to_next_unpriced looked for a price row without a price and found none.
    void every_row_priced();

protected:
    /// Of the keys that type text, only those that begin a number open a cell; the others
    /// search the rows as before.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    // Widens the "#" column to its widest number, never below its usual width.
    void fit_number_column();
    // The first price row without a price after `row` (after none when `row` is the row
    // count), wrapping round; `row` itself last.
    std::optional<std::size_t> next_unpriced(std::size_t row) const;
    // Makes the cell at `next` current and gives the table the keys.
    void go_to(const QModelIndex& next);
    // Takes `value` into the cell at `index`, then makes the cell `move` says current.
    void enter_number(const QModelIndex& index, double value, PriceCellDelegate::Move move);

    ProjectDocument& document_;
    PriceTableModel* model_;
    bool return_to_unpriced_ = true;
};

} // namespace bordereau
