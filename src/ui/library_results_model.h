#pragma once

#include "library/price_library.h"
#include "model/printed_number.h"

#include <QAbstractTableModel>

#include <vector>

namespace bordereau {

/// The articles a library search found, one row each: designation, unit, last price,
/// median, count, last date and project.
class LibraryResultsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class Column { Designation, Unite, LastPrice, Median, Count, LastDate, Project };
    static constexpr int kColumnCount = 7;

    explicit LibraryResultsModel(QObject* parent = nullptr);

    /// Shows `hits` in place of the current results (a reset).
    void set_hits(std::vector<library::SearchHit> hits);
    const std::vector<library::SearchHit>& hits() const { return hits_; }
    /// Writes the prices in `figures` (window_amount).
    void set_figures(Figures figures);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString text(const library::SearchHit& hit, Column column) const;

    std::vector<library::SearchHit> hits_;
    Figures figures_ = Figures::English;
};

} // namespace bordereau
