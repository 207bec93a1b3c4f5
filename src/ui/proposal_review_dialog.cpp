#include "ui/proposal_review_dialog.h"

#include "library/proposal_doubt.h"
#include "ui/shown_text.h"
#include "ui/theme.h"
#include "ui/window_figures.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <utility>

namespace bordereau {

namespace {

enum class Column { Numero, Unit, Designation, Matched, Price, Score };
constexpr int kColumnCount = 6;

int column(Column c) {
    return static_cast<int>(c);
}

QTableWidgetItem* read_only(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QTableWidgetItem* right_aligned(const QString& text) {
    QTableWidgetItem* item = read_only(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignTop);
    return item;
}

// The score, and below it why the line is not checked at first.
QString score_text(const library::Proposal& proposal) {
    QString text = QString::number(library::score_percent(proposal.score)) + QStringLiteral(" %");
    const std::string_view doubt = library::doubt_text(proposal.doubt);
    if (!doubt.empty())
        text +=
            QChar(u'\n') + QString::fromUtf8(doubt.data(), static_cast<qsizetype>(doubt.size()));
    return text;
}

} // namespace

ProposalReviewDialog::ProposalReviewDialog(std::vector<library::Proposal> proposals,
                                           Figures figures, QWidget* parent)
    : QDialog(parent), proposals_(std::move(proposals)) {
    setWindowTitle(QStringLiteral("Proposer les prix"));
    apply_palette(*this, Surface::Dialog);
    setFont(theme_font(FONT_BODY));
    resize(1000, 520);

    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("Prix trouvés dans la bibliothèque pour les lignes sans prix, les moins "
                       "sûrs en tête. Espace coche ou décoche la ligne, Entrée accepte les "
                       "lignes cochées."),
        this);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    table_ = new QTableWidget(static_cast<int>(proposals_.size()), kColumnCount, this);
    table_->setObjectName(QStringLiteral("proposal_table"));
    table_->setHorizontalHeaderLabels({QStringLiteral("N°"), QStringLiteral("Unité"),
                                       QStringLiteral("Désignation du projet"),
                                       QStringLiteral("Article de la bibliothèque"),
                                       QStringLiteral("Prix proposé"), QStringLiteral("Score")});
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(true);
    table_->setTextElideMode(Qt::ElideNone);
    for (std::size_t i = 0; i < proposals_.size(); ++i) {
        const library::Proposal& proposal = proposals_[i];
        const int row = static_cast<int>(i);
        auto* check = new QTableWidgetItem(shown_utf8_text(proposal.numero));
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        check->setCheckState(proposal.doubt == library::Doubt::None ? Qt::Checked : Qt::Unchecked);
        check->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        table_->setItem(row, column(Column::Numero), check);
        table_->setItem(row, column(Column::Unit), read_only(shown_utf8_text(proposal.line_unite)));
        table_->setItem(row, column(Column::Designation),
                        read_only(shown_utf8_text(proposal.designation)));
        QTableWidgetItem* matched = read_only(shown_utf8_text(proposal.matched));
        QString source = shown_utf8_text(proposal.project);
        if (!proposal.last_date.empty())
            source += QStringLiteral(" (") + shown_utf8_text(proposal.last_date) + QChar(u')');
        matched->setToolTip(source);
        table_->setItem(row, column(Column::Matched), matched);
        table_->setItem(
            row, column(Column::Price),
            right_aligned(QString::fromStdString(window_amount(proposal.price, figures)) +
                          QChar(u' ') + shown_utf8_text(proposal.currency)));
        table_->setItem(row, column(Column::Score), right_aligned(score_text(proposal)));
    }
    // The two designations share whatever width the other columns leave, and each line is as
    // tall as its longer designation wrapped.
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(column(Column::Designation), QHeaderView::Stretch);
    header->setSectionResizeMode(column(Column::Matched), QHeaderView::Stretch);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->installEventFilter(this);
    layout->addWidget(table_, 1);

    auto* buttons = new QDialogButtonBox(this);
    accept_checked_ = buttons->addButton(QStringLiteral("Accepter les lignes cochées"),
                                         QDialogButtonBox::AcceptRole);
    accept_checked_->setObjectName(QStringLiteral("accept_checked"));
    accept_all_ = buttons->addButton(QStringLiteral("Tout accepter"), QDialogButtonBox::AcceptRole);
    accept_all_->setObjectName(QStringLiteral("accept_all"));
    // Return accepts the checked lines only, whichever button has been tabbed to before.
    accept_all_->setAutoDefault(false);
    buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    connect(accept_all_, &QPushButton::clicked, this, [this] {
        for (std::size_t i = 0; i < proposals_.size(); ++i)
            set_checked(i, !proposals_[i].alternative);
        accept();
    });
    connect(accept_checked_, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == column(Column::Numero))
            keep_one_for_the_row(static_cast<std::size_t>(item->row()));
        accept_checked_->setEnabled(!checked().empty());
    });
    layout->addWidget(buttons);
    accept_checked_->setDefault(true);
    accept_checked_->setEnabled(!checked().empty());
    if (!proposals_.empty())
        table_->setCurrentCell(0, column(Column::Numero));
    table_->setFocus();
}

bool ProposalReviewDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched != table_ || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int current = table_->currentRow();
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier && current >= 0) {
        const auto i = static_cast<std::size_t>(current);
        set_checked(i, !is_checked(i));
        return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        key->modifiers() == Qt::NoModifier) {
        if (accept_checked_->isEnabled())
            accept_checked_->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

std::vector<library::Proposal> ProposalReviewDialog::checked() const {
    std::vector<library::Proposal> chosen;
    for (std::size_t i = 0; i < proposals_.size(); ++i) {
        if (is_checked(i))
            chosen.push_back(proposals_[i]);
    }
    return chosen;
}

void ProposalReviewDialog::set_checked(std::size_t i, bool on) {
    table_->item(static_cast<int>(i), column(Column::Numero))
        ->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

bool ProposalReviewDialog::is_checked(std::size_t i) const {
    return table_->item(static_cast<int>(i), column(Column::Numero))->checkState() == Qt::Checked;
}

void ProposalReviewDialog::keep_one_for_the_row(std::size_t i) {
    if (!is_checked(i))
        return;
    for (std::size_t k = 0; k < proposals_.size(); ++k) {
        if (k != i && proposals_[k].row == proposals_[i].row && is_checked(k))
            set_checked(k, false);
    }
}

} // namespace bordereau
