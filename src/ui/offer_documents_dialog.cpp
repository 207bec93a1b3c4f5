/*
 * Builds a modal form from a fixed table of documents and reads the answer back from its widgets.
 * Each table entry becomes a check box stored with its document kind, and that list then serves
 * the accept button's state, the resulting request and the lookup by kind. No separate copy of the
 * answer is kept, so the request reflects the boxes at the moment it is read.
 */
#include "ui/offer_documents_dialog.h"

#include "ui/theme.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace bordereau {

namespace {

// One check box: the kind it stands for, its label with the "&" shortcut mark, and the object name
// it can be found by.
struct DocumentChoice {
    DocumentKind kind;
    const char* text;
    const char* name;
};

// The order here is the order of the boxes and of the kinds in the request. The shortcut letters
// B, Q, E and S must stay distinct from each other and from the P and C of the format buttons.
constexpr DocumentChoice kDocuments[] = {
    {DocumentKind::Bpu, "&BPU — bordereau des prix unitaires", "offer_bpu"},
    {DocumentKind::Dqe, "D&QE — détail quantitatif et estimatif", "offer_dqe"},
    {DocumentKind::Bpde, "BPD&E — bordereau des prix - détail estimatif", "offer_bpde"},
    {DocumentKind::SousDetail, "&Sous-détail des prix", "offer_sous_detail"},
};

} // namespace

OfferDocumentsDialog::OfferDocumentsDialog(const OfferRequest& initial, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Préparer l'offre"));
    apply_palette(*this, Surface::Dialog);
    setFont(theme_font(FONT_BODY));

    auto* documents =
        new QGroupBox(QStringLiteral("Pièces à joindre au fichier de l'acheteur"), this);
    auto* document_lines = new QVBoxLayout(documents);
    for (const DocumentChoice& choice : kDocuments) {
        // The labels hold accents and dashes, hence UTF-8; the object names are plain ASCII.
        auto* box = new QCheckBox(QString::fromUtf8(choice.text), documents);
        box->setObjectName(QString::fromLatin1(choice.name));
        box->setChecked(std::find(initial.kinds.begin(), initial.kinds.end(), choice.kind) !=
                        initial.kinds.end());
        document_lines->addWidget(box);
        // The pointers are borrowed: the group box is the parent that deletes the check boxes.
        documents_.emplace_back(choice.kind, box);
    }

    auto* formats = new QGroupBox(QStringLiteral("Format"), this);
    pdf_ = new QRadioButton(QStringLiteral("&PDF"), formats);
    pdf_->setObjectName(QStringLiteral("offer_pdf"));
    workbook_ = new QRadioButton(QStringLiteral("&Classeur (xlsx)"), formats);
    workbook_->setObjectName(QStringLiteral("offer_workbook"));
    // Keeps the two formats exclusive. An initial format other than Workbook selects PDF.
    auto* format_group = new QButtonGroup(this);
    format_group->addButton(pdf_);
    format_group->addButton(workbook_);
    (initial.format == DocumentFormat::Workbook ? workbook_ : pdf_)->setChecked(true);
    auto* format_line = new QHBoxLayout(formats);
    format_line->addWidget(pdf_);
    format_line->addWidget(workbook_);
    format_line->addStretch(1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The French texts are set here: the toolkit's translations may not be installed.
    accept_ = buttons->button(QDialogButtonBox::Ok);
    accept_->setText(QStringLiteral("Préparer"));
    accept_->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Looks at all the boxes on every change, so unticking one of two leaves the button enabled
    // and unticking the last disables it.
    const auto require_document = [this] {
        accept_->setEnabled(
            std::any_of(documents_.begin(), documents_.end(),
                        [](const auto& entry) { return entry.second->isChecked(); }));
    };
    for (const auto& [kind, box] : documents_) {
        connect(box, &QCheckBox::toggled, this, require_document);
    }
    // The boxes received their initial state before the signals were connected, so the button
    // needs this first call; with no initial kinds it starts disabled.
    require_document();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(documents);
    layout->addWidget(formats);
    layout->addWidget(buttons);
    // Relies on the table having at least one entry.
    documents_.front().second->setFocus();
}

OfferRequest OfferDocumentsDialog::request() const {
    OfferRequest request;
    // Removes any kinds a new request starts with, so that only ticked ones are returned.
    request.kinds.clear();
    for (const auto& [kind, box] : documents_) {
        if (box->isChecked()) {
            request.kinds.push_back(kind);
        }
    }
    request.format = workbook_->isChecked() ? DocumentFormat::Workbook : DocumentFormat::Pdf;
    return request;
}

// Gives null for a kind that has no entry in the table, so callers must allow for it.
QCheckBox* OfferDocumentsDialog::document_box(DocumentKind kind) const {
    const auto found = std::find_if(documents_.begin(), documents_.end(),
                                    [kind](const auto& entry) { return entry.first == kind; });
    return found == documents_.end() ? nullptr : found->second;
}

} // namespace bordereau
