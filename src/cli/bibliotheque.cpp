#include "cli/commands.h"
#include "cli/output_guard.h"
#include "cli/terminal_text.h"

#include "buildup/resource_line.h"
#include "library/learned_project.h"
#include "library/price_library.h"
#include "model/number.h"
#include "model/printed_number.h"
#include "model/project_file.h"
#include "model/totals.h"
#include "json/errors.h"
#include "json/json_writer.h"
#include "json/system_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace bordereau::cli {

namespace {

using library::LibraryLocation;
using library::PriceLibrary;

// Where the library is, and the arguments left once "--bibliotheque FICHIER" (or a server's
// URL) is taken out.
struct LibraryArguments {
    LibraryLocation file = library::default_library_path();
    std::vector<std::string_view> rest;
};

std::optional<LibraryArguments> library_arguments(Arguments args) {
    LibraryArguments read;
    bool named = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--bibliotheque") {
            read.rest.push_back(args[i]);
            continue;
        }
        if (named || i + 1 == args.size())
            return std::nullopt;
        read.file = LibraryLocation::parse(args[++i]);
        named = true;
    }
    return read;
}

// Writes `text` on standard output; false, after saying so, when that fails.
bool write_out(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
        return true;
    std::fputs("Impossible d'écrire sur la sortie standard.\n", stderr);
    return false;
}

std::string read_whole_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    if (!in || in.bad())
        throw FileError(path, "Impossible de lire le fichier " + quoted_path(path) + " : " +
                                  french_reason(errno) + '.');
    return std::move(text).str();
}

int run_ajouter(const LibraryLocation& file, Arguments projects) {
    if (projects.empty() || std::any_of(projects.begin(), projects.end(), looks_like_option))
        return usage_error();
    // Every project is read and checked before the library learns any: a refused file
    // teaches nothing, and neither do the others.
    std::vector<library::LearnedProject> learned;
    for (const std::string_view path : projects)
        learned.push_back(library::read_learned_project(std::string(path)));
    PriceLibrary prices(file);
    for (std::size_t i = 0; i < learned.size(); ++i) {
        const library::LearnReport report = prices.learn(learned[i].project, learned[i].source);
        std::string line =
            std::string(projects[i]) + " : " + std::to_string(report.learned) + " prix appris";
        if (report.resources > 0)
            line += " avec " + std::to_string(report.resources) + " ressources de sous-détails";
        if (report.replaced > 0)
            line += " (remplacent les " + std::to_string(report.replaced) +
                    " appris de ce projet auparavant)";
        print_line(stdout, line + '.');
    }
    print_line(stdout, "Bibliothèque « " + file.shown() +
                           " » : " + std::to_string(prices.article_count()) + " articles, " +
                           std::to_string(prices.observation_count()) + " prix.");
    return 0;
}

JsonValue hit_json(const library::SearchHit& hit) {
    JsonObject object;
    if (!hit.nature.empty())
        object.push_back({"nature", JsonValue(hit.nature)});
    object.insert(object.end(), {
                                    {"designation", JsonValue(hit.designation)},
                                    {"unite", JsonValue(hit.unite)},
                                    {"dernier_prix", JsonValue(hit.last_price)},
                                    {"devise", JsonValue(hit.currency)},
                                    {"mediane", JsonValue(hit.median)},
                                    {"nombre", JsonValue(WholeNumber{std::to_string(hit.count)})},
                                    {"derniere_date", JsonValue(hit.last_date)},
                                    {"projet", JsonValue(hit.project)},
                                    {"bordereau_impose", JsonValue(hit.imposed)},
                                });
    return JsonValue(std::move(object));
}

