#include "ui/price_table_model.h"

#include "model/number.h"
#include "model/price_row.h"
#include "model/totals.h"
#include "ui/shown_text.h"

#include <array>
#include <string_view>

namespace bordereau {

namespace {

struct ColumnInfo {
    const char* heading; // UTF-8
    int width;
    Qt::Alignment alignment;
};

constexpr std::array<ColumnInfo, PriceTableModel::kColumnCount> kColumns{{
    {"#", 40, Qt::AlignCenter},
    {"Désignation", 320, Qt::AlignLeft | Qt::AlignVCenter},
    {"Unité", 70, Qt::AlignCenter},
    {"Quantité", 90, Qt::AlignCenter},
    {"Prix Unitaire", 110, Qt::AlignCenter},
    {"Montant HT", 110, Qt::AlignCenter},
}};

const ColumnInfo& info(int column) {
    return kColumns.at(static_cast<std::size_t>(column));
}

// A designation or unit as its cell shows it. A text or a whole number's digits are cut before
// they are decoded or copied, so that a long one costs no more than a short one each time the
// view asks for it.
QString shown_member(const JsonValue& row, std::string_view member) {
    const JsonValue* value = row.find(member);
    if (value == nullptr) {
        return {};
    }
    switch (value->kind()) {
    case JsonValue::Kind::Text:
        return shown_utf8_text(value->as_text());
    case JsonValue::Kind::Whole:
        return shown_utf8_text(value->as_whole().digits);
    default:
        return shown_utf8_text(value_text(*value));
    }
}

QString cell_text(const JsonValue& row, int index, PriceTableModel::Column column) {
    using Column = PriceTableModel::Column;
    switch (column) {
    case Column::Num:
        return QString::number(index + 1);
    case Column::Designation:
        return shown_member(row, kDesignation);
    case Column::Unite:
        return shown_member(row, kUnite);
    case Column::Quantite:
        return QString::fromStdString(format_amount(row_quantity(row)));
    case Column::PrixUnit:
        return QString::fromStdString(format_amount(row_unit_price(row)));
    case Column::Montant:
        return QString::fromStdString(format_amount(row_amount(row)));
    }
    return {};
}

} // namespace

PriceTableModel::PriceTableModel(const RowList& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows) {}

void PriceTableModel::reset() {
    beginResetModel();
    endResetModel();
}

int PriceTableModel::column_width(Column column) {
    return info(static_cast<int>(column)).width;
}

int PriceTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PriceTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant PriceTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return cell_text(rows_[static_cast<std::size_t>(index.row())], index.row(),
                         static_cast<Column>(index.column()));
    case Qt::TextAlignmentRole:
        return static_cast<int>(info(index.column()).alignment);
    default:
        return {};
    }
}

QVariant PriceTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromUtf8(info(section).heading);
    case Qt::TextAlignmentRole:
        return static_cast<int>(Qt::AlignCenter);
    default:
        return {};
    }
}

} // namespace bordereau
