#include "fill/line_matching.h"

#include "fill/fill_error.h"
#include "import/import_text.h"
#include "import/sheet_formulas.h"
#include "model/price_row.h"
#include "model/totals.h"
#include "json/compact_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>

namespace bordereau {

namespace {

// A line of the buyer's sheet as a row of the project would show it.
struct BuyerLine {
    std::uint32_t sheet_row = 0;
    std::string numero;
    std::string designation;
    std::string unite;
    std::optional<double> quantite;
    bool dated = false; // the quantity cell holds a date, which the import leaves to the bidder
    bool price = false; // guessed a price line, as the import guesses it
    bool used = false;
};

// The quantity as the import read it: a formula whose result the file does not store is
// computed, as the import computes it; a cell it could not read counts as no quantity.
// `formulas` is gathered the first time a quantity needs it.
std::optional<double> quantity_at(const ImportPlan& plan, std::size_t row,
                                  std::optional<SheetFormulas>& formulas) {
    const SheetTable& table = plan.sheet.table;
    const std::optional<std::uint32_t>& column = plan.mapping[ImportField::Quantite];
    bool unread = false;
    const std::optional<double> stored = cell_number(table, row, column, unread);
    const SheetCell* cell = column ? table.cell(row, *column) : nullptr;
    if (cell != nullptr && cell->date)
        return std::nullopt;
    if (stored || cell == nullptr || !SheetTable::has_formula(*cell) ||
        !trimmed(cell_text(table, *cell)).empty())
        return stored;
    if (!formulas)
        formulas.emplace(table, plan.sheet.sheet_name);
    return formulas->number(row, *column);
}

std::string number_text(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, end);
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

std::string cut(const std::string& text) {
    constexpr std::size_t kLimit = 60;
    if (text.size() <= kLimit)
        return text;
    std::size_t end = kLimit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end) + "…";
}

std::string described(const std::string& numero, const std::string& designation) {
    return (numero.empty() ? std::string() : "n° " + numero + " ") + "« " + cut(designation) + " »";
}

bool same_quantity(const std::optional<double>& a, const std::optional<double>& b) {
    if (!a || !b)
        return a.has_value() == b.has_value();
    return std::fabs(*a - *b) <= 1e-9 * std::max({1.0, std::fabs(*a), std::fabs(*b)});
}

// The sheet row a row was imported from, when the project recorded it.
std::optional<std::uint32_t> source_row(const JsonValue& row) {
    const JsonValue* found = row.find(kLigneSource);
    if (found == nullptr)
        return std::nullopt;
    std::uint32_t number = 0;
    if (found->kind() == JsonValue::Kind::Whole) {
        const std::string& digits = found->as_whole().digits;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (error != std::errc() || end != digits.data() + digits.size())
            return std::nullopt;
        return number;
    }
    if (found->kind() == JsonValue::Kind::Double && found->as_double() >= 1 &&
        found->as_double() <= SheetTable::kMaxRows &&
        found->as_double() == std::trunc(found->as_double()))
        return static_cast<std::uint32_t>(found->as_double());
    return std::nullopt;
}

bool flag(const JsonValue& row, std::string_view member) {
    const JsonValue* found = row.find(member);
    return found != nullptr && found->kind() == JsonValue::Kind::Bool && found->as_bool();
}

std::string quantity_text(const std::optional<double>& quantity) {
    return quantity ? number_text(*quantity) : std::string("vide");
}

// The refusals, each naming the project's row (`named`) and the buyer's line.
[[noreturn]] void refuse(const std::string& named, const std::string& what) {
    throw FillError(named + what + " Rien n'a été écrit.");
}

[[noreturn]] void refuse_changed(const std::string& named, const std::string& at,
                                 const std::string& what) {
    refuse(named, " ne correspond plus à la " + at + " : " + what);
}

std::string changed_text(std::string_view what, const std::string& buyer,
                         const std::string& project) {
    return std::string(what) + " y est « " + cut(buyer) + " », « " + cut(project) +
           " » dans le projet.";
}

} // namespace

