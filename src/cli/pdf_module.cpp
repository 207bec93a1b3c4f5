#include "cli/document_module.h"

#include "export/build_up_pdf.h"
#include "export/pdf_generator.h"
#include "export/statement_pdf.h"

#include <QGuiApplication>

#include <cstdio>
#include <type_traits>

static_assert(std::is_same_v<decltype(bordereau_write_pdf), bordereau::cli::WriteDocument>,
              "the CLI calls the entry as a WriteDocument");

static_assert(
    std::is_same_v<decltype(bordereau_write_statement_pdf), bordereau::cli::WriteStatement>,
    "the CLI calls the entry as a WriteStatement");

namespace {

// Runs `write` with the graphical application the PDF measures its text with.
template <typename Write> void with_application(Write&& write) {
    // The PDF measures its text with the fonts of a graphical application; the command
    // line has no screen, so it starts one on the offscreen platform unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt's own notices (a missing runtime folder, say) are English chatter, not the
    // program's.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        }
    });
    static int argc = 1;
    static char name[] = "bordereau-cli";
    static char* argv[] = {name, nullptr};
    const QGuiApplication application(argc, argv);
    write();
}

} // namespace

void bordereau_write_pdf(const std::filesystem::path& path, const bordereau::Project& project,
                         bordereau::DocumentKind kind,
                         bordereau::cli::DocumentOutcome& outcome) noexcept {
    bordereau::cli::report_outcome(outcome, [&path, &project, kind] {
        with_application([&] {
            if (kind == bordereau::DocumentKind::SousDetail) {
                bordereau::generate_build_up_pdf(path, project);
            } else {
                bordereau::generate_bordereau_pdf(path, project, kind);
            }
        });
    });
}

void bordereau_write_statement_pdf(const std::filesystem::path& path,
                                   const bordereau::Project& project,
                                   bordereau::StatementDocument document, std::size_t situation,
                                   bordereau::cli::DocumentOutcome& outcome) noexcept {
    bordereau::cli::report_outcome(outcome, [&path, &project, document, situation] {
        with_application(
            [&] { bordereau::generate_statement_pdf(path, project, document, situation); });
    });
}
