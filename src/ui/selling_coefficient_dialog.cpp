#include "ui/selling_coefficient_dialog.h"

#include "buildup/build_up_figures.h"
#include "model/printed_number.h"
#include "ui/typed_number.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bordereau {

namespace {

enum Form { None, Parts, Given };

const char* const kPartLabels[] = {"Frais de chantier (%)", "Frais généraux (%)",
                                   "Bénéfice et aléas (%)"};

QString figure(double value, int decimals) {
    return QString::fromStdString(printed_decimal(value, decimals));
}

} // namespace

SellingCoefficientDialog::SellingCoefficientDialog(
    const std::optional<SellingCoefficient>& coefficient, QWidget* parent)
    : QDialog(parent), form_(new QComboBox(this)), k_(new QLineEdit(this)),
      error_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Coefficient de vente K"));
    form_->addItems({QStringLiteral("Aucun (K = 1)"), QStringLiteral("Par composantes"),
                     QStringLiteral("K donné")});
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Forme"), form_);
    for (std::size_t k = 0; k < 3; ++k) {
        parts_[k] = new QLineEdit(this);
        const double rate =
            coefficient && !coefficient->k ? (*coefficient).*kCoefficientParts[k].rate : 0.0;
        parts_[k]->setText(figure(rate * 100, 2));
        fields->addRow(QString::fromUtf8(kPartLabels[k]), parts_[k]);
    }
    k_->setText(figure(coefficient ? selling_coefficient(coefficient) : 1.0, 4));
    fields->addRow(QStringLiteral("K"), k_);
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Valider"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(error_);
    layout->addWidget(buttons);
    form_->setCurrentIndex(!coefficient ? None : coefficient->k ? Given : Parts);
    update_form();
    connect(form_, &QComboBox::currentIndexChanged, this, [this] { update_form(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        error_->setText(refusal());
        if (error_->text().isEmpty())
            accept();
    });
}

void SellingCoefficientDialog::update_form() {
    for (QLineEdit* part : parts_)
        part->setEnabled(form_->currentIndex() == Parts);
    k_->setEnabled(form_->currentIndex() == Given);
}

QString SellingCoefficientDialog::refusal() const {
    if (form_->currentIndex() == Given) {
        const std::optional<double> k = typed_number(k_->text());
        if (!k)
            return number_refusal(k_->text());
        return *k > 0 ? QString() : QStringLiteral("K doit être positif.");
    }
    if (form_->currentIndex() == Parts) {
        double selling_share = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::optional<double> rate = typed_number(parts_[k]->text());
            if (!rate)
                return number_refusal(parts_[k]->text());
            if (*rate < 0)
                return QStringLiteral("Un taux ne peut pas être négatif.");
            if (k > 0)
                selling_share += *rate;
        }
        if (selling_share >= 100)
            return QStringLiteral("Frais généraux et bénéfice doivent rester sous 100 % du prix "
                                  "de vente.");
    }
    return {};
}

std::optional<std::optional<SellingCoefficient>> SellingCoefficientDialog::coefficient() const {
    if (!refusal().isEmpty())
        return std::nullopt;
    if (form_->currentIndex() == None)
        return std::optional<SellingCoefficient>();
    SellingCoefficient coefficient;
    if (form_->currentIndex() == Given) {
        coefficient.k = typed_number(k_->text());
    } else {
        for (std::size_t k = 0; k < 3; ++k)
            coefficient.*kCoefficientParts[k].rate = *typed_number(parts_[k]->text()) / 100;
    }
    return std::optional<SellingCoefficient>(coefficient);
}

} // namespace bordereau
