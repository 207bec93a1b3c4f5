#pragma once

#include "progress/progress_table.h"
#include "progress/statement_recap.h"

#include <QAbstractTableModel>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>

namespace bordereau {

class ProjectDocument;

/// The rows of the open project as one progress statement shows them: the contract's quantity,
/// the previous cumulative, the cumulative to type (a quantity, or a percentage on rows billed
/// that way) and the period's amount. A typed cumulative goes to the document as one undoable
/// edit of the row; the model follows the document's changes.
class SituationsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class Column { Number, Designation, Unit, Contract, Previous, Cumulative, Period, Count };

    explicit SituationsModel(ProjectDocument& document, QObject* parent = nullptr);
    ~SituationsModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    /// The statement shown, from 1; 0 when the project has none.
    std::size_t statement() const { return statement_; }
    /// Shows statement `n` (from 1), kept within the project's statements.
    void set_statement(std::size_t n);
    /// The statement's recap; nothing when there is no statement or the rows cannot be read.
    std::optional<StatementRecap> recap() const;
    /// Why the project's progress cannot be read (the ProgressError's message), else empty.
    const QString& fault() const { return fault_; }
    /// The rows whose cumulative at the statement shown is above their contract's quantity.
    std::size_t over_runs() const;

signals:
    /// The recap, the statements or the over-runs may have changed.
    void recap_changed();

private:
    void rebuild();
    void reread(const std::vector<std::size_t>& rows);
    bool over_run(std::size_t row) const;

    ProjectDocument& document_;
    std::unique_ptr<ProgressTable> table_;
    QString fault_;
    std::size_t statement_ = 0;
};

} // namespace bordereau
