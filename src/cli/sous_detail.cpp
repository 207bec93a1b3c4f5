#include "cli/commands.h"

#include "buildup/project_build_ups.h"
#include "cli/terminal_text.h"
#include "model/number.h"
#include "model/price_number.h"
#include "model/printed_number.h"
#include "model/project_file.h"
#include "json/json_writer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace bordereau::cli {

namespace {

constexpr std::string_view kJson = "--json";
constexpr std::string_view kAppliquer = "--appliquer";

JsonValue optional_number(const std::optional<double>& number) {
    return number ? JsonValue(*number) : JsonValue();
}

std::string listed_json(const Project& project, const std::vector<PricedBuildUp>& build_ups) {
    JsonArray list;
    list.reserve(build_ups.size());
    for (const PricedBuildUp& build_up : build_ups) {
        const std::string numero = price_number(project.rows.text(build_up.row));
        list.emplace_back(JsonObject{
            {"ligne", JsonValue(WholeNumber{std::to_string(build_up.row + 1)})},
            {"numero", numero.empty() ? JsonValue() : JsonValue(numero)},
            {"debourse_sec", JsonValue(build_up.figures.debourse_sec)},
            {"k", JsonValue(build_up.figures.k)},
            {"prix_derive", JsonValue(build_up.figures.prix_derive)},
            {"prix_unit", optional_number(build_up.prix_unit)},
        });
    }
    return to_json(JsonValue(std::move(list)), kNativeNewline) + '\n';
}

std::string listed_line(const PricedBuildUp& build_up) {
    const BuildUpFigures& figures = build_up.figures;
    std::string line = build_up.label + " : déboursé sec " + format_amount(figures.debourse_sec) +
                       ", K " + printed_decimal(figures.k, 4) + ", prix dérivé " +
                       format_amount(figures.prix_derive) + ", prix unitaire " +
                       (build_up.prix_unit ? format_amount(*build_up.prix_unit) : "absent");
    if (build_up.mention)
        line += " (mention)";
    else if (build_up.prix_unit != figures.prix_derive)
        line += " (différent)";
    return line;
}

bool print_lines(const std::vector<PricedBuildUp>& build_ups, std::FILE* stream) {
    bool written = true;
    std::size_t different = 0;
    for (const PricedBuildUp& build_up : build_ups) {
        written = written && print_line(stream, listed_line(build_up));
        if (!build_up.mention && build_up.prix_unit != build_up.figures.prix_derive)
            ++different;
    }
    const std::string count = std::to_string(build_ups.size());
    return written &&
           print_line(stream, (build_ups.size() == 1 ? "1 ligne avec sous-détail"
                                                     : count + " lignes avec sous-détail") +
                                  " ; " + std::to_string(different) +
                                  " prix unitaire(s) différent(s) du prix dérivé.");
}

} // namespace

int run_sous_detail(Arguments args) {
    const std::string_view flags[] = {kJson, kAppliquer};
    const std::optional<InputAndOutput> files = input_and_output(args, flags);
    // The derived prices go into a project file, never onto the standard output the listing
    // takes.
    if (!files || files->has(kAppliquer) != files->output.has_value())
        return usage_error();
    Project project = read_project(files->input);
    const std::vector<PricedBuildUp> build_ups = project_build_ups(project);
    bool written = files->has(kJson)
                       ? std::fputs(listed_json(project, build_ups).c_str(), stdout) >= 0
                       : print_lines(build_ups, stdout);
    if (files->has(kAppliquer)) {
        const std::size_t changed = apply_derived_prices(project).size();
        save_project(*files->output, project);
        if (!files->has(kJson))
            written = written && print_line(stdout, std::to_string(changed) +
                                                        " prix unitaire(s) remplacé(s) par le "
                                                        "prix dérivé.");
    }
    if (written && std::fflush(stdout) == 0)
        return 0;
    std::fputs("Impossible d'écrire le sous-détail sur la sortie standard.\n", stderr);
    return 1;
}

} // namespace bordereau::cli
