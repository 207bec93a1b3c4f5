#pragma once

#include "json/json_value.h"

#include <QAbstractTableModel>
#include <QString>

#include <optional>

namespace bordereau {

/// The resource lines of one price row's build-up, for the "Sous-détail" dock's table: nature,
/// designation, unit, quantity, waste in percent, unit cost, and the line's cost (read only).
/// It holds the lines as the row's "sous_detail" holds them, every member kept, and changes
/// nothing itself: an edit is handed on by `lines_edited` with the lines it would give, and the
/// lines come back by set_lines once the project took them.
class BuildUpLinesModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class Column { Nature, Designation, Unite, Quantite, Perte, Prix, Cout };
    static constexpr int kColumnCount = 7;

    explicit BuildUpLinesModel(QObject* parent = nullptr);

    /// Shows `lines` (the elements of a "sous_detail").
    void set_lines(JsonArray lines);
    const JsonArray& lines() const { return lines_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// Reads the typed text (a nature's code, a number in French or English figures, the
    /// waste in percent) and hands on the lines it gives; refuses, by `refused`, a text
    /// that does not read.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    /// The lines with `text` read as the member of `column` of line `line`; nothing, with the
    /// reason in `refusal`, when it does not read.
    std::optional<JsonArray> edited(int line, Column column, const QString& text,
                                    QString& refusal) const;

signals:
    void lines_edited(const JsonArray& lines);
    void refused(const QString& reason);

private:
    JsonArray lines_;
};

} // namespace bordereau
