#include "cli/pdf_module.h"

#include "export/pdf_generator.h"
#include "json/errors.h"

#include <QGuiApplication>

#include <cstdio>
#include <exception>
#include <new>
#include <type_traits>

static_assert(std::is_same_v<decltype(bordereau_write_pdf), bordereau::cli::WritePdf>,
              "the CLI calls the entry through WritePdf");

namespace {

using Failure = bordereau::cli::PdfOutcome::Failure;

// Copying the message may itself run out of memory, which is then what is reported.
void report(bordereau::cli::PdfOutcome& outcome, Failure failure, const char* message) noexcept {
    try {
        outcome.message = message;
        outcome.failure = failure;
    } catch (const std::bad_alloc&) {
        outcome.failure = Failure::Memory;
    }
}

} // namespace

// Exceptions stop here: the module is built apart from the CLI, and the CLI rebuilds the one
// it would have caught from the outcome.
void bordereau_write_pdf(const std::filesystem::path& path, const bordereau::Project& project,
                         bordereau::cli::PdfOutcome& outcome) noexcept {
    try {
        // The PDF measures its text with the fonts of a graphical application; the command
        // line has no screen, so it starts one on the offscreen platform unless told otherwise.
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
        const QGuiApplication application(argc, argv);
        bordereau::generate_bordereau_pdf(path, project);
        outcome.failure = Failure::None;
    } catch (const bordereau::UserError& error) {
        report(outcome, Failure::User, error.what());
    } catch (const std::bad_alloc&) {
        outcome.failure = Failure::Memory;
    } catch (const std::exception& error) {
        report(outcome, Failure::Internal, error.what());
    }
}
