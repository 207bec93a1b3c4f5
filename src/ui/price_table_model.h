#pragma once

#include "model/row_list.h"

#include <QAbstractTableModel>

namespace bordereau {

/// The price rows as a six-column table. Holds no copy of the rows and no object per
/// cell: each text is formatted when the view asks for it.
class PriceTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class Column { Num, Designation, Unite, Quantite, PrixUnit, Montant };
    static constexpr int kColumnCount = 6;

    /// `rows` must outlive the model; call reset() after every change to it.
    explicit PriceTableModel(const RowList& rows, QObject* parent = nullptr);

    /// Rebuilds the table from the rows as they are now.
    void reset();

    /// The column's starting width in pixels.
    static int column_width(Column column);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const RowList& rows_;
};

} // namespace bordereau
