#include "ui/check_dialog.h"

#include "ui/theme.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <utility>

namespace bordereau {

namespace {

constexpr QSize kStartSize{720, 360};

} // namespace

CheckDialog::CheckDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("check_dialog"));
    setWindowTitle(QStringLiteral("Contrôle avant remise"));
    apply_palette(*this, Surface::Dialog);
    setFont(theme_font(FONT_BODY));

    summary_ = new QLabel(this);
    summary_->setTextFormat(Qt::PlainText);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("check_list"));
    list_->setStyleSheet(
        QStringLiteral("QListWidget { background: %1; color: %2; }").arg(css(ENTRY_BG), css(TEXT)));
    // A list item shows its text as it is: no markup from a designation is ever read.
    connect(list_, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        const Finding& finding = findings_.at(static_cast<std::size_t>(index.row()));
        if (finding.row != kNoRow) {
            emit row_activated(finding.row);
        }
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The French text is set here: the toolkit's translations may not be installed.
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Fermer"));
    // Return belongs to the list, which shows the row; only Escape and the button close.
    buttons->button(QDialogButtonBox::Close)->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(summary_);
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);
    resize(kStartSize);
}

void CheckDialog::show_findings(std::vector<Finding> findings) {
    findings_ = std::move(findings);
    list_->clear();
    for (const Finding& finding : findings_) {
        list_->addItem(QString::fromStdString(finding.text));
    }
    const std::size_t count = findings_.size();
    summary_->setText(
        (count == 1 ? QStringLiteral("1 anomalie")
                    : QStringLiteral("%1 anomalies").arg(static_cast<qulonglong>(count))) +
        QStringLiteral(" : double-cliquez sur une ligne pour la voir dans le tableau."));
    if (count > 0) {
        list_->setCurrentRow(0);
    }
    list_->setFocus();
}

} // namespace bordereau
