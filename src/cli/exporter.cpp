#include "cli/exporter.h"

#include "cli/terminal_text.h"
#include "export/excel_generator.h"
#include "export/pdf_generator.h"
#include "export/workbook_name.h"
#include "model/project_file.h"
#include "model/totals.h"

#include <QGuiApplication>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

namespace bordereau::cli {

namespace {

bool names_pdf(std::string_view path) {
    constexpr std::string_view kExtension = ".pdf";
    return path.size() >= kExtension.size() &&
           std::equal(
               kExtension.begin(), kExtension.end(), path.end() - kExtension.size(),
               [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// The PDF measures its text with the fonts of a graphical application; the command line has
// no screen, so it starts one on the offscreen platform unless told otherwise.
void write_pdf(const std::string& path, const Project& project) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt's own notices (a missing runtime folder, say) are English chatter, not the program's.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        }
    });
    static int argc = 1;
    static char name[] = "bordereau-cli";
    static char* argv[] = {name, nullptr};
    const QGuiApplication application(argc, argv);
    generate_bordereau_pdf(path, project);
}

} // namespace

int run_exporter(Arguments args) {
    constexpr std::string_view kFlags[] = {"--pdf"};
    const std::optional<InputAndOutput> files = input_and_output(args, kFlags);
    if (!files) {
        return usage_error();
    }
    const std::optional<std::string>& output = files->output;
    bool pdf = files->has("--pdf");

    const Project project = read_project(files->input);
    pdf = pdf || (output && names_pdf(*output));
    if (pdf) {
        const std::string path = output ? *output : proposed_pdf_name(project.project_name);
        write_pdf(path, project);
        if (print_line(stdout, "Fichier généré : " + path) && std::fflush(stdout) == 0)
            return 0;
        std::fputs("Le PDF est écrit, mais la sortie standard n'a pas pu l'annoncer.\n", stderr);
        return 1;
    }
    const std::string path = output ? *output : proposed_workbook_name(project.project_name);
    generate_bordereau(path, project);
    if (print_line(stdout, "Fichier généré : " + path) && std::fflush(stdout) == 0)
        return 0;
    std::fputs("Le classeur est écrit, mais la sortie standard n'a pas pu l'annoncer.\n", stderr);
    return 1;
}

} // namespace bordereau::cli
