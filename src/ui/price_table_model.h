#pragma once

#include "model/outline.h"
#include "model/printed_number.h"
#include "model/row_fields.h"
#include "model/row_list.h"
#include "ui/row_commands.h"

#include <QAbstractTableModel>

#include <cstddef>
#include <string_view>
#include <vector>

namespace bordereau {

class ProjectDocument;

/// The rows of a ProjectDocument as a six-column table, for the view only: texts, tints and
/// which cells change. Keeps no object per cell: each text is formatted when the view asks for
/// it. Every change of the document says exactly which rows it touched, and so does the model,
/// so views keep their scroll position, selection and current row; only another project resets.
/// A section row shows its title in bold on a tinted band and its subtotal as its amount; price
/// rows are numbered through the project, section rows not, unless a price row has a price
/// number of its own: then every row shows its price number (numero), or nothing.
class PriceTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    /// The row fields (kRowFields), in their order.
    enum class Column { Num, Designation, Unite, Quantite, PrixUnit, Montant };
    static constexpr int kColumnCount = static_cast<int>(kRowFields.size());
    /// A row's note for its tooltip ("Ligne sans prix"), shown whether the cell is cut or not.
    static constexpr int kNoteRole = Qt::UserRole + 1;

    /// Shows the rows of `document`, which must outlive the model.
    explicit PriceTableModel(const ProjectDocument& document, QObject* parent = nullptr);

    const ProjectDocument& document() const { return document_; }
    /// Shows every row again, as a reset does.
    void reset();
    /// Writes quantities, prices and amounts in `figures` (window_amount, window_quantity).
    void set_figures(Figures figures);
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
    void connect_document();
    void rows_about_to_be_inserted(const Positions& positions);
    void rows_inserted(const Positions& positions);
    void rows_about_to_be_removed(const Positions& positions);
    void rows_removed(const Positions& positions, const RowList& removed);
    void rows_replaced(const Positions& positions, const RowList& previous);
    void rows_moved(const Positions& positions, int step);
    // Every row's amount cell changed (the centime rule), or the quantity cells' flags (the lock).
    void column_changed(Column column);
    // The shown rows [first, first + old_count) are replaced by new_count rows: a spread-out
    // change becomes one removal and one insertion, the document already in its final state.
    void begin_span(std::size_t first, std::size_t old_count);
    void end_span(std::size_t first, std::size_t old_count, std::size_t new_count);
    std::size_t source_row(int row) const;
    // Rows [first, end) moved to other numbers: their "#" cells changed.
    void renumbered(std::size_t first, std::size_t end);
    // The price rows with a price number changed by `added` less `removed`: when that turns the
    // "#" column from counts to numbers or back, every row's cell there changed.
    void numbered_changed(std::size_t added, std::size_t removed);
    // Rows changed from `first` on: the sections holding the row before it have new subtotals.
    void enclosing_subtotals_changed(std::size_t first);
    // The price rows at `positions` with a price number, and whether any row there is a price row.
    std::size_t numbered_at(const Positions& positions) const;
    bool prices_at(const Positions& positions) const;

    const ProjectDocument& document_;
    Figures figures_ = Figures::English;
    // Price rows with a price number, kept up to date by each change from the rows it touched.
    std::size_t numbered_ = 0;
    // Between the two halves of a spread-out change: rows of the document not yet shown, from
    // gap_at_ on.
    std::size_t gap_at_ = 0;
    std::size_t gap_ = 0;
};

} // namespace bordereau
