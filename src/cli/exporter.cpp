#include "cli/exporter.h"

#include "cli/terminal_text.h"
#include "export/document.h"
#include "model/project_file.h"
#include "model/totals.h"

#include <QGuiApplication>

#include <cstdio>
#include <optional>
#include <vector>

namespace bordereau::cli {

namespace {

// The PDF measures its text with the fonts of a graphical application; the command line has
// no screen, so it starts one on the offscreen platform unless told otherwise.
void generate(DocumentFormat format, const std::string& path, const Project& project) {
    std::optional<QGuiApplication> application;
    if (format == DocumentFormat::Pdf) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        // Qt's own notices (a missing runtime folder, say) are English chatter, not the
        // program's.
        qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& message) {
                if (type == QtCriticalMsg || type == QtFatalMsg) {
                    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
                }
            });
        static int argc = 1;
        static char name[] = "bordereau-cli";
        static char* argv[] = {name, nullptr};
        application.emplace(argc, argv);
    }
    generate_document(format, path, project);
}

} // namespace

int run_exporter(Arguments args) {
    constexpr std::string_view kFlags[] = {"--pdf"};
    const std::optional<InputAndOutput> files = input_and_output(args, kFlags);
    if (!files) {
        return usage_error();
    }
    const std::optional<std::string>& output = files->output;
    const DocumentFormat format =
        files->has("--pdf") || (output && format_of_file(*output) == DocumentFormat::Pdf)
            ? DocumentFormat::Pdf
            : DocumentFormat::Workbook;

    const Project project = read_project(files->input);
    // A bordereau with rows at no price is written all the same: it may be a draft.
    const std::vector<std::size_t> unpriced = unpriced_rows(project.rows);
    if (!unpriced.empty()) {
        print_line(stderr, unpriced_warning(unpriced.size(), unpriced));
    }
    const std::string path =
        output ? *output : proposed_document_name(format, project.project_name);
    generate(format, path, project);
    if (print_line(stdout, "Fichier généré : " + path) && std::fflush(stdout) == 0)
        return 0;
    std::fputs(format == DocumentFormat::Pdf
                   ? "Le PDF est écrit, mais la sortie standard n'a pas pu l'annoncer.\n"
                   : "Le classeur est écrit, mais la sortie standard n'a pas pu l'annoncer.\n",
               stderr);
    return 1;
}

} // namespace bordereau::cli
