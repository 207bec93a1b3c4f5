#include "cli/commands.h"

#include "model/project_file.h"
#include "json/json_writer.h"

#include <cstdio>
#include <optional>
#include <string>

namespace bordereau::cli {

int run_normaliser(Arguments args) {
    const std::optional<InputAndOutput> files = input_and_output(args);
    if (!files)
        return usage_error();
    const std::optional<std::string>& output = files->output;

    // Checked as the window's load checks and written as its save writes, but streaming:
    // each row is written out as it is read, and the rows are never all held as values.
    const ProjectCheck project = check_project(files->input, kNativeNewline);
    if (output) {
        write_file_atomically(
            *output, [&project](const TextSink& sink) { write_project_json(project, sink); });
        return 0;
    }
    bool written = true;
    write_project_json(project, [&written](std::string_view piece) {
        written = written && std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
    });
    if (written && std::fflush(stdout) == 0)
        return 0;
    std::fputs("Impossible d'écrire le projet sur la sortie standard.\n", stderr);
    return 1;
}

} // namespace bordereau::cli
