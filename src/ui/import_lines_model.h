#pragma once

#include "import/import_plan.h"

#include <QAbstractTableModel>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bordereau {

/// A field's name as the preview shows it: N°, Désignation, Unité, Quantité, Prix unitaire,
/// Montant.
QString import_field_label(ImportField field);

/// The lines of an import plan as a table: each line's number in the sheet, the kind it will
/// have (editable), why it is skipped, then the sheet's own cells column by column. It reads
/// the plan in place, so that ten thousand lines cost nothing until they are shown; the plan
/// must outlive it.
class ImportLinesModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class Column { SheetRow, Kind, Reason, FirstCell };

    explicit ImportLinesModel(ImportPlan& plan, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    /// The kind column gives its LineKind as a number for Qt::EditRole.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// Takes a LineKind (as a number) in the kind column.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    /// Gives the lines `lines` (rows of the model) the kind `kind`, as the user chose.
    void set_kinds(const std::vector<std::size_t>& lines, LineKind kind);
    /// Tells the views that the plan changed as a whole (another sheet, another mapping).
    void plan_changed();

    /// The number of the sheet's columns shown: up to the last one holding a cell or a field.
    std::uint32_t sheet_columns() const { return sheet_columns_; }

    /// A kind's name as the table and its menu show it: Prix, Lot, Chapitre, Ignorer.
    static QString kind_text(LineKind kind);

signals:
    /// A line's kind changed, by the user or by a new plan.
    void kinds_changed();

private:
    void count_columns();

    ImportPlan& plan_;
    std::uint32_t sheet_columns_ = 0;
};

} // namespace bordereau
