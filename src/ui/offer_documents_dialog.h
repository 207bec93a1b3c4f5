#pragma once

#include "offer/offer_check.h"

#include <QDialog>

#include <utility>
#include <vector>

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace bordereau {

/// "Préparer l'offre"'s question: the documents that go with the buyer's filled file (BPU,
/// DQE, BPDE, sous-détail, as `bordereau-cli offre --documents` names them) and their format,
/// PDF or workbook. Keyboard only: Tab goes from box to box, Space ticks, Return accepts;
/// "Préparer" stays unavailable while no document is ticked.
class OfferDocumentsDialog : public QDialog {
    Q_OBJECT

public:
    OfferDocumentsDialog(const OfferRequest& initial, QWidget* parent = nullptr);

    /// The documents ticked, in the dialog's order, and the format chosen.
    OfferRequest request() const;

    QCheckBox* document_box(DocumentKind kind) const;
    QRadioButton* pdf_button() const { return pdf_; }
    QRadioButton* workbook_button() const { return workbook_; }
    QPushButton* accept_button() const { return accept_; }

private:
    std::vector<std::pair<DocumentKind, QCheckBox*>> documents_;
    QRadioButton* pdf_ = nullptr;
    QRadioButton* workbook_ = nullptr;
    QPushButton* accept_ = nullptr;
};

} // namespace bordereau
