#include "cli/output_guard.h"

#include <algorithm>

namespace bordereau::cli {

namespace {

// The commands whose output replaces a file of another kind than the one they read, and the
// options of each that take a value; sous-detail too, whose project with derived prices must
// leave the priced one it was made from. Remplir is not among them: the fill refuses the buyer's
// file itself, in its own words, and any output of another kind than the buyer's.
struct WritingCommand {
    std::string_view name;
    std::initializer_list<std::string_view> valued;
};

const WritingCommand kWritingCommands[] = {
    {"exporter", {"--document"}},
    {"importer", {"--feuille", "--colonnes"}},
    {"offre", {"--documents"}},
    {"sous-detail", {}},
};

} // namespace

NamedFiles named_files(Arguments args, std::initializer_list<std::string_view> valued) {
    NamedFiles files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool takes_value =
            args[i] == "-o" || std::find(valued.begin(), valued.end(), args[i]) != valued.end();
        if (takes_value && i + 1 < args.size()) {
            if (args[i] == "-o")
                files.output = std::string(args[i + 1]);
            ++i;
        } else if (!looks_like_option(args[i])) {
            files.inputs.emplace_back(std::string(args[i]));
        }
    }
    return files;
}

std::optional<std::string> written_over_input(std::string_view command, Arguments args) {
    for (const WritingCommand& writing : kWritingCommands) {
        if (writing.name != command)
            continue;
        const NamedFiles files = named_files(args, writing.valued);
        if (files.output)
            return output_among_inputs(*files.output, files.inputs);
    }
    return std::nullopt;
}

} // namespace bordereau::cli
