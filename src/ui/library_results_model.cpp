/*
 * Holds the articles of one search and formats them as table cells. set_hits replaces them all,
 * data() checks the index and has text() write the cell, and set_figures has the price columns
 * drawn again in another notation. The numeric order of Column ties it together: it is cast to and
 * from the view's column numbers and indexes the titles.
 */
#include "ui/library_results_model.h"

#include "ui/shown_text.h"
#include "ui/window_figures.h"

#include <array>
#include <charconv>
#include <utility>

namespace bordereau {

namespace {

// In the order of Column; a column added or moved there has to be added or moved here and in
// kColumnCount.
const std::array<QString, LibraryResultsModel::kColumnCount> kTitles{
    QStringLiteral("Désignation"), QStringLiteral("Unité"),  QStringLiteral("Dernier prix"),
    QStringLiteral("Médiane"),     QStringLiteral("Nombre"), QStringLiteral("Date"),
    QStringLiteral("Projet")};

QString count_text(std::size_t count) {
    // Large enough for any 64-bit count, at most 20 digits, so the conversion cannot run out of
    // room. The digits are not grouped: 1234 gives "1234".
    std::array<char, 24> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), count);
    return QString::fromLatin1(digits.data(), end - digits.data());
}

bool is_number(LibraryResultsModel::Column column) {
    using Column = LibraryResultsModel::Column;
    return column == Column::LastPrice || column == Column::Median || column == Column::Count;
}

} // namespace

LibraryResultsModel::LibraryResultsModel(QObject* parent) : QAbstractTableModel(parent) {}

void LibraryResultsModel::set_hits(std::vector<library::SearchHit> hits) {
    // The reset makes views drop their current index and selection, so a caller that wants to keep
    // a place must note it before.
    beginResetModel();
    hits_ = std::move(hits);
    endResetModel();
}

void LibraryResultsModel::set_figures(Figures figures) {
    if (figures == figures_) {
        return;
    }
    figures_ = figures;
    if (!hits_.empty()) {
        // The two price columns are adjacent, so one range covers them. Without rows the last row
        // would be -1, hence the test for empty hits.
        emit dataChanged(index(0, static_cast<int>(Column::LastPrice)),
                         index(rowCount() - 1, static_cast<int>(Column::Median)));
    }
}

int LibraryResultsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(hits_.size());
}

int LibraryResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QString LibraryResultsModel::text(const library::SearchHit& hit, Column column) const {
    switch (column) {
    case Column::Designation:
        return shown_utf8_text(hit.designation);
    case Column::Unite:
        return shown_utf8_text(hit.unite);
    case Column::LastPrice:
        // Only the last price shows its currency; the median is written bare.
        return QString::fromStdString(window_amount(hit.last_price, figures_)) + QChar(u' ') +
               shown_utf8_text(hit.currency);
    case Column::Median:
        return QString::fromStdString(window_amount(hit.median, figures_));
    case Column::Count:
        return count_text(hit.count);
    case Column::LastDate:
        return shown_utf8_text(hit.last_date);
    case Column::Project:
        // Handled after the switch, so that the function ends on a return whatever the value.
        break;
    }
    return shown_utf8_text(hit.project);
}

QVariant LibraryResultsModel::data(const QModelIndex& index, int role) const {
    // Rejects indexes that are invalid, out of range or from another model; the row and column can
    // then be used below without further tests.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const library::SearchHit& hit = hits_[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<Column>(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return text(hit, column);
    case Qt::ToolTipRole:
        // The designation and project are often longer than their column.
        if (column == Column::Designation || column == Column::Project) {
            return text(hit, column);
        }
        return {};
    case Qt::TextAlignmentRole:
        if (is_number(column)) {
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        }
        return {};
    default:
        return {};
    }
}

QVariant LibraryResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumnCount) {
        return {};
    }
    return kTitles[static_cast<std::size_t>(section)];
}

} // namespace bordereau
