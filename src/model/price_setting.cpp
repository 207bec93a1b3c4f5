#include "model/price_setting.h"

#include "model/price_number.h"
#include "model/price_row.h"
#include "model/printed_number.h"
#include "json/compact_json.h"
#include "json/errors.h"
#include "json/json_reader.h"
#include "json/utf8.h"

#include <cmath>
#include <unordered_map>

namespace bordereau {

namespace {

std::string named(const NumberedPrice& asked) {
    return asked.asked_at + " : N° « " + asked.numero + " »";
}

} // namespace

std::vector<PriceChange> set_prices_by_number(Project& project,
                                              const std::vector<NumberedPrice>& prices) {
    RowList& rows = project.rows;
    std::unordered_map<std::string, std::vector<std::size_t>> positions;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string numero = price_number(rows.text(i));
        const std::string_view shown = detail::trim_unicode_space(numero);
        if (!shown.empty()) {
            positions[std::string(shown)].push_back(i);
        }
    }
    // Every price is checked before any row changes: a refused list leaves the project whole.
    std::vector<PriceChange> changes;
    std::unordered_map<std::size_t, std::size_t> change_of_row;
    for (const NumberedPrice& asked : prices) {
        if (!std::isfinite(asked.price) || asked.price < 0.0) {
            throw ProjectError(named(asked) + " : le prix " +
                               printed_amount(asked.price, Figures::French) +
                               " est refusé, un prix unitaire est positif.");
        }
        const auto found = positions.find(std::string(detail::trim_unicode_space(asked.numero)));
        if (found == positions.end()) {
            throw ProjectError(named(asked) + " : aucune ligne du projet ne porte ce numéro.");
        }
        const std::vector<std::size_t>& at = found->second;
        if (at.size() > 1) {
            throw ProjectError(named(asked) + " : les lignes " + std::to_string(at[0] + 1) +
                               " et " + std::to_string(at[1] + 1) +
                               " portent ce numéro, le prix irait à l'une ou l'autre.");
        }
        const std::size_t row = at.front();
        if (rows.kind(row) != RowKind::Price) {
            throw ProjectError(named(asked) + " : la ligne " + std::to_string(row + 1) +
                               " est un titre de lot ou de chapitre, sans prix.");
        }
        const JsonValue fields = decode_compact_members(rows.text(row), {kMention});
        if (const std::string_view mention = row_mention(fields); !mention.empty()) {
            throw ProjectError(named(asked) + " : l'acheteur a écrit « " + std::string(mention) +
                               " » à la place du prix de la ligne " + std::to_string(row + 1) +
                               ", qui n'en prend pas.");
        }
        const auto [earlier, first] = change_of_row.try_emplace(row, changes.size());
        if (!first) {
            if (changes[earlier->second].after != asked.price) {
                throw ProjectError(named(asked) + " : ce numéro a déjà reçu le prix " +
                                   printed_amount(changes[earlier->second].after, Figures::French) +
                                   ".");
            }
            continue;
        }
        changes.push_back(
            {std::string(found->first), row, rows.factors(row).unit_price, asked.price});
    }
    for (const PriceChange& change : changes) {
        JsonValue row = parse_json(rows.text(change.row));
        set_member(row, kPrixUnit, change.after);
        rows.replace(change.row, row);
    }
    return changes;
}

} // namespace bordereau