int run_chercher(const LibraryLocation& file, Arguments args) {
    std::optional<std::string_view> text;
    std::optional<std::string_view> unit;
    bool resources = false;
    std::optional<std::string_view> nature;
    bool as_json = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--unite" && i + 1 < args.size() && !unit)
            unit = args[++i];
        else if (args[i] == "--ressources" && !resources)
            resources = true;
        else if (args[i] == "--nature" && i + 1 < args.size() && !nature)
            nature = args[++i];
        else if (args[i] == "--json" && !as_json)
            as_json = true;
        else if (!text && !looks_like_option(args[i]))
            text = args[i];
        else
            return usage_error();
    }
    if (!text)
        return usage_error();
    const std::optional<Nature> kind = nature ? nature_of_code(*nature) : std::nullopt;
    if (nature && !kind) {
        print_line(stderr, "Nature de ressource inconnue « " + std::string(*nature) +
                               " » : MO, MAT, MATL, TR, ST ou DIV.");
        return 2;
    }
    PriceLibrary prices(file);
    const std::vector<library::SearchHit> hits =
        resources || kind ? prices.search_resources(*text, kind, unit.value_or(""))
                          : prices.search(*text, unit.value_or(""));
    if (as_json) {
        JsonArray array;
        for (const library::SearchHit& hit : hits)
            array.push_back(hit_json(hit));
        return write_out(to_json(JsonValue(std::move(array)), kNativeNewline) + '\n') ? 0 : 1;
    }
    if (hits.empty())
        print_line(stdout, resources || kind ? "Aucune ressource ne correspond."
                                             : "Aucun article ne correspond.");
    for (const library::SearchHit& hit : hits)
        print_line(stdout, (hit.nature.empty() ? "" : hit.nature + ' ') + hit.designation + " [" +
                               hit.unite +
                               "] : " + printed_amount(hit.last_price, Figures::French) + ' ' +
                               hit.currency + " le " + hit.last_date + " (" + hit.project +
                               ") ; médiane " + printed_amount(hit.median, Figures::French) +
                               " sur " + std::to_string(hit.count) + " prix" +
                               (hit.imposed ? " ; bordereau imposé" : ""));
    return 0;
}

// One proposal as the review in the window shows it, with what the project takes of it.
std::string proposal_line(const library::Proposal& proposal, const std::string& currency) {
    std::string line = "N° " + proposal.numero + " [" + proposal.line_unite + "] : « " +
                       proposal.designation + " » ← « " + proposal.matched + " » [" +
                       proposal.unite + "] " + printed_amount(proposal.price, Figures::French) +
                       ' ' + proposal.currency + " (" + proposal.project + ", " +
                       proposal.last_date + ") ; ressemblance " +
                       std::to_string(library::score_percent(proposal.score)) + " %";
    if (proposal.doubt == library::Doubt::None)
        line += " ; repris";
    else
        line += " ; non repris : " + std::string(library::doubt_text(proposal.doubt));
    if (proposal.currency != currency)
        line += " ; attention, devise du projet : " + currency;
    return line;
}

int run_proposer(const LibraryLocation& file, Arguments args) {
    const std::optional<InputAndOutput> files = input_and_output(args);
    if (!files)
        return usage_error();
    library::LearnedProject learned = library::read_learned_project(files->input);
    const std::vector<std::size_t> wanting = unpriced_rows(learned.project.rows);
    PriceLibrary prices(file);
    const std::vector<library::Proposal> proposals = prices.propose(learned.project.rows, wanting);
    // What the review checks at first, the project takes; the rest is only listed.
    std::vector<library::Proposal> taken;
    std::copy_if(proposals.begin(), proposals.end(), std::back_inserter(taken),
                 [](const library::Proposal& p) { return p.doubt == library::Doubt::None; });
    library::apply_proposals(learned.project.rows, taken);

    // The project goes where it is asked for; what was matched goes to the other stream.
    std::FILE* report = files->output ? stdout : stderr;
    for (const library::Proposal& proposal : proposals)
        print_line(report, proposal_line(proposal, learned.project.currency));
    print_line(report, std::to_string(taken.size()) + " prix repris, " +
                           std::to_string(proposals.size() - taken.size()) +
                           " propositions à examiner, pour " + std::to_string(wanting.size()) +
                           " lignes sans prix.");
    if (files->output) {
        save_project(*files->output, learned.project);
        return 0;
    }
    return write_out(project_json(learned.project, kNativeNewline)) ? 0 : 1;
}

