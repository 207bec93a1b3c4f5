#include "ui/section_dialog.h"

#include "ui/text_entry.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QPushButton>
#include <QRadioButton>

namespace bordereau {

namespace {

constexpr int kTitleChars = 40;

} // namespace

SectionDialog::SectionDialog(const QString& window_title, const SectionFields& initial,
                             QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(window_title);
    apply_palette(*this, Surface::Dialog);
    setFont(theme_font(FONT_BODY));

    title_ = new TextEntry(this);
    title_->setObjectName(QStringLiteral("section_title"));
    title_->set_whole_text(initial.title);
    title_->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: 4px solid %1; "
                       "padding: 5px 0px; }")
            .arg(css(ENTRY_BG), css(TEXT)));
    title_->setMinimumWidth(QFontMetrics(font()).horizontalAdvance(QLatin1Char('0')) * kTitleChars);

    lot_ = new QRadioButton(QStringLiteral("Lot"), this);
    lot_->setObjectName(QStringLiteral("section_lot"));
    chapter_ = new QRadioButton(QStringLiteral("Chapitre"), this);
    chapter_->setObjectName(QStringLiteral("section_chapter"));
    auto* levels = new QButtonGroup(this);
    levels->addButton(lot_);
    levels->addButton(chapter_);
    (initial.kind == RowKind::Chapter ? chapter_ : lot_)->setChecked(true);
    auto* level_line = new QHBoxLayout;
    level_line->addWidget(lot_);
    level_line->addWidget(chapter_);
    level_line->addStretch(1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The French texts are set here: the toolkit's translations may not be installed.
    accept_ = buttons->button(QDialogButtonBox::Ok);
    accept_->setText(QStringLiteral("Valider"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const auto require_title = [this, asked = initial.title_asked] {
        accept_->setEnabled(!asked || !title_->whole_text().trimmed().isEmpty());
    };
    connect(title_, &QLineEdit::textChanged, this, require_title);
    require_title();

    auto* form = new QFormLayout(this);
    form->setContentsMargins(16, 12, 16, 12);
    if (initial.title_asked) {
        form->addRow(QStringLiteral("Titre"), title_);
    } else {
        title_->hide();
    }
    form->addRow(QStringLiteral("Niveau"), level_line);
    form->addRow(buttons);

    if (initial.title_asked) {
        title_->setFocus();
        title_->selectAll();
    } else {
        (initial.kind == RowKind::Chapter ? chapter_ : lot_)->setFocus();
    }
}

SectionFields SectionDialog::fields() const {
    return {title_->whole_text(), chapter_->isChecked() ? RowKind::Chapter : RowKind::Lot,
            !title_->isHidden()};
}

} // namespace bordereau
