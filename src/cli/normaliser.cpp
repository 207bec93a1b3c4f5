#include "commands.h"

#include "json_writer.h"
#include "project_file.h"

#include <cstdio>
#include <optional>
#include <string>

namespace bordereau::cli {

int run_normaliser(Arguments args)
{
    std::optional<std::string> input;
    std::optional<std::string> output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size() && !output)
            output = std::string(args[++i]);
        else if (!input && !looks_like_option(args[i]))
            input = std::string(args[i]);
        else
            return usage_error();
    }
    if (!input)
        return usage_error();

    const Project project = read_project(*input);
    if (output) {
        save_project(*output, project);
        return 0;
    }
    bool written = true;
    write_project_json(project, kNativeNewline, [&written](std::string_view piece) {
        written = written && std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
    });
    if (written && std::fflush(stdout) == 0)
        return 0;
    std::fputs("Impossible d'écrire le projet sur la sortie standard.\n", stderr);
    return 1;
}

} // namespace bordereau::cli
