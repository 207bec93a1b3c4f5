#include "ui/adjustments_dialog.h"

#include "ui/theme.h"
#include "ui/typed_number.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace bordereau {

namespace {

enum Column { kLabel, kRate };

QString cell_text(const QTableWidget& table, int row, int column) {
    const QTableWidgetItem* item = table.item(row, column);
    return item == nullptr ? QString() : item->text().trimmed();
}

// A rate as the user typed it in percent: 0.015 shows as 1,5.
constexpr int kBaseRole = Qt::UserRole;
constexpr int kRoundingRole = Qt::UserRole + 1;

QString percent_text(double rate) {
    return QString::number(rate * 100.0, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

AdjustmentsDialog::AdjustmentsDialog(const std::vector<Adjustment>& adjustments, QWidget* parent)
    : QDialog(parent), table_(new QTableWidget(0, 2, this)),
      add_(new QPushButton(QStringLiteral("Ajouter une ligne"), this)),
      remove_(new QPushButton(QStringLiteral("Supprimer la ligne"), this)),
      accept_(new QPushButton(QStringLiteral("Valider"), this)), error_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Ajustements du total HT"));
    setFont(theme_font(FONT_BODY));
    table_->setHorizontalHeaderLabels({QStringLiteral("Libellé"), QStringLiteral("Taux (%)")});
    table_->horizontalHeader()->setSectionResizeMode(kLabel, QHeaderView::Stretch);
    table_->verticalHeader()->hide();
    for (const Adjustment& adjustment : adjustments) {
        add_line(QString::fromStdString(adjustment.libelle), percent_text(adjustment.taux));
        // The base and the rounding the import read from the buyer's formula stay with the line.
        QTableWidgetItem* label = table_->item(table_->rowCount() - 1, kLabel);
        label->setData(kBaseRole, adjustment.base == AdjustmentBase::TotalHt);
        if (adjustment.arrondi)
            label->setData(kRoundingRole, *adjustment.arrondi);
    }
    // A label from a buyer's file is shown as it is written, never as markup.
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->hide();

    auto* cancel = new QPushButton(QStringLiteral("Annuler"), this);
    accept_->setDefault(true);
    connect(add_, &QPushButton::clicked, this, [this] {
        add_line(QString(), QString());
        table_->setCurrentCell(table_->rowCount() - 1, kLabel);
        table_->editItem(table_->currentItem());
    });
    connect(remove_, &QPushButton::clicked, this, [this] {
        if (table_->currentRow() >= 0) {
            table_->removeRow(table_->currentRow());
        }
    });
    connect(accept_, &QPushButton::clicked, this, &AdjustmentsDialog::try_accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* note = new QLabel(QStringLiteral("Appliqués dans l'ordre au total HT avant la TVA ; "
                                           "un taux négatif pour une remise."),
                            this);
    note->setWordWrap(true);
    auto* lines = new QHBoxLayout;
    lines->addWidget(add_);
    lines->addWidget(remove_);
    lines->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(accept_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(table_);
    layout->addLayout(lines);
    layout->addWidget(error_);
    layout->addLayout(buttons);
    resize(520, 300);
}

void AdjustmentsDialog::add_line(const QString& label, const QString& rate) {
    const int row = table_->rowCount();
    table_->insertRow(row);
    table_->setItem(row, kLabel, new QTableWidgetItem(label));
    auto* rate_item = new QTableWidgetItem(rate);
    rate_item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table_->setItem(row, kRate, rate_item);
}

QString AdjustmentsDialog::refusal(int row) const {
    const QString line = QStringLiteral("Ligne %1 : ").arg(row + 1);
    if (cell_text(*table_, row, kLabel).isEmpty()) {
        return line + QStringLiteral("le libellé est vide.");
    }
    if (!typed_number(cell_text(*table_, row, kRate))) {
        return line + QStringLiteral("le taux « %1 » n'est pas un nombre (1,5 pour 1,5 %).")
                          .arg(cell_text(*table_, row, kRate));
    }
    return {};
}

std::optional<std::vector<Adjustment>> AdjustmentsDialog::adjustments() const {
    std::vector<Adjustment> read;
    for (int row = 0; row < table_->rowCount(); ++row) {
        if (!refusal(row).isEmpty()) {
            return std::nullopt;
        }
        const QTableWidgetItem* label = table_->item(row, kLabel);
        Adjustment adjustment{cell_text(*table_, row, kLabel).toStdString(),
                              *typed_number(cell_text(*table_, row, kRate)) / 100.0};
        if (label != nullptr && label->data(kBaseRole).toBool())
            adjustment.base = AdjustmentBase::TotalHt;
        if (label != nullptr && label->data(kRoundingRole).isValid())
            adjustment.arrondi = label->data(kRoundingRole).toBool();
        read.push_back(std::move(adjustment));
    }
    return read;
}

void AdjustmentsDialog::try_accept() {
    for (int row = 0; row < table_->rowCount(); ++row) {
        const QString why = refusal(row);
        if (!why.isEmpty()) {
            error_->setText(why);
            error_->show();
            table_->setCurrentCell(row, cell_text(*table_, row, kLabel).isEmpty() ? kLabel : kRate);
            return;
        }
    }
    accept();
}

} // namespace bordereau
