#pragma once

#include "model/outline.h"
#include "model/printed_number.h"
#include "model/row_list.h"

#include <QAbstractTableModel>

#include <cstddef>
#include <string_view>
#include <vector>

namespace bordereau {

/// The price rows, owned here, as a six-column table. Keeps no object per cell: each text
/// is formatted when the view asks for it. Every change says exactly which rows it touched,
/// so views keep their scroll position, selection and current row; only swap_rows resets.
/// A section row shows its title in bold on a tinted band and its subtotal as its amount; price
/// rows are numbered through the project, section rows not, unless a price row has a price
/// number of its own: then every row shows its price number (numero), or nothing.
class PriceTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class Column { Num, Designation, Unite, Quantite, PrixUnit, Montant };
    static constexpr int kColumnCount = 6;
    /// A row's note for its tooltip ("Ligne sans prix"), shown whether the cell is cut or not.
    static constexpr int kNoteRole = Qt::UserRole + 1;

    explicit PriceTableModel(QObject* parent = nullptr);

    const RowList& rows() const { return rows_; }
    /// The price numbers, subtotals and blocks of the rows as they are now.
    const RowOutline& outline() const { return outline_; }

    /// Takes `rows` in place of the current ones, which come back in it (a reset).
    void swap_rows(RowList& rows);
    /// Inserts `block` before position `at`.
    void insert_rows(std::size_t at, const RowList& block);
    /// Inserts the rows of `block` so that they end at `positions` (ascending).
    void insert_rows_at(const std::vector<std::size_t>& positions, const RowList& block);
    /// Removes the rows at `positions` (ascending, each once) and returns them.
    RowList take_rows(const std::vector<std::size_t>& positions);
    /// Replaces row `i` with row `j` of `from`.
    void replace_row(std::size_t i, const RowList& from, std::size_t j);
    /// Replaces the rows at `positions` (ascending, one per row of `from`) with the rows of
    /// `from`, in order; the rows replaced come back in `from`.
    void swap_rows_at(const std::vector<std::size_t>& positions, RowList& from);
    /// Moves each row at `positions` (ascending) one place up (`step` -1) or down (+1); the
    /// rows must not be at the edge they move to.
    void move_rows(const std::vector<std::size_t>& positions, int step);
    /// Rebuilds the table from the rows as they are now.
    void reset();
    /// Writes quantities, prices and amounts in `figures` (window_amount, window_quantity).
    void set_figures(Figures figures);
    /// Shows each row's amount rounded to the centime, as the totals then count it.
    void set_centimes(bool centimes);
    /// While the buyer's rows are locked only the unit price is typed in place.
    void set_locked(bool locked);
    /// True when the "#" column shows the rows' price numbers rather than their count.
    bool shows_price_numbers() const { return numbered_ > 0; }

    /// The row member a column edits (quantite or prix_unit), empty for the other columns.
    static std::string_view edited_member(Column column);

    /// The column's starting width in pixels.
    static int column_width(Column column);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    /// Also the edit text of a price row's quantity and unit price (Qt::EditRole), the amber band
    /// of an unpriced row, and kNoteRole.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// The quantity and unit price of price rows are editable; the document writes them.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    /// After every change to the rows, whichever it was.
    void rows_changed();

private:
    bool centimes_ = false;
    bool locked_ = false;
    Figures figures_ = Figures::English;

    // Replaces a spread-out change by two plain ones over the span [first, first + old_count):
    // those rows leave, then new_count rows arrive. `change` turns rows_ into its final state;
    // `numbers_moved` when price rows came or went, so that the rows below have new numbers.
    template <typename Change>
    void replace_span(std::size_t first, std::size_t old_count, std::size_t new_count,
                      bool numbers_moved, Change change);
    std::size_t source_row(int row) const;
    // Rows [first, end) moved to other numbers: their "#" cells changed.
    void renumbered(std::size_t first, std::size_t end);
    // Counts the outline again from the rows as they are now.
    void recount();
    // The price rows with a price number changed by `added` less `removed`: when that turns the
    // "#" column from counts to numbers or back, every row's cell there changed.
    void numbered_changed(std::size_t added, std::size_t removed);
    // Rows changed from `first` on: the sections holding the row before it have new subtotals.
    void enclosing_subtotals_changed(std::size_t first);

    RowList rows_;
    RowOutline outline_;
    // Price rows with a price number, kept up to date by each change from the rows it touched.
    std::size_t numbered_ = 0;
    // Between the two halves of replace_span: rows of rows_ not yet shown, from gap_at_ on.
    std::size_t gap_at_ = 0;
    std::size_t gap_ = 0;
};

} // namespace bordereau