int run_exporter_bibliotheque(const LibraryLocation& file, Arguments args) {
    std::optional<std::string> output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size() && !output)
            output = std::string(args[++i]);
        else
            return usage_error();
    }
    PriceLibrary prices(file);
    if (output) {
        write_file_atomically(*output,
                              [&prices](const TextSink& sink) { prices.export_lines(sink); });
        return 0;
    }
    bool written = true;
    prices.export_lines([&written](std::string_view line) {
        written = written && std::fwrite(line.data(), 1, line.size(), stdout) == line.size();
    });
    if (written && std::fflush(stdout) == 0)
        return 0;
    std::fputs("Impossible d'écrire sur la sortie standard.\n", stderr);
    return 1;
}

int run_importer(const LibraryLocation& file, Arguments args) {
    if (args.size() != 1 || looks_like_option(args[0]))
        return usage_error();
    const std::string lines = read_whole_file(std::string(args[0]));
    PriceLibrary prices(file);
    const library::ImportReport report = prices.import_lines(lines);
    print_line(stdout, std::to_string(report.added) + " prix ajoutés, " +
                           std::to_string(report.already_known) + " déjà connus.");
    return 0;
}

struct Subcommand {
    std::string_view name;
    int (*run)(const LibraryLocation&, Arguments);
    /// Whether the subcommand only reads the library: a library that does not exist is then a
    /// mistyped path, never a new empty library to make.
    bool reads_only;
};

constexpr Subcommand kSubcommands[] = {
    {"ajouter", run_ajouter, false},   {"chercher", run_chercher, true},
    {"proposer", run_proposer, true},  {"exporter", run_exporter_bibliotheque, true},
    {"importer", run_importer, false},
};

// The files SQLite keeps beside the library while it is used: writing over one of them would
// damage the library as surely as writing over the library itself.
std::optional<std::string> library_log_written(const std::filesystem::path& output,
                                               const std::filesystem::path& library) {
    std::error_code unknown;
    const std::filesystem::path written = std::filesystem::weakly_canonical(output, unknown);
    const std::filesystem::path held = std::filesystem::weakly_canonical(library, unknown);
    if (unknown)
        return std::nullopt;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::filesystem::path log = held;
        log += suffix;
        if (written == log)
            return "Écriture refusée : la sortie " + quoted_path(output) +
                   " est un fichier de la bibliothèque de prix " + quoted_path(library) +
                   ", qu'elle endommagerait. Rien n'a été écrit.";
    }
    return std::nullopt;
}

// The subcommands that write: ajouter and importer the library, from the files they read;
// proposer and exporter their -o, from the library (proposer may rewrite its project).
std::optional<std::string> library_written_over_input(std::string_view subcommand,
                                                      const LibraryLocation& location,
                                                      Arguments args) {
    // A library on a server is no file a command could write over.
    if (location.is_server())
        return std::nullopt;
    const std::filesystem::path& library = location.file();
    const NamedFiles files = named_files(args, {"--unite"});
    if (subcommand == "ajouter" || subcommand == "importer")
        return output_among_inputs(library, files.inputs);
    if ((subcommand == "proposer" || subcommand == "exporter") && files.output) {
        if (auto refusal = output_among_inputs(*files.output, {library}))
            return refusal;
        return library_log_written(*files.output, library);
    }
    return std::nullopt;
}

} // namespace

int run_bibliotheque(Arguments args) {
    const std::optional<LibraryArguments> read = library_arguments(args);
    if (!read || read->rest.empty())
        return usage_error();
    for (const Subcommand& subcommand : kSubcommands) {
        if (read->rest[0] != subcommand.name)
            continue;
        const Arguments rest = Arguments(read->rest).subspan(1);
        if (const auto refusal = library_written_over_input(subcommand.name, read->file, rest)) {
            print_line(stderr, *refusal);
            return 1;
        }
        std::error_code unknown;
        // A server says itself that a database does not exist.
        if (subcommand.reads_only && !read->file.is_server() &&
            !std::filesystem::exists(read->file.file(), unknown) && !unknown) {
            print_line(stderr, "La bibliothèque de prix " + quoted_path(read->file.file()) +
                                   " n'existe pas : vérifiez le chemin donné à --bibliotheque, ou "
                                   "apprenez d'abord des prix avec « bibliotheque ajouter ». Rien "
                                   "n'a été créé.");
            return 1;
        }
        return subcommand.run(read->file, rest);
    }
    return usage_error();
}

} // namespace bordereau::cli
