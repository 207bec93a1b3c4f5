#include "ui/build_up_dock.h"

#include "buildup/build_up_error.h"
#include "buildup/build_up_figures.h"
#include "buildup/resource_line.h"
#include "model/price_row.h"
#include "model/printed_number.h"
#include "model/project_checks.h"
#include "ui/build_up_lines_model.h"
#include "ui/project_document.h"
#include "ui/resource_search.h"
#include "ui/shown_text.h"
#include "ui/typed_number.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace bordereau {

namespace {

QString amount(double value) {
    return utf8_text(printed_amount(value, Figures::English));
}

JsonValue new_line() {
    return JsonValue(JsonObject{{std::string(kLineNature), JsonValue("MO")},
                                {std::string(kLineDesignation), JsonValue("")},
                                {std::string(kLineUnite), JsonValue("h")},
                                {std::string(kLineQuantite), JsonValue(1.0)}});
}

// A pasted line: nature, designation, unit, quantity, then the price and the waste in percent
// when given.
std::optional<JsonValue> pasted_line(const QStringList& cells, QString& refusal) {
    if (cells.size() < 4) {
        refusal = QStringLiteral("Chaque ligne collée donne au moins la nature, la désignation, "
                                 "l'unité et la quantité, séparées par des tabulations.");
        return std::nullopt;
    }
    const QString code = cells[0].trimmed().toUpper();
    if (!nature_of_code(code.toStdString())) {
        refusal = QStringLiteral("La nature « %1 » n'est pas MO, MAT, MATL, TR, ST ou DIV.")
                      .arg(cells[0].trimmed());
        return std::nullopt;
    }
    JsonObject line{{std::string(kLineNature), JsonValue(code.toStdString())},
                    {std::string(kLineDesignation), JsonValue(cells[1].trimmed().toStdString())},
                    {std::string(kLineUnite), JsonValue(cells[2].trimmed().toStdString())}};
    const std::string_view members[] = {kLineQuantite, kLinePrix, kLinePerte};
    for (qsizetype k = 3; k < std::min<qsizetype>(cells.size(), 6); ++k) {
        if (k > 3 && cells[k].trimmed().isEmpty())
            continue;
        const std::optional<double> number = typed_number(cells[k]);
        if (!number) {
            refusal = number_refusal(cells[k]);
            return std::nullopt;
        }
        const bool waste = members[k - 3] == kLinePerte;
        line.push_back({std::string(members[k - 3]), JsonValue(waste ? *number / 100 : *number)});
    }
    return JsonValue(std::move(line));
}

} // namespace