LineMatch match_lines(const ImportPlan& plan, const Project& project) {
    const SheetTable& table = plan.sheet.table;
    const ColumnMapping& mapping = plan.mapping;
    const std::string sheet =
        "la feuille « " + plan.sheet.sheet_name + " » du fichier " + plan.sheet.file_label;
    if (!mapping[ImportField::PrixUnit])
        throw FillError("Aucune colonne de prix unitaire n'a été trouvée dans " + sheet +
                        " : indiquez-la (prix_unit=E).");

    std::vector<BuyerLine> lines;
    std::optional<SheetFormulas> formulas;
    std::map<std::string, std::vector<std::size_t>, std::less<>> by_numero;
    for (const PlannedLine& planned : plan.lines) {
        if (planned.reason == SkipReason::Blank || planned.reason == SkipReason::Heading)
            continue;
        BuyerLine line{table.row(planned.row).number,
                       cell_text_at(table, planned.row, mapping[ImportField::Numero]),
                       cell_text_at(table, planned.row, mapping[ImportField::Designation]),
                       cell_text_at(table, planned.row, mapping[ImportField::Unite]),
                       quantity_at(plan, planned.row, formulas),
                       false,
                       planned.kind == LineKind::Price,
                       false};
        if (const SheetCell* quantity =
                mapping[ImportField::Quantite]
                    ? table.cell(planned.row, *mapping[ImportField::Quantite])
                    : nullptr)
            line.dated = quantity->date && !SheetTable::has_formula(*quantity);
        if (line.designation.empty() && line.numero.empty())
            continue;
        if (!line.numero.empty())
            by_numero[line.numero].push_back(lines.size());
        lines.push_back(std::move(line));
    }

    std::map<std::uint32_t, std::size_t> by_sheet_row;
    for (std::size_t k = 0; k < lines.size(); ++k)
        by_sheet_row.emplace(lines[k].sheet_row, k);

    LineMatch match;
    const bool centimes = project.options.arrondi_centime;
    std::size_t cursor = 0; // lines without a number are looked for in order from the last pair
    for (std::size_t i = 0; i < project.rows.size(); ++i) {
        if (project.rows.kind(i) != RowKind::Price)
            continue;
        const JsonValue row = decode_compact_members(
            project.rows.text(i), {"numero", kDesignation, kUnite, kQuantite, kPrixUnit,
                                   kLigneSource, kQuantiteSoumissionnaire, kMention});
        const std::string numero(trimmed(table_text(row, "numero")));
        const std::string designation(trimmed(table_text(row, kDesignation)));
        const std::string unite(trimmed(table_text(row, kUnite)));
        const RowAmount& factors = project.rows.factors(i);
        const std::optional<double> quantite =
            row.find(kQuantite) != nullptr ? std::optional<double>(factors.quantity) : std::nullopt;
        const bool bidder_quantity = flag(row, kQuantiteSoumissionnaire);
        const bool mention = row.find(kMention) != nullptr;
        const std::string named = "La ligne " + std::to_string(i + 1) + " du projet (" +
                                  described(numero, designation) + ")";

        std::optional<std::size_t> found;
        if (const std::optional<std::uint32_t> recorded = source_row(row)) {
            // The row remembers the sheet row it was imported from: that one, and no other.
            const auto at = by_sheet_row.find(*recorded);
            if (at == by_sheet_row.end() || lines[at->second].used)
                refuse(named, " n'est plus à la ligne " + std::to_string(*recorded) + " de " +
                                  sheet +
                                  " : cette ligne y est vide ou n'est plus une ligne du "
                                  "bordereau.");
            found = at->second;
            const BuyerLine& line = lines[*found];
            const std::string at_line = "ligne " + std::to_string(line.sheet_row) + " de " + sheet;
            if (line.designation != designation)
                refuse_changed(named, at_line,
                               "la désignation y est « " + cut(line.designation) + " ».");
            if (!numero.empty() && line.numero != numero)
                refuse_changed(named, at_line, changed_text("le numéro", line.numero, numero));
        } else if (!numero.empty()) {
            const auto same = by_numero.find(numero);
            if (same != by_numero.end()) {
                for (const std::size_t k : same->second) {
                    if (!lines[k].used && lines[k].designation == designation) {
                        found = k;
                        break;
                    }
                }
                if (!found) {
                    for (const std::size_t k : same->second) {
                        if (lines[k].used)
                            continue;
                        refuse_changed(
                            named, "ligne " + std::to_string(lines[k].sheet_row) + " de " + sheet,
                            "la désignation y est « " + cut(lines[k].designation) + " ».");
                    }
                }
            }
        } else {
            const auto matches = [&](std::size_t k) {
                return !lines[k].used && lines[k].designation == designation;
            };
            for (std::size_t k = cursor; k < lines.size() && !found; ++k) {
                if (matches(k))
                    found = k;
            }
            for (std::size_t k = 0; k < cursor && !found; ++k) {
                if (matches(k))
                    found = k;
            }
        }
        if (!found)
            refuse(named, " n'est pas dans " + sheet + ".");

        BuyerLine& line = lines[*found];
        line.used = true;
        cursor = *found + 1;
        const std::string at = "ligne " + std::to_string(line.sheet_row) + " de " + sheet;
        if (line.unite != unite)
            refuse_changed(named, at, changed_text("l'unité", line.unite, unite));
        // The bidder's quantity goes where the buyer left the cell empty for it.
        if (bidder_quantity ? line.quantite.has_value() : !same_quantity(line.quantite, quantite))
            refuse_changed(named, at,
                           "la quantité y est " + quantity_text(line.quantite) + ", " +
                               quantity_text(bidder_quantity ? std::nullopt : quantite) +
                               " dans le projet.");
        ++match.paired;

        const std::string line_name = "ligne " + std::to_string(line.sheet_row) + " (" +
                                      described(line.numero, line.designation) + ")";
        if (bidder_quantity && quantite && mapping[ImportField::Quantite])
            match.writes.push_back(CellWrite{line.sheet_row,
                                             *mapping[ImportField::Quantite],
                                             *quantite,
                                             false,
                                             line_name,
                                             {},
                                             true,
                                             line.dated});
        // A mention (PM, Inclus…) stays in the buyer's price and amount cells as written.
        if (mention)
            continue;
        if (row.find(kPrixUnit) == nullptr) {
            match.unpriced.push_back(line_name);
            continue;
        }
        const double price = centimes ? round_to_centime(factors.unit_price) : factors.unit_price;
        match.writes.push_back(
            CellWrite{line.sheet_row, *mapping[ImportField::PrixUnit], price, false, line_name});
        if (mapping[ImportField::Montant])
            match.writes.push_back(CellWrite{line.sheet_row, *mapping[ImportField::Montant],
                                             counted_amount(factors, centimes), true, line_name});
    }
    // A price line of the buyer's that the project lacks would stay unpriced in the offer:
    // refused, unless the user set it aside at import.
    if (project.source) {
        const std::vector<std::uint32_t>& ignored = project.source->lignes_ignorees;
        for (const BuyerLine& line : lines) {
            if (line.price && !line.used &&
                std::find(ignored.begin(), ignored.end(), line.sheet_row) == ignored.end())
                throw FillError("La ligne " + std::to_string(line.sheet_row) + " de " + sheet +
                                " (" + described(line.numero, line.designation) +
                                ") est une ligne de prix absente du projet : elle resterait sans "
                                "prix dans l'offre. Importez à nouveau le fichier, ou "
                                "marquez-la « ignorer » à l'import. Rien n'a été écrit.");
        }
    }
    for (const BuyerLine& line : lines) {
        if (line.price && !line.used)
            match.unpaired.push_back("ligne " + std::to_string(line.sheet_row) + " (" +
                                     described(line.numero, line.designation) + ")");
    }
    std::sort(match.writes.begin(), match.writes.end(), [](const CellWrite& a, const CellWrite& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    return match;
}

} // namespace bordereau
