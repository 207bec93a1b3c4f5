/*
 * Works out new figures for the total lines the buyer typed as plain numbers, so that they follow
 * the prices being filled in. The planned lines are read once from top to bottom; the label and
 * position of each total decide whether it gets a sum of line amounts or a figure from the
 * project's own totals. The choice depends on what came before: the previous total, the lots
 * opened, and whether a total HT has been written. Total cells that hold a formula get no write.
 */
#include "fill/total_lines.h"

#include "model/totals.h"

#include <algorithm>

namespace bordereau {

namespace {

std::string lower(std::string text) {
    for (char& c : text)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

} // namespace

// The first match wins, so the order of the tests matters: `Total TTC` and `Sous-total` both
// contain `total` and must be caught before the last test. `Total HT` reaches it and gives Ht,
// while any label containing `report` gives no kind. Only ASCII letters are lowered.
std::optional<TotalKind> total_kind(const std::string& label) {
    const std::string text = lower(label);
    if (text.find("report") != std::string::npos)
        return std::nullopt;
    if (text.find("ttc") != std::string::npos || text.find("t.t.c") != std::string::npos)
        return TotalKind::Ttc;
    if (text.find("tva") != std::string::npos || text.find("t.v.a") != std::string::npos)
        return TotalKind::Tva;
    if (text.find("sous-total") != std::string::npos ||
        text.find("sous total") != std::string::npos || text.find("total lot") != std::string::npos)
        return TotalKind::Subtotal;
    if (text.find("total") != std::string::npos)
        return TotalKind::Ht;
    return std::nullopt;
}

// Falls back on the row's first non-empty text cell when the designation is empty, for labels
// typed in another column.
std::string line_label(const SheetTable& table, std::size_t row, const ColumnMapping& mapping) {
    std::string text = cell_text_at(table, row, mapping[ImportField::Designation]);
    for (const SheetCell& cell : table.cells(row)) {
        if (text.empty() && cell.kind == SheetCell::Kind::Text)
            text = table.text(cell.text);
    }
    return text;
}

std::vector<CellWrite> plain_total_writes(const ImportPlan& plan, const Project& project,
                                          const std::vector<CellWrite>& lines) {
    const std::optional<std::uint32_t> column = plan.mapping[ImportField::Montant];
    std::vector<CellWrite> writes;
    if (!column)
        return writes;
    const SheetTable& table = plan.sheet.table;
    const Totals totals = project_totals(project);
    // The line amounts by sheet row, as the fill writes them.
    std::vector<std::pair<std::uint32_t, double>> amounts;
    for (const CellWrite& write : lines) {
        if (write.amount && !write.total)
            amounts.emplace_back(write.row, write.value);
    }
    // Both bounds are excluded. A range without amounts gives nullopt rather than 0, so that
    // callers can leave the cell alone instead of writing a zero.
    const auto amounts_between = [&](std::uint32_t after, std::uint32_t before) {
        std::optional<double> sum;
        for (const auto& [row, value] : amounts) {
            if (row > after && row < before)
                sum = sum.value_or(0.0) + value;
        }
        return sum;
    };
    const auto plain = [&](std::size_t row) {
        const SheetCell* cell = table.cell(row, *column);
        return cell != nullptr && cell->kind == SheetCell::Kind::Number &&
               !SheetTable::has_formula(*cell);
    };
    std::uint32_t last_total = 0; // the sheet row of the previous total line
    // Each lot's title and the sheet row it opens at, in order: a sub-total with no line since
    // the previous one is its lot's, and a summary line labelled as a lot shows that lot's sum.
    std::vector<std::pair<std::string, std::uint32_t>> lots;
    const auto lot_sum = [&](std::size_t k) {
        // The bounds being exclusive, kMaxRows + 1 keeps the last possible row within the last
        // lot.
        return amounts_between(lots[k].second,
                               k + 1 < lots.size() ? lots[k + 1].second : SheetTable::kMaxRows + 1);
    };
    bool taxed = false; // a TVA or TTC line seen: no total HT after it
    std::optional<std::size_t> ht;
    const auto write_at = [&](std::uint32_t row, double value, const std::string& label) {
        writes.push_back(CellWrite{row, *column, value, true,
                                   "ligne " + std::to_string(row) + " (« " + label + " »)"});
        writes.back().total = true;
    };
    for (const PlannedLine& line : plan.lines) {
        const std::uint32_t row = table.row(line.row).number;
        const std::string label = line_label(table, line.row, plan.mapping);
        if (line.reason == SkipReason::Adjustment) {
            const auto found = std::find_if(
                project.ajustements.begin(), project.ajustements.end(),
                [&](const Adjustment& adjustment) { return adjustment.libelle == label; });
            if (found != project.ajustements.end() && plain(line.row))
                write_at(
                    row,
                    totals
                        .adjustments[static_cast<std::size_t>(found - project.ajustements.begin())],
                    label);
            continue;
        }
        if (line.kind == LineKind::Lot)
            lots.emplace_back(label, row);
        if (line.reason != SkipReason::Total)
            continue;
        const std::optional<TotalKind> kind = total_kind(label);
        // Taken before `last_total` moves to this row. It moves for totals held by a formula too,
        // since they also close a block of lines.
        const std::optional<double> since = amounts_between(last_total, row);
        last_total = row;
        if (!plain(line.row))
            continue;
        if (!kind) {
            for (std::size_t k = 0; k < lots.size(); ++k) {
                if (lots[k].first == label && lots[k].second < row && lot_sum(k))
                    write_at(row, *lot_sum(k), label);
            }
            continue;
        }
        switch (*kind) {
        case TotalKind::Subtotal:
            // With amounts 100 and 50 in rows 5 and 6 of a lot opened at row 3, a sub-total at row
            // 7 gets 150. Another at row 8 finds nothing after row 7, so it takes the lot's sum,
            // again 150.
            if (since)
                write_at(row, *since, label);
            else if (!lots.empty() && amounts_between(lots.back().second, row))
                write_at(row, *amounts_between(lots.back().second, row), label);
            break;
        case TotalKind::Ht:
            // The last total HT before the taxes is the offer's: one above it is a lot's, whose
            // figure is left as it is.
            if (!taxed && amounts_between(0, row)) {
                if (ht)
                    writes.erase(writes.begin() + static_cast<std::ptrdiff_t>(*ht));
                ht = writes.size();
                write_at(row, totals.ht, label);
            }
            break;
        case TotalKind::Tva:
            taxed = true;
            // Without a total HT written above, the buyer's tax figure is left as it is; the TTC
            // case follows the same rule.
            if (ht)
                write_at(row, totals.tva, label);
            break;
        case TotalKind::Ttc:
            taxed = true;
            if (ht)
                write_at(row, totals.ttc, label);
            break;
        }
    }
    return writes;
}

} // namespace bordereau
