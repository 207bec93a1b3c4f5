#include "cli/commands.h"
#include "cli/document_loader.h"
#include "cli/terminal_text.h"

#include "export/document_format.h"
#include "export/export_error.h"
#include "model/project_file.h"
#include "offer/offer_check.h"
#include "offer/offer_writing.h"
#include "json/system_text.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bordereau::cli {

namespace {

// "bpu,dqe": each kind once, in the order given; nothing when a word names no kind.
std::optional<std::vector<DocumentKind>> kinds_named(std::string_view list) {
    std::vector<DocumentKind> kinds;
    while (true) {
        const std::size_t comma = list.find(',');
        const std::optional<DocumentKind> kind = document_kind_named(list.substr(0, comma));
        if (!kind || std::find(kinds.begin(), kinds.end(), *kind) != kinds.end())
            return std::nullopt;
        kinds.push_back(*kind);
        if (comma == std::string_view::npos)
            return kinds;
        list.remove_prefix(comma + 1);
    }
}

struct OfferArguments {
    std::string project;
    std::string folder;
    std::optional<std::string> buyer;
    OfferRequest request;
    bool despite_warnings = false;
};

std::optional<OfferArguments> read_arguments(Arguments args) {
    OfferArguments read;
    bool kinds_given = false;
    bool format_given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool valued = i + 1 < args.size();
        if (args[i] == "-o" && valued && read.folder.empty()) {
            read.folder = std::string(args[++i]);
        } else if (args[i] == "--acheteur" && valued && !read.buyer) {
            read.buyer = std::string(args[++i]);
        } else if (args[i] == "--documents" && valued && !kinds_given) {
            const std::optional<std::vector<DocumentKind>> kinds = kinds_named(args[++i]);
            if (!kinds)
                return std::nullopt;
            read.request.kinds = *kinds;
            kinds_given = true;
        } else if ((args[i] == "--pdf" || args[i] == "--xlsx") && !format_given) {
            read.request.format =
                args[i] == "--pdf" ? DocumentFormat::Pdf : DocumentFormat::Workbook;
            format_given = true;
        } else if (args[i] == "--malgre-avertissements" && !read.despite_warnings) {
            read.despite_warnings = true;
        } else if (!looks_like_option(args[i]) && read.project.empty()) {
            read.project = std::string(args[i]);
        } else {
            return std::nullopt;
        }
    }
    if (read.project.empty() || read.folder.empty())
        return std::nullopt;
    return read;
}

bool print_all(std::FILE* stream, const std::vector<std::string>& lines) {
    bool printed = true;
    for (const std::string& line : lines)
        printed = print_line(stream, line) && printed;
    return printed;
}

} // namespace

int run_offre(Arguments args) {
    const std::optional<OfferArguments> read = read_arguments(args);
    if (!read)
        return usage_error();
    const std::filesystem::path project_file{read->project};
    const Project project = read_project(project_file);
    OfferCheck check = check_offer(project, read->request);

    // A tender's offer is its buyer's own file filled in: the one it was imported from, which
    // lies beside the project, unless another is named.
    std::optional<std::filesystem::path> buyer;
    if (read->buyer)
        buyer = std::filesystem::path(*read->buyer);
    else if (project.source)
        buyer = source_file_beside(project_file, project);
    if (project.source && !buyer) {
        throw ExportError("Le fichier de l'acheteur « " + project.source->fichier +
                          " » n'est pas à côté du projet : donnez-le avec --acheteur FICHIER. "
                          "Rien n'a été écrit.");
    }
    if (buyer) {
        for (std::string& fault : buyer_file_faults(*buyer, project))
            check.warnings.push_back(std::move(fault));
    }

    bool printed = print_all(stdout, check.refusals) && print_all(stdout, check.warnings);
    if (!check.refusals.empty()) {
        print_line(stderr, "Offre refusée : un document demandé ne peut être écrit. Rien n'a "
                           "été écrit.");
        return 1;
    }
    if (!check.warnings.empty() && !read->despite_warnings) {
        print_line(stderr, "Offre non écrite : " + std::to_string(check.warnings.size()) +
                               (check.warnings.size() == 1 ? " anomalie" : " anomalies") +
                               " ci-dessus ; --malgre-avertissements l'écrit tout de même.");
        return 1;
    }

    const OfferWriters writers{
        [&project](const std::filesystem::path& from, const std::filesystem::path& output) {
            return fill_buyer_file_with_module(from, project, output);
        },
        [&project, format = read->request.format](const std::filesystem::path& output,
                                                  DocumentKind kind) {
            if (format == DocumentFormat::Pdf)
                write_pdf(output, project, kind);
            else
                write_workbook(output, project, kind);
        }};
    for (const std::filesystem::path& placed :
         write_offer(std::filesystem::path(read->folder), project, project_file, read->request,
                     check, buyer, writers))
        printed = print_line(stdout, "Fichier écrit : " + placed.string()) && printed;
    if (printed && std::fflush(stdout) == 0)
        return 0;
    std::fputs("L'offre est écrite, mais la sortie standard n'a pas pu l'annoncer.\n", stderr);
    return 1;
}

} // namespace bordereau::cli
