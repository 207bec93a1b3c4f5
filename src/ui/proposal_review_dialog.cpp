#include "ui/proposal_review_dialog.h"

#include "ui/shown_text.h"
#include "ui/theme.h"
#include "ui/window_figures.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace bordereau {

namespace {

enum class Column { Row, Designation, Price, Matched, Score, Project };
constexpr int kColumnCount = 6;

QString whole_number(long long value) {
    std::array<char, 24> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    return QString::fromLatin1(digits.data(), end - digits.data());
}

QTableWidgetItem* read_only(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setToolTip(text);
    return item;
}

} // namespace

ProposalReviewDialog::ProposalReviewDialog(std::vector<library::Proposal> proposals,
                                           Figures figures, QWidget* parent)
    : QDialog(parent), proposals_(std::move(proposals)) {
    setWindowTitle(QStringLiteral("Proposer les prix"));
    apply_palette(*this, Surface::Dialog);
    setFont(theme_font(FONT_BODY));
    resize(900, 480);

    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("Prix trouvés dans la bibliothèque pour les lignes sans prix. Décochez "
                       "ceux à ne pas reprendre."),
        this);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    table_ = new QTableWidget(static_cast<int>(proposals_.size()), kColumnCount, this);
    table_->setObjectName(QStringLiteral("proposal_table"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("Ligne"), QStringLiteral("Désignation"), QStringLiteral("Prix proposé"),
         QStringLiteral("Article trouvé"), QStringLiteral("Score"), QStringLiteral("Projet")});
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setWordWrap(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    for (std::size_t i = 0; i < proposals_.size(); ++i) {
        const library::Proposal& proposal = proposals_[i];
        const int row = static_cast<int>(i);
        // Rows are counted from 1, as every message counts them.
        auto* check = new QTableWidgetItem(whole_number(static_cast<long long>(proposal.row) + 1));
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        check->setCheckState(Qt::Checked);
        table_->setItem(row, static_cast<int>(Column::Row), check);
        table_->setItem(row, static_cast<int>(Column::Designation),
                        read_only(shown_utf8_text(proposal.designation)));
        QTableWidgetItem* price =
            read_only(QString::fromStdString(window_amount(proposal.price, figures)) + QChar(u' ') +
                      shown_utf8_text(proposal.currency));
        price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->setItem(row, static_cast<int>(Column::Price), price);
        table_->setItem(row, static_cast<int>(Column::Matched),
                        read_only(shown_utf8_text(proposal.matched)));
        QTableWidgetItem* score =
            read_only(whole_number(std::lround(proposal.score * 100.0)) + QStringLiteral(" %"));
        score->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->setItem(row, static_cast<int>(Column::Score), score);
        QString project = shown_utf8_text(proposal.project);
        if (!proposal.last_date.empty()) {
            project += QStringLiteral(" (") + shown_utf8_text(proposal.last_date) + QChar(u')');
        }
        table_->setItem(row, static_cast<int>(Column::Project), read_only(project));
    }
    table_->resizeColumnToContents(static_cast<int>(Column::Row));
    table_->setColumnWidth(static_cast<int>(Column::Designation), 240);
    table_->setColumnWidth(static_cast<int>(Column::Matched), 240);
    layout->addWidget(table_, 1);

    auto* buttons = new QDialogButtonBox(this);
    accept_all_ = buttons->addButton(QStringLiteral("Tout accepter"), QDialogButtonBox::AcceptRole);
    accept_all_->setObjectName(QStringLiteral("accept_all"));
    accept_checked_ = buttons->addButton(QStringLiteral("Accepter les lignes cochées"),
                                         QDialogButtonBox::AcceptRole);
    accept_checked_->setObjectName(QStringLiteral("accept_checked"));
    buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    connect(accept_all_, &QPushButton::clicked, this, [this] {
        for (std::size_t i = 0; i < proposals_.size(); ++i) {
            set_checked(i, true);
        }
        accept();
    });
    connect(accept_checked_, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(table_, &QTableWidget::itemChanged, this, [this] { update_accept_checked(); });
    layout->addWidget(buttons);
    accept_checked_->setDefault(true);
}

std::vector<library::Proposal> ProposalReviewDialog::checked() const {
    std::vector<library::Proposal> chosen;
    for (std::size_t i = 0; i < proposals_.size(); ++i) {
        if (table_->item(static_cast<int>(i), static_cast<int>(Column::Row))->checkState() ==
            Qt::Checked) {
            chosen.push_back(proposals_[i]);
        }
    }
    return chosen;
}

void ProposalReviewDialog::set_checked(std::size_t i, bool on) {
    table_->item(static_cast<int>(i), static_cast<int>(Column::Row))
        ->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void ProposalReviewDialog::update_accept_checked() {
    accept_checked_->setEnabled(!checked().empty());
}

} // namespace bordereau
