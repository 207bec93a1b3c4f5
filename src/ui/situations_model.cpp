#include "ui/situations_model.h"

#include "model/price_row.h"
#include "progress/progress_error.h"
#include "ui/project_document.h"
#include "ui/shown_text.h"
#include "ui/typed_number.h"
#include "ui/window_figures.h"
#include "json/json_reader.h"

#include <QColor>

namespace bordereau {

namespace {

constexpr const char* kHeadings[] = {
    "N\u00B0", "Désignation", "Unité", "Qté marché", "Cumul précédent", "Cumul", "Montant période"};
// The tint of a row executed beyond its contract's quantity.
const QColor kOverRun(0xFD, 0xE6, 0x8A);

QString quantity_text(double value, bool percent) {
    if (percent)
        return QString::fromStdString(window_quantity(value * 100, Figures::French)) +
               QStringLiteral("\u00A0%");
    return QString::fromStdString(window_quantity(value, Figures::French));
}

} // namespace

SituationsModel::SituationsModel(ProjectDocument& document, QObject* parent)
    : QAbstractTableModel(parent), document_(document) {
    rebuild();
    const auto whole = [this] {
        beginResetModel();
        rebuild();
        endResetModel();
        emit recap_changed();
    };
    connect(&document_, &ProjectDocument::rows_reset, this, whole);
    connect(&document_, &ProjectDocument::rows_inserted, this, whole);
    connect(&document_, &ProjectDocument::rows_removed, this, whole);
    connect(&document_, &ProjectDocument::rows_moved, this, whole);
    connect(&document_, &ProjectDocument::run_moved, this, whole);
    connect(&document_, &ProjectDocument::header_changed, this, whole);
    connect(&document_, &ProjectDocument::rows_replaced, this,
            [this](const Positions& rows, const RowList&) { reread(rows); });
}

SituationsModel::~SituationsModel() = default;

void SituationsModel::rebuild() {
    fault_.clear();
    table_.reset();
    const Project& project = document_.project();
    try {
        table_ = std::make_unique<ProgressTable>(project);
    } catch (const ProgressError& error) {
        fault_ = QString::fromUtf8(error.what());
    }
    statement_ = std::min(std::max<std::size_t>(statement_, 1), project.situations.size());
}

void SituationsModel::reread(const std::vector<std::size_t>& rows) {
    if (!table_) {
        beginResetModel();
        rebuild();
        endResetModel();
    } else {
        try {
            for (const std::size_t row : rows)
                table_->reread_row(document_.project(), row);
        } catch (const ProgressError& error) {
            fault_ = QString::fromUtf8(error.what());
        }
        for (const std::size_t row : rows)
            emit dataChanged(index(static_cast<int>(row), 0),
                             index(static_cast<int>(row), columnCount() - 1));
    }
    emit recap_changed();
}

int SituationsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(document_.rows().size());
}

int SituationsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Column::Count);
}

QVariant SituationsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(Column::Count))
        return {};
    return QString::fromUtf8(kHeadings[section]);
}

Qt::ItemFlags SituationsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const auto row = static_cast<std::size_t>(index.row());
    if (index.isValid() && static_cast<Column>(index.column()) == Column::Cumulative && table_ &&
        statement_ > 0 && document_.rows().kind(row) == RowKind::Price)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool SituationsModel::over_run(std::size_t row) const {
    return table_ && statement_ > 0 && table_->billing(row) == Billing::Quantity &&
           table_->cumulative(row, statement_) > document_.rows().factors(row).quantity;
}

std::size_t SituationsModel::over_runs() const {
    std::size_t count = 0;
    for (std::size_t row = 0; table_ && row < table_->rows(); ++row)
        count += over_run(row) ? 1 : 0;
    return count;
}

QVariant SituationsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const RowList& rows = document_.rows();
    if (role == Qt::BackgroundRole)
        return over_run(row) ? QVariant(kOverRun) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const auto column = static_cast<Column>(index.column());
    if (column == Column::Number || column == Column::Designation || column == Column::Unit) {
        if (rows.kind(row) != RowKind::Price && column != Column::Designation)
            return {};
        const std::string_view member = column == Column::Number        ? kNumero
                                        : column == Column::Designation ? kDesignation
                                                                        : kUnite;
        // The price number is not among the shown members: it is read from the row's text.
        const JsonValue fields = column == Column::Number ? parse_json(rows.text(row)) : rows[row];
        return shown_utf8_text(table_text(fields, member));
    }
    if (rows.kind(row) != RowKind::Price || !table_ || statement_ == 0)
        return {};
    const bool percent = table_->billing(row) == Billing::Percentage;
    switch (column) {
    case Column::Contract:
        return quantity_text(rows.factors(row).quantity, false);
    case Column::Previous:
        return quantity_text(table_->cumulative(row, statement_ - 1), percent);
    case Column::Cumulative: {
        const double now = table_->cumulative(row, statement_);
        if (role == Qt::EditRole)
            return QString::fromStdString(
                window_quantity(percent ? now * 100 : now, Figures::French));
        return quantity_text(now, percent);
    }
    case Column::Period:
        return QString::fromStdString(
            window_amount(static_cast<double>(table_->amount(row, statement_) -
                                              table_->amount(row, statement_ - 1)) /
                              100.0,
                          Figures::French));
    default:
        return {};
    }
}

bool SituationsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const std::optional<double> typed = typed_number(value.toString());
    if (!typed)
        return false;
    const auto row = static_cast<std::size_t>(index.row());
    const bool percent = table_->billing(row) == Billing::Percentage;
    const double cumulative = percent ? *typed / 100 : *typed;
    if (cumulative < 0.0 || (percent && cumulative > 1.0))
        return false;
    return document_.edit_row(row,
                              with_cumulative(document_.rows().text(row), statement_, cumulative));
}

void SituationsModel::set_statement(std::size_t n) {
    const std::size_t count = document_.project().situations.size();
    const std::size_t chosen = std::min(std::max<std::size_t>(n, 1), count);
    if (chosen == statement_)
        return;
    statement_ = chosen;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit recap_changed();
}

std::optional<StatementRecap> SituationsModel::recap() const {
    if (!table_ || statement_ == 0)
        return std::nullopt;
    return statement_recap(document_.project(), *table_, statement_);
}

} // namespace bordereau