BuildUpDock::BuildUpDock(ProjectDocument& document, QWidget* parent)
    : QWidget(parent), document_(document), model_(new BuildUpLinesModel(this)),
      search_(new ResourceSearch(this)), table_(new QTableView(this)),
      add_(new QPushButton(QStringLiteral("Ajouter une ressource"), this)),
      remove_(new QPushButton(QStringLiteral("Supprimer"), this)), title_(new QLabel(this)),
      figures_(new QLabel(this)) {
    setObjectName(QStringLiteral("build_up_dock"));
    table_->setModel(model_);
    table_->setObjectName(QStringLiteral("build_up_table"));
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    table_->installEventFilter(this);
    title_->setTextFormat(Qt::PlainText);
    figures_->setTextFormat(Qt::PlainText);
    figures_->setWordWrap(true);
    figures_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(remove_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addWidget(search_);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
    layout->addWidget(figures_);
    connect(add_, &QPushButton::clicked, this, &BuildUpDock::add_line);
    connect(remove_, &QPushButton::clicked, this, &BuildUpDock::remove_lines);
    connect(model_, &BuildUpLinesModel::lines_edited, this,
            [this](const JsonArray& lines) { commit(lines); });
    connect(model_, &BuildUpLinesModel::refused, this, &BuildUpDock::refused);
    connect(search_, &ResourceSearch::chosen, this, &BuildUpDock::add_resource);
    connect(search_, &ResourceSearch::failed, this, &BuildUpDock::refused);
    // The row shown may have changed in any way: an edit here, its undo, another row's move.
    connect(&document_, &ProjectDocument::rows_changed, this, &BuildUpDock::refresh);
    connect(&document_, &ProjectDocument::header_changed, this, &BuildUpDock::refresh);
    show_row(std::nullopt);
}

void BuildUpDock::show_row(std::optional<std::size_t> row) {
    const RowList& rows = document_.rows();
    row_ = row && *row < rows.size() && rows.kind(*row) == RowKind::Price ? row : std::nullopt;
    refresh();
}

void BuildUpDock::refresh() {
    const RowList& rows = document_.rows();
    if (row_ && (*row_ >= rows.size() || rows.kind(*row_) != RowKind::Price))
        row_.reset();
    add_->setEnabled(row_.has_value());
    remove_->setEnabled(row_.has_value());
    search_->setEnabled(row_.has_value());
    table_->setEnabled(row_.has_value());
    if (!row_) {
        model_->set_lines({});
        title_->setText(QStringLiteral("Choisissez une ligne de prix."));
        figures_->clear();
        return;
    }
    const std::string label = finding_label(rows.text(*row_), *row_);
    title_->setText(utf8_text(label) + QStringLiteral(" : ") +
                    utf8_text(ShownMember(rows[*row_], kDesignation).text()));
    try {
        std::optional<JsonArray> lines = build_up_values(rows.text(*row_), label);
        model_->set_lines(lines ? std::move(*lines) : JsonArray{});
        const std::optional<std::vector<ResourceLine>> read =
            read_build_up(rows.text(*row_), label);
        if (!read) {
            figures_->setText(QStringLiteral("Pas de sous-détail : ajoutez une ressource."));
            return;
        }
        const BuildUpFigures figured =
            build_up_figures(*read, selling_coefficient(document_.project().coefficient_vente));
        QString text;
        for (const NatureName& nature : kNatureNames) {
            const double subtotal = figured.subtotals[static_cast<std::size_t>(nature.nature)];
            if (subtotal != 0.0)
                text += utf8_text(nature.label) + QStringLiteral(" : ") + amount(subtotal) + '\n';
        }
        text += QStringLiteral("Déboursé sec : %1\nK : %2\nPrix dérivé : %3\nPart main-d'œuvre : "
                               "%4 %")
                    .arg(amount(figured.debourse_sec), utf8_text(coefficient_text(figured.k)),
                         amount(figured.prix_derive),
                         utf8_text(printed_decimal(figured.labour_share * 100, 1)));
        figures_->setText(text);
    } catch (const BuildUpError& error) {
        model_->set_lines({});
        figures_->setText(utf8_text(error.what()));
    }
}

void BuildUpDock::commit(JsonArray lines) {
    if (!row_)
        return;
    const RowList& rows = document_.rows();
    const std::string label = finding_label(rows.text(*row_), *row_);
    try {
        const double k = selling_coefficient(document_.project().coefficient_vente);
        document_.edit_row(*row_, row_with_build_up(rows.text(*row_), std::move(lines), k, label));
    } catch (const BuildUpError& error) {
        emit refused(utf8_text(error.what()));
    }
}

int BuildUpDock::insertion_line() const {
    const QModelIndex current = table_->currentIndex();
    return current.isValid() ? current.row() + 1 : model_->rowCount();
}

void BuildUpDock::add_line() {
    if (!row_)
        return;
    JsonArray lines = model_->lines();
    const int at = insertion_line();
    lines.insert(lines.begin() + at, new_line());
    commit(std::move(lines));
    table_->setCurrentIndex(
        model_->index(at, static_cast<int>(BuildUpLinesModel::Column::Designation)));
}

void BuildUpDock::add_resource(const library::SearchHit& hit) {
    if (!row_)
        return;
    JsonArray lines = model_->lines();
    const int at = insertion_line();
    lines.insert(lines.begin() + at,
                 JsonValue(JsonObject{{std::string(kLineNature), JsonValue(hit.nature)},
                                      {std::string(kLineDesignation), JsonValue(hit.designation)},
                                      {std::string(kLineUnite), JsonValue(hit.unite)},
                                      {std::string(kLineQuantite), JsonValue(0.0)},
                                      {std::string(kLinePrix), JsonValue(hit.last_price)}}));
    commit(std::move(lines));
    if (at >= model_->rowCount())
        return;
    const QModelIndex quantity =
        model_->index(at, static_cast<int>(BuildUpLinesModel::Column::Quantite));
    table_->setCurrentIndex(quantity);
    table_->setFocus(Qt::OtherFocusReason);
    table_->edit(quantity);
}

void BuildUpDock::remove_lines() {
    if (!row_)
        return;
    std::set<int> chosen;
    for (const QModelIndex& index : table_->selectionModel()->selectedIndexes())
        chosen.insert(index.row());
    if (chosen.empty() && table_->currentIndex().isValid())
        chosen.insert(table_->currentIndex().row());
    if (chosen.empty())
        return;
    JsonArray lines;
    for (int k = 0; k < model_->rowCount(); ++k)
        if (!chosen.contains(k))
            lines.push_back(model_->lines()[static_cast<std::size_t>(k)]);
    commit(std::move(lines));
}

void BuildUpDock::paste_lines(const QString& text) {
    if (!row_)
        return;
    JsonArray pasted;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QString cells = line;
        if (cells.endsWith(QLatin1Char('\r')))
            cells.chop(1);
        if (cells.trimmed().isEmpty())
            continue;
        QString refusal;
        std::optional<JsonValue> read = pasted_line(cells.split(QLatin1Char('\t')), refusal);
        if (!read) {
            emit refused(QStringLiteral("Collage refusé, ligne %1 : %2")
                             .arg(pasted.size() + 1)
                             .arg(refusal));
            return;
        }
        pasted.push_back(std::move(*read));
    }
    if (pasted.empty())
        return;
    JsonArray lines = model_->lines();
    lines.insert(lines.begin() + insertion_line(), pasted.begin(), pasted.end());
    commit(std::move(lines));
}

bool BuildUpDock::eventFilter(QObject* watched, QEvent* event) {
    // Keys typed into a cell's editor go to the editor, not to the table.
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste)) {
            paste_lines(QApplication::clipboard()->text());
            return true;
        }
        if (key->key() == Qt::Key_Insert) {
            add_line();
            return true;
        }
        if (key->matches(QKeySequence::Delete)) {
            remove_lines();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace bordereau
