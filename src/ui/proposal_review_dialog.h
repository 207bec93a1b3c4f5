#pragma once

#include "library/price_library.h"
#include "model/printed_number.h"

#include <QDialog>

#include <vector>

class QPushButton;
class QTableWidget;

namespace bordereau {

/// The review of proposed prices, in the library's order (the rows below a full score first):
/// one line per proposal with a check box and the row's number, its unit, the row's and the
/// article's designations in full side by side (they take the width the dialog gains), the
/// price, and the score with the doubt that leaves a proposal unchecked at first. Of a row's
/// best article and its close rival, checking one unchecks the other. Space checks or unchecks
/// the current line; Return, like "Accepter les lignes cochées" (the default button), accepts
/// the checked ones; "Tout accepter" checks each row's best article and accepts; "Annuler"
/// rejects.
class ProposalReviewDialog : public QDialog {
    Q_OBJECT

public:
    ProposalReviewDialog(std::vector<library::Proposal> proposals, Figures figures,
                         QWidget* parent);

    /// The proposals checked, in their order.
    std::vector<library::Proposal> checked() const;
    /// Checks or unchecks the line of proposal `i`.
    void set_checked(std::size_t i, bool on);

    QTableWidget* table() const { return table_; }
    QPushButton* accept_all_button() const { return accept_all_; }
    QPushButton* accept_checked_button() const { return accept_checked_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool is_checked(std::size_t i) const;
    // Keeps one line checked at most among a row's proposals, the one just checked.
    void keep_one_for_the_row(std::size_t i);

    std::vector<library::Proposal> proposals_;
    QTableWidget* table_ = nullptr;
    QPushButton* accept_all_ = nullptr;
    QPushButton* accept_checked_ = nullptr;
};

} // namespace bordereau
