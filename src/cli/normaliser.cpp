#include "commands.h"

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
        else if (!input && args[i] != "-o")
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
    const std::string text = project_json(project);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace bordereau::cli
