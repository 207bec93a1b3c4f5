#pragma once

#include "model/project.h"

#include <QDialog>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace bordereau {

/// The adjustments of the total HT (prorata, discount, management fees), one line each: a
/// label as printed and a rate in percent, typed in French or English figures, negative for a
/// discount. "Valider" keeps the dialog open, saying why, while a line does not read.
class AdjustmentsDialog : public QDialog {
    Q_OBJECT

public:
    AdjustmentsDialog(const std::vector<Adjustment>& adjustments, QWidget* parent);

    /// The lines as they stand, or nothing when one has no label or a rate that is no number.
    std::optional<std::vector<Adjustment>> adjustments() const;

    QTableWidget* table() const { return table_; }
    QPushButton* add_button() const { return add_; }
    QPushButton* remove_button() const { return remove_; }
    QPushButton* accept_button() const { return accept_; }
    QLabel* error_label() const { return error_; }

private:
    void add_line(const QString& label, const QString& rate);
    void try_accept();
    // Why the line `row` (from 0) does not read, or nothing when it does.
    QString refusal(int row) const;

    QTableWidget* table_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* accept_;
    QLabel* error_;
};

} // namespace bordereau
