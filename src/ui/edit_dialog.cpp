#include "ui/edit_dialog.h"

#include "model/price_row.h"
#include "model/row_fields.h"
#include "ui/action_guard.h"
#include "ui/dialogs.h"
#include "ui/padding.h"
#include "ui/shown_text.h"
#include "ui/text_entry.h"
#include "ui/theme.h"
#include "ui/typed_number.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace bordereau {

namespace {

// The row fields with an entry, in the table's order.
constexpr std::array<RowFieldId, EditDialog::kEntryCount> kTyped = [] {
    std::array<RowFieldId, EditDialog::kEntryCount> typed{};
    std::size_t count = 0;
    for (const RowField& field : kRowFields) {
        if (!field.entry_label.empty() && count < typed.size()) {
            typed[count++] = field.id;
        }
    }
    return typed;
}();
static_assert(std::count_if(kRowFields.begin(), kRowFields.end(),
                            [](const RowField& field) { return !field.entry_label.empty(); }) ==
                  EditDialog::kEntryCount,
              "one entry for each row field with an entry label");

constexpr int kEntryChars = 30;
constexpr int kEntryBorder = 4;

} // namespace

EditDialog::EditDialog(std::size_t idx, const JsonValue& row, Dialogs& dialogs, ActionGuard& guard,
                       Commit commit, QWidget* parent, bool locked, bool quantity_free)
    : QDialog(parent), idx_(idx), row_(row), dialogs_(dialogs), commit_(std::move(commit)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Modifier la ligne"));

    apply_palette(*this, Surface::Dialog);

    const QFont body = theme_font(FONT_BODY);
    const QString entry_style =
        QStringLiteral("QLineEdit { background: %1; color: %2; border: %3px solid %1; "
                       "padding: 5px 0px; }")
            .arg(css(ENTRY_BG), css(TEXT))
            .arg(kEntryBorder);
    const int entry_width =
        QFontMetrics(body).horizontalAdvance(QLatin1Char('0')) * kEntryChars + 2 * kEntryBorder;

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    for (std::size_t i = 0; i < kTyped.size(); ++i) {
        const RowField& typed = row_field(kTyped[i]);
        const int line = static_cast<int>(i);
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setText(utf8_text(typed.entry_label));
        label->setFont(body);
        grid->addLayout(padded(label, 16, 8, 16, 8), line, 0, Qt::AlignLeft);

        auto* entry = new TextEntry(this);
        entry->set_whole_text(QString::fromStdString(edit_text(row, typed.member)));
        entry->setObjectName(utf8_text(typed.member));
        entry->setFont(body);
        entry->setStyleSheet(entry_style);
        entry->setFixedWidth(entry_width);
        if (locked && typed.member != kPrixUnit && !(quantity_free && typed.member == kQuantite)) {
            entry->setReadOnly(true);
            entry->setFocusPolicy(Qt::ClickFocus);
            entry->setStyleSheet(entry_style +
                                 QStringLiteral(" QLineEdit { color: %1; }").arg(css(TEXT_DIM)));
        }
        grid->addLayout(padded(entry, 16, 8, 16, 8), line, 1);
        fields_[i] = entry;
    }

    save_button_ = new QPushButton(QStringLiteral("✔  Enregistrer"), this);
    save_button_->setFont(body);
    save_button_->setCursor(Qt::PointingHandCursor);
    save_button_->setAutoDefault(false);
    grid->addLayout(padded(save_button_, 16, 12, 16, 12), static_cast<int>(kTyped.size()), 0, 1, 2);

    // Ready for typing over the designation at once, or the price when it is all that changes.
    TextEntry* first = field(locked ? kPrixUnit : kDesignation);
    first->setFocus();
    first->selectAll();

    connect(save_button_, &QPushButton::clicked, this, [this, &guard] {
        guard.run(this, QStringLiteral("La ligne n'a pas pu être enregistrée."),
                  [this] { save(); });
    });
}

void EditDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        save_button_->click();
        return;
    case Qt::Key_Escape:
        close();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

TextEntry* EditDialog::field(std::string_view member) const {
    for (std::size_t i = 0; i < kTyped.size(); ++i) {
        if (row_field(kTyped[i]).member == member) {
            return fields_[i];
        }
    }
    return nullptr;
}

void EditDialog::save() {
    const QString quantite_text = field(kQuantite)->whole_text();
    const QString prix_unit_text = field(kPrixUnit)->whole_text();
    const std::optional<double> quantite = typed_number(quantite_text);
    const std::optional<double> prix_unit = typed_number(prix_unit_text);
    if (!quantite || !prix_unit) {
        dialogs_.error(this, QStringLiteral("Erreur"),
                       QStringLiteral("Quantité et Prix doivent être des nombres. ") +
                           number_refusal(quantite ? prix_unit_text : quantite_text));
        return;
    }
    // A field left as it opened keeps the member as the file spelled it (1.0 stays 1.0, an
    // absent unit stays absent); only what the user changed is written.
    JsonValue row = row_;
    const auto changed = [this](std::string_view member, const QString& text) {
        return text.toStdString() != edit_text(row_, member);
    };
    for (const std::string_view member : {kDesignation, kUnite}) {
        const QString text = field(member)->whole_text();
        if (changed(member, text)) {
            set_member(row, member, text.toStdString());
        }
    }
    if (changed(kQuantite, field(kQuantite)->whole_text())) {
        set_member(row, kQuantite, *quantite);
    }
    if (changed(kPrixUnit, field(kPrixUnit)->whole_text())) {
        set_member(row, kPrixUnit, *prix_unit);
    }
    const QString numero_text = field(kNumero)->whole_text();
    if (changed(kNumero, numero_text)) {
        const std::string numero = numero_text.trimmed().toStdString();
        if (numero.empty()) {
            std::erase_if(row.as_object(),
                          [](const JsonMember& member) { return member.key == kNumero; });
        } else {
            set_member(row, kNumero, numero);
        }
    }
    commit_(idx_, std::move(row));
    close();
}

} // namespace bordereau
