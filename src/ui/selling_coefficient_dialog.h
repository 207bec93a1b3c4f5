#pragma once

#include "model/project.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace bordereau {

/// The project's selling coefficient K, which turns each build-up's déboursé sec into its
/// price: none, its three parts in percent (site costs, overheads, profit and contingencies),
/// or K itself. "Valider" keeps the dialog open, saying why, while a figure does not read or
/// is refused as the project file refuses it.
class SellingCoefficientDialog : public QDialog {
    Q_OBJECT

public:
    SellingCoefficientDialog(const std::optional<SellingCoefficient>& coefficient, QWidget* parent);

    /// What the dialog holds, when it reads: nothing for "Aucun".
    std::optional<std::optional<SellingCoefficient>> coefficient() const;

    QComboBox* form() const { return form_; }
    QLineEdit* part(std::size_t index) const { return parts_[index]; }
    QLineEdit* k_entry() const { return k_; }
    QLabel* error_label() const { return error_; }

private:
    void update_form();
    QString refusal() const;

    QComboBox* form_;
    QLineEdit* parts_[3];
    QLineEdit* k_;
    QLabel* error_;
};

} // namespace bordereau
