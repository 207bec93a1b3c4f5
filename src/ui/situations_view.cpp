#include "ui/situations_view.h"

#include "progress/recap_lines.h"
#include "ui/dialogs.h"
#include "ui/project_document.h"
#include "ui/situations_model.h"
#include "ui/window_figures.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace bordereau {

namespace {

// A table whose Return, once a cumulative is typed, goes on to the row below, as in a
// measurement book.
class MeasuringTable : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        QTableView::closeEditor(editor, hint);
        if (hint != QAbstractItemDelegate::SubmitModelCache)
            return;
        const QModelIndex below = currentIndex().siblingAtRow(currentIndex().row() + 1);
        if (below.isValid()) {
            setCurrentIndex(below);
            if (below.flags() & Qt::ItemIsEditable)
                edit(below);
        }
    }
};

} // namespace

SituationsView::SituationsView(ProjectDocument& document, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), document_(document), dialogs_(dialogs),
      model_(new SituationsModel(document, this)), statements_(new QComboBox(this)),
      new_statement_(new QPushButton(QStringLiteral("Nouvelle situation"), this)),
      table_(new MeasuringTable(this)), recap_(new QFormLayout), over_runs_(new QLabel(this)),
      fault_(new QLabel(this)) {
    setObjectName(QStringLiteral("situations_view"));
    statements_->setObjectName(QStringLiteral("statement_selector"));
    new_statement_->setObjectName(QStringLiteral("new_statement_button"));
    table_->setObjectName(QStringLiteral("situations_table"));
    table_->setModel(model_);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    table_->horizontalHeader()->setSectionResizeMode(
        static_cast<int>(SituationsModel::Column::Designation), QHeaderView::Stretch);
    fault_->setWordWrap(true);
    fault_->setTextFormat(Qt::PlainText);
    over_runs_->setTextFormat(Qt::PlainText);

    auto* bar = new QHBoxLayout;
    auto* chosen = new QLabel(QStringLiteral("Situation :"), this);
    chosen->setTextFormat(Qt::PlainText);
    bar->addWidget(chosen);
    bar->addWidget(statements_, 1);
    bar->addWidget(new_statement_);
    auto* side = new QVBoxLayout;
    side->addLayout(recap_);
    side->addWidget(over_runs_);
    side->addWidget(fault_);
    side->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(table_, 3);
    body->addLayout(side, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(body);

    connect(statements_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            model_->set_statement(static_cast<std::size_t>(index) + 1);
    });
    connect(new_statement_, &QPushButton::clicked, this, &SituationsView::add_statement);
    connect(model_, &SituationsModel::recap_changed, this, &SituationsView::refresh);
    refresh();
}

void SituationsView::add_statement() {
    const std::optional<QString> date = dialogs_.ask_text(
        this, QStringLiteral("Nouvelle situation"), QStringLiteral("Date de la situation :"),
        QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    if (!date)
        return;
    Project project = document_.project();
    project.situations.push_back(Situation{date->trimmed().toStdString(), 0.0});
    const std::size_t added = project.situations.size();
    document_.replace(std::move(project), {});
    model_->set_statement(added);
    refresh();
}

void SituationsView::refresh() {
    const std::vector<Situation>& situations = document_.project().situations;
    {
        const QSignalBlocker quiet(statements_);
        statements_->clear();
        for (std::size_t k = 0; k < situations.size(); ++k) {
            QString label = QStringLiteral("n\u00B0 %1").arg(k + 1);
            if (!situations[k].date.empty())
                label += QStringLiteral(" du ") + QString::fromStdString(situations[k].date);
            statements_->addItem(label);
        }
        statements_->setCurrentIndex(static_cast<int>(model_->statement()) - 1);
    }
    while (recap_->rowCount() > 0)
        recap_->removeRow(0);
    const std::optional<StatementRecap> recap = model_->recap();
    if (recap) {
        for (const RecapLine& line : recap_lines(*recap, document_.project())) {
            auto* label = new QLabel(QString::fromStdString(line.label), this);
            label->setTextFormat(Qt::PlainText);
            auto* amount =
                new QLabel(QString::fromStdString(window_amount(line.amount, Figures::French) +
                                                  ' ' + document_.project().currency),
                           this);
            amount->setTextFormat(Qt::PlainText);
            amount->setAlignment(Qt::AlignRight);
            if (line.total) {
                QFont bold = amount->font();
                bold.setBold(true);
                label->setFont(bold);
                amount->setFont(bold);
            }
            recap_->addRow(label, amount);
        }
    }
    const std::size_t over = model_->over_runs();
    over_runs_->setText(
        over == 0 ? QString() : QStringLiteral("Lignes au-delà de leur quantité : %1").arg(over));
    fault_->setText(situations.empty() && model_->fault().isEmpty()
                        ? QStringLiteral("Aucune situation : « Nouvelle situation » en commence "
                                         "une.")
                        : model_->fault());
}

} // namespace bordereau
