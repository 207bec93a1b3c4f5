#include "fill/buyer_check.h"

#include "fill/line_matching.h"
#include "fill/total_lines.h"
#include "import/import_plan.h"
#include "import/spreadsheet.h"
#include "import/workbook_formulas.h"
#include "model/printed_number.h"
#include "model/totals.h"
#include "json/system_text.h"

#include <cmath>
#include <optional>
#include <span>
#include <string_view>

namespace bordereau {

namespace {

// Amounts that differ by less than half a centime are the same on paper.
bool differs(double a, double b) {
    return std::fabs(a - b) >= 0.005;
}

std::string amount(double value) {
    return printed_amount(value, Figures::French);
}

std::string lower(std::string text) {
    for (char& c : text)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

// Whether a cell says something: a number, or a text with a letter or a digit (dots, colons
// and dashes are the blank a form leaves to fill in).
bool says_something(const SheetTable& table, const SheetCell& cell) {
    if (cell.kind != SheetCell::Kind::Text)
        return true;
    for (const char c : table.text(cell.text)) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return true;
    }
    return false;
}

// The "Arrêté … à la somme de" cells whose sum, in words, the buyer left for the bidder to
// write: nothing after the words in the cell, the cells to its right or the sheet row below.
// The fill writes figures, never this sentence.
std::vector<std::string> arrete_left_blank(const SheetTable& table, const std::string& prefix) {
    std::vector<std::string> findings;
    constexpr std::string_view kSum = "somme de";
    for (std::size_t i = 0; i < table.row_count(); ++i) {
        const std::span<const SheetCell> cells = table.cells(i);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (cells[c].kind != SheetCell::Kind::Text)
                continue;
            const std::string& text = table.text(cells[c].text);
            const std::string folded = lower(text);
            const std::size_t sum = folded.find(kSum);
            const std::size_t start = folded.find_first_not_of(" \t");
            if (start == std::string::npos || folded.compare(start, 3, "arr") != 0 ||
                sum == std::string::npos)
                continue;
            bool filled = false;
            for (const char after : folded.substr(sum + kSum.size()))
                filled = filled || (after >= 'a' && after <= 'z') || (after >= '0' && after <= '9');
            for (std::size_t right = c + 1; right < cells.size(); ++right)
                filled = filled || says_something(table, cells[right]);
            const std::uint32_t number = table.row(i).number;
            if (i + 1 < table.row_count() && table.row(i + 1).number == number + 1) {
                for (const SheetCell& below : table.cells(i + 1))
                    filled = filled || says_something(table, below);
            }
            if (filled)
                continue;
            std::string finding = prefix + column_letters(cells[c].column);
            finding.append(std::to_string(number)).append(" « ").append(text);
            finding.append(" » attend la somme en lettres, que le remplissage n'écrit pas.");
            findings.push_back(std::move(finding));
        }
    }
    return findings;
}

struct Given {
    std::string cell;
    double value = 0.0;
};

} // namespace

