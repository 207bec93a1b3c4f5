#pragma once

#include "library/price_library.h"
#include "model/printed_number.h"

#include <QDialog>

#include <vector>

class QPushButton;
class QTableWidget;

namespace bordereau {

/// The review of proposed prices: one line per proposal (its row, the row's designation, the
/// proposed price, the article matched, the score and the project that priced it), each with
/// a check box, all checked at first. "Tout accepter" checks every line and accepts;
/// "Accepter les lignes cochées" accepts the checked ones; "Annuler" rejects.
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

private:
    void update_accept_checked();

    std::vector<library::Proposal> proposals_;
    QTableWidget* table_ = nullptr;
    QPushButton* accept_all_ = nullptr;
    QPushButton* accept_checked_ = nullptr;
};

} // namespace bordereau
