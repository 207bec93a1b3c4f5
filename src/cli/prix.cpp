#include "cli/commands.h"
#include "cli/terminal_text.h"

#include "import/import_error.h"
#include "import/import_text.h"
#include "import/spreadsheet.h"
#include "model/price_setting.h"
#include "model/printed_number.h"
#include "model/project_file.h"
#include "json/system_text.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bordereau::cli {

namespace {

// A price as people write it, French or English; the refusal names where it was written.
double read_price(std::string_view text, const std::string& asked_at) {
    const std::optional<double> price = text_number(text);
    if (!price) {
        throw ImportError(asked_at + " : « " + std::string(trimmed(text)) +
                          " » n'est pas un prix (écrivez par exemple 1 234,50 ou 1234.5).");
    }
    return *price;
}

// Each line of the list: its number, then its price, in its first two cells that hold
// something. A first line whose price does not read is the list's heading.
void read_price_list(const std::filesystem::path& file, std::vector<NumberedPrice>& prices) {
    const ImportedSheet sheet = read_spreadsheet(file);
    const SheetTable& table = sheet.table;
    const std::string label = quoted_path(file);
    for (std::size_t i = 0; i < table.row_count(); ++i) {
        std::vector<std::string> texts;
        for (const SheetCell& cell : table.cells(i)) {
            if (cell.kind == SheetCell::Kind::Text && !trimmed(table.text(cell.text)).empty())
                texts.push_back(table.text(cell.text));
        }
        const std::string asked_at = label + ", ligne " + std::to_string(table.row(i).number);
        if (texts.size() < 2) {
            throw ImportError(asked_at + " : un numéro et un prix sont attendus.");
        }
        if (i == 0 && !text_number(texts[1]))
            continue;
        prices.push_back(
            {std::string(trimmed(texts[0])), read_price(texts[1], asked_at), asked_at});
    }
}

std::string figures(double price) {
    return printed_amount(price, Figures::French);
}

} // namespace

int run_prix(Arguments args) {
    std::optional<std::string_view> project_file;
    std::optional<std::string_view> list;
    std::vector<std::pair<std::string_view, std::size_t>> pairs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool option = looks_like_option(args[i]);
        if (args[i] == "--depuis" && i + 1 < args.size() && !list)
            list = args[++i];
        else if (!option && !project_file)
            project_file = args[i];
        else if (!option && args[i].find('=') != std::string_view::npos)
            pairs.emplace_back(args[i], i + 2);
        else
            return usage_error();
    }
    if (!project_file || (pairs.empty() && !list))
        return usage_error();

    std::vector<NumberedPrice> prices;
    for (const auto& [pair, position] : pairs) {
        // A price holds no "=", a buyer's number may.
        const std::size_t equal = pair.rfind('=');
        const std::string asked_at = "argument " + std::to_string(position);
        prices.push_back({std::string(trimmed(pair.substr(0, equal))),
                          read_price(pair.substr(equal + 1), asked_at), asked_at});
    }
    if (list)
        read_price_list(std::string(*list), prices);

    const std::filesystem::path path{std::string(*project_file)};
    Project project = read_project(path);
    const std::vector<PriceChange> changes = set_prices_by_number(project, prices);
    std::size_t changed = 0;
    bool printed = true;
    for (const PriceChange& change : changes) {
        std::string line = "N° " + change.numero + " : ";
        if (change.before == change.after) {
            line += figures(change.after) + ", inchangé.";
        } else {
            ++changed;
            line += (change.before == 0.0 ? "sans prix" : figures(change.before)) + " → " +
                    figures(change.after) + ".";
        }
        printed = print_line(stdout, line) && printed;
    }
    if (changed == 0) {
        printed = print_line(stdout, "Aucun prix changé : le projet n'est pas réécrit.") && printed;
    } else {
        save_project(path, project);
        printed = print_line(stdout, std::to_string(changed) +
                                         (changed == 1 ? " prix changé, projet écrit : "
                                                       : " prix changés, projet écrit : ") +
                                         path.string()) &&
                  printed;
    }
    return printed && std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace bordereau::cli