std::vector<std::string> buyer_file_findings(const std::filesystem::path& buyer,
                                             const Project& project, SheetChoice choice) {
    if (choice.name.empty() && choice.number == 0 && project.source)
        choice.name = project.source->feuille;
    const std::string label = quoted_path(buyer);
    const std::string bytes = spreadsheet_bytes(buyer, label);
    ImportedSheet sheet = read_spreadsheet(buyer, choice);
    FormulaWorkbook workbook = read_workbook_formulas(bytes, label, sheet.sheet_name, &sheet.table);
    const ImportPlan plan = plan_import(std::move(sheet), {});
    const std::optional<std::uint32_t> amount_column = plan.mapping[ImportField::Montant];
    const std::optional<std::uint32_t> index = workbook.sheet_named(plan.sheet.sheet_name);
    if (!amount_column || !index)
        return {};

    // The project's prices in the buyer's lines, as the fill writes them.
    for (const CellWrite& write : match_lines(plan, project).writes) {
        const FormulaCell at{*index, write.row, write.column};
        if (!workbook.has_formula(at))
            workbook.set_value(at, FormulaValue::of_number(write.value));
    }

    const SheetTable& table = plan.sheet.table;
    const std::string prefix = "Fichier de l'acheteur : ";
    const double rate = tva_rate(project.tva);
    std::vector<std::string> findings;
    std::vector<Given> subtotals;
    double lines = 0.0;
    double since_subtotal = 0.0;
    std::optional<Given> ht;
    // The total HT with the adjustment lines (prorata, discount) that follow it: the TVA's base.
    double taxed = 0.0;
    std::optional<Given> tva;
    std::optional<Given> ttc;
    for (const PlannedLine& line : plan.lines) {
        const std::uint32_t row = table.row(line.row).number;
        const FormulaCell at{*index, row, *amount_column};
        const FormulaValue& value = workbook.value(at);
        if (line.kind == LineKind::Price) {
            if (value.is(FormulaValue::Kind::Number)) {
                lines += value.number;
                since_subtotal += value.number;
            }
            continue;
        }
        if (line.reason == SkipReason::Adjustment && ht && value.is(FormulaValue::Kind::Number))
            taxed += value.number;
        if (line.reason != SkipReason::Total || !value.is(FormulaValue::Kind::Number))
            continue;
        const std::string text = line_label(table, line.row, plan.mapping);
        const std::optional<TotalKind> kind = total_kind(text);
        if (!kind)
            continue;
        const Given given{column_letters(*amount_column) + std::to_string(row), value.number};
        std::string named = prefix;
        named.append(given.cell).append(" « ").append(text).append(" » donne ");
        named += amount(given.value);
        switch (*kind) {
        case TotalKind::Subtotal:
            if (differs(given.value, since_subtotal))
                findings.push_back(named + ", les lignes font " + amount(since_subtotal) +
                                   " (écart " + amount(given.value - since_subtotal) + ").");
            subtotals.push_back(given);
            since_subtotal = 0.0;
            break;
        case TotalKind::Ht:
            if (differs(given.value, lines)) {
                std::string missing;
                for (const Given& subtotal : subtotals) {
                    if (!differs(subtotal.value, lines - given.value))
                        missing = ", le sous-total " + subtotal.cell + " n'y est pas";
                }
                std::string finding = named + ", les lignes font " + amount(lines);
                finding.append(" (écart ").append(amount(lines - given.value));
                finding.append(missing).append(").");
                findings.push_back(std::move(finding));
            }
            ht = given;
            taxed = given.value;
            break;
        case TotalKind::Tva:
            if (ht && differs(given.value, taxed * rate))
                findings.push_back(named + ", au taux du projet (" + project.tva + " %) " +
                                   ht->cell + " donne " + amount(taxed * rate) + ".");
            tva = given;
            break;
        case TotalKind::Ttc:
            // Right when it adds the TVA line to the total HT, or the project's rate to it.
            if (ht && differs(given.value, taxed * (1.0 + rate)) &&
                (!tva || differs(given.value, taxed + tva->value)))
                findings.push_back(named + ", au taux du projet (" + project.tva + " %) " +
                                   ht->cell + " TVA comprise donne " +
                                   amount(taxed * (1.0 + rate)) + ".");
            ttc = given;
            break;
        }
    }
    // The offer's totals: the buyer's file, its formulas computed, against the project's.
    const Totals totals = project_totals(project);
    if (ht && differs(ht->value, totals.ht))
        findings.push_back(prefix + "son total HT " + ht->cell + " donne " + amount(ht->value) +
                           ", celui du projet " + amount(totals.ht) + " (écart " +
                           amount(ht->value - totals.ht) + ").");
    if (tva && differs(tva->value, totals.tva))
        findings.push_back(prefix + "sa TVA " + tva->cell + " donne " + amount(tva->value) +
                           ", celle du projet " + amount(totals.tva) + " (écart " +
                           amount(tva->value - totals.tva) + ").");
    if (ttc && differs(ttc->value, totals.ttc))
        findings.push_back(prefix + "son total TTC " + ttc->cell + " donne " + amount(ttc->value) +
                           ", celui du projet " + amount(totals.ttc) + " (écart " +
                           amount(ttc->value - totals.ttc) + ").");
    for (std::string& blank : arrete_left_blank(table, prefix))
        findings.push_back(std::move(blank));
    return findings;
}

} // namespace bordereau
