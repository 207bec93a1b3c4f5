#include "cli/exporter.h"

#include "cli/document_loader.h"
#include "cli/terminal_text.h"
#include "export/document_format.h"
#include "export/statement_sheet.h"
#include "model/project_file.h"
#include "model/totals.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <vector>

namespace bordereau::cli {

namespace {

// Writes the attachement or décompte of the statement numbered `number`.
int export_statement(const Project& project, const InputAndOutput& files,
                     StatementDocument document, std::string_view number, bool pdf) {
    std::size_t situation = 0;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), situation);
    if (error != std::errc() || end != number.data() + number.size() || situation == 0)
        return usage_error();
    const std::string path =
        files.output ? *files.output
                     : proposed_statement_name(document, situation, project.project_name, pdf);
    write_statement(path, project, document, situation, pdf);
    if (print_line(stdout, "Fichier généré : " + path) && std::fflush(stdout) == 0)
        return 0;
    std::fputs("Le document est écrit, mais la sortie standard n'a pas pu l'annoncer.\n", stderr);
    return 1;
}

} // namespace

int run_exporter(Arguments args) {
    // "--document KIND" is taken out first: the other arguments read as before.
    DocumentKind kind = DocumentKind::Bpde;
    std::vector<std::string_view> rest;
    bool kind_given = false;
    std::optional<StatementDocument> statement;
    std::optional<std::string_view> situation;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--situation" && i + 1 < args.size() && !situation) {
            situation = args[++i];
            continue;
        }
        if (args[i] != "--document") {
            rest.push_back(args[i]);
            continue;
        }
        const std::optional<DocumentKind> named =
            i + 1 < args.size() ? document_kind_named(args[i + 1]) : std::nullopt;
        statement = i + 1 < args.size() && !named && !kind_given
                        ? statement_document_named(args[i + 1])
                        : std::nullopt;
        if ((!named && !statement) || kind_given) {
            return usage_error();
        }
        kind = named.value_or(kind);
        kind_given = true;
        ++i;
    }
    if (statement.has_value() != situation.has_value())
        return usage_error();
    constexpr std::string_view kFlags[] = {"--pdf"};
    const std::optional<InputAndOutput> files = input_and_output(rest, kFlags);
    if (!files) {
        return usage_error();
    }
    const std::optional<std::string>& output = files->output;
    const DocumentFormat format =
        files->has("--pdf") || (output && format_of_file(*output) == DocumentFormat::Pdf)
            ? DocumentFormat::Pdf
            : DocumentFormat::Workbook;

    const Project project = read_project(files->input);
    if (statement)
        return export_statement(project, *files, *statement, *situation,
                                format == DocumentFormat::Pdf);
    // A bordereau with rows at no price is written all the same: it may be a draft.
    const std::vector<std::size_t> unpriced = unpriced_rows(project.rows);
    if (!unpriced.empty()) {
        print_line(stderr, unpriced_warning(unpriced.size(), unpriced));
    }
    const std::string path =
        output ? *output : proposed_document_name(format, project.project_name, kind);
    if (format == DocumentFormat::Pdf)
        write_pdf(path, project, kind);
    else
        write_workbook(path, project, kind);
    if (print_line(stdout, "Fichier généré : " + path) && std::fflush(stdout) == 0)
        return 0;
    std::fputs(format == DocumentFormat::Pdf
                   ? "Le PDF est écrit, mais la sortie standard n'a pas pu l'annoncer.\n"
                   : "Le classeur est écrit, mais la sortie standard n'a pas pu l'annoncer.\n",
               stderr);
    return 1;
}

} // namespace bordereau::cli
