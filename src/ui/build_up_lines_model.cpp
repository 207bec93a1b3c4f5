#include "ui/build_up_lines_model.h"

#include "buildup/build_up_error.h"
#include "buildup/build_up_figures.h"
#include "buildup/resource_line.h"
#include "model/number.h"
#include "model/price_row.h"
#include "model/printed_number.h"
#include "ui/shown_text.h"
#include "ui/typed_number.h"

#include <array>
#include <string_view>

namespace bordereau {

namespace {

struct ColumnInfo {
    const char* heading;
    std::string_view member;
    Qt::Alignment alignment;
};

constexpr std::array<ColumnInfo, BuildUpLinesModel::kColumnCount> kColumns{{
    {"Nature", kLineNature, Qt::AlignCenter},
    {"Désignation", kLineDesignation, Qt::AlignLeft | Qt::AlignVCenter},
    {"Unité", kLineUnite, Qt::AlignCenter},
    {"Quantité", kLineQuantite, Qt::AlignRight | Qt::AlignVCenter},
    {"Perte (%)", kLinePerte, Qt::AlignRight | Qt::AlignVCenter},
    {"Prix", kLinePrix, Qt::AlignRight | Qt::AlignVCenter},
    {"Montant", {}, Qt::AlignRight | Qt::AlignVCenter},
}};

// A member as its cell shows it: texts as they are, numbers as the documents print them, the
// waste in percent.
QString member_text(const JsonValue& line, BuildUpLinesModel::Column column) {
    const JsonValue* value = line.find(kColumns[static_cast<std::size_t>(column)].member);
    if (value == nullptr || value->is_null())
        return {};
    if (value->is_text())
        return utf8_text(value->as_text());
    if (value->kind() != JsonValue::Kind::Whole && value->kind() != JsonValue::Kind::Double)
        return utf8_text(value_text(*value));
    const double number = read_number(*value);
    switch (column) {
    case BuildUpLinesModel::Column::Perte:
        return utf8_text(printed_decimal(number * 100, 2));
    case BuildUpLinesModel::Column::Quantite:
        return utf8_text(printed_quantity(number, Figures::English));
    default:
        return utf8_text(printed_amount(number, Figures::English));
    }
}

} // namespace

BuildUpLinesModel::BuildUpLinesModel(QObject* parent) : QAbstractTableModel(parent) {}

void BuildUpLinesModel::set_lines(JsonArray lines) {
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
}

int BuildUpLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int BuildUpLinesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant BuildUpLinesModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const JsonValue& line = lines_[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<Column>(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column != Column::Cout)
            return member_text(line, column);
        try {
            return utf8_text(
                printed_amount(line_cost(read_resource_line(line, {}, 0)), Figures::English));
        } catch (const BuildUpError&) {
            return {};
        }
    case Qt::TextAlignmentRole:
        return static_cast<int>(kColumns[static_cast<std::size_t>(index.column())].alignment);
    default:
        return {};
    }
}

QVariant BuildUpLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return QString::fromUtf8(kColumns[static_cast<std::size_t>(section)].heading);
}

Qt::ItemFlags BuildUpLinesModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags base = QAbstractTableModel::flags(index);
    if (!index.isValid() || static_cast<Column>(index.column()) == Column::Cout)
        return base;
    return base | Qt::ItemIsEditable;
}

std::optional<JsonArray> BuildUpLinesModel::edited(int line, Column column, const QString& text,
                                                   QString& refusal) const {
    const std::string_view member = kColumns[static_cast<std::size_t>(column)].member;
    if (line < 0 || static_cast<std::size_t>(line) >= lines_.size() || member.empty())
        return std::nullopt;
    JsonValue value;
    const QString trimmed = text.trimmed();
    switch (column) {
    case Column::Nature:
        if (!nature_of_code(trimmed.toUpper().toStdString())) {
            refusal = QStringLiteral("La nature « %1 » n'est pas MO, MAT, MATL, TR, ST ou DIV.")
                          .arg(trimmed);
            return std::nullopt;
        }
        value = JsonValue(trimmed.toUpper().toStdString());
        break;
    case Column::Designation:
    case Column::Unite:
        value = JsonValue(text.toStdString());
        break;
    default: {
        // An empty price is a price not known yet; an empty waste is none.
        if (trimmed.isEmpty() && column != Column::Quantite)
            break;
        const std::optional<double> number = typed_number(trimmed);
        if (!number) {
            refusal = number_refusal(text);
            return std::nullopt;
        }
        value = JsonValue(column == Column::Perte ? *number / 100 : *number);
        if (column == Column::Perte && *number < 0) {
            refusal = QStringLiteral("La perte ne peut pas être négative.");
            return std::nullopt;
        }
    }
    }
    JsonArray lines = lines_;
    JsonValue& object = lines[static_cast<std::size_t>(line)];
    if (value.is_null()) {
        JsonObject& members = object.as_object();
        std::erase_if(members, [member](const JsonMember& kept) { return kept.key == member; });
    } else {
        set_member(object, member, std::move(value));
    }
    return lines;
}

bool BuildUpLinesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid())
        return false;
    QString refusal;
    std::optional<JsonArray> lines =
        edited(index.row(), static_cast<Column>(index.column()), value.toString(), refusal);
    if (!lines) {
        if (!refusal.isEmpty())
            emit refused(refusal);
        return false;
    }
    emit lines_edited(*lines);
    return true;
}

} // namespace bordereau
