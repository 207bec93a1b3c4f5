#pragma once

#include "cli/commands.h"
#include "model/output_among_inputs.h"

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau::cli {

/// The files a command's arguments name: those it reads, in order, and its `-o` output.
struct NamedFiles {
    std::vector<std::filesystem::path> inputs;
    std::optional<std::filesystem::path> output;
};

/// The files of `args`: each argument that is not an option is read, the one after `-o` is
/// written, and the one after each of `valued` (such as --feuille) is neither.
NamedFiles named_files(Arguments args, std::initializer_list<std::string_view> valued);

/// The same refusal for a command of the program given its arguments: an exporter, importer or
/// sous-detail whose -o names one of its inputs. Normaliser may rewrite its project in place;
/// remplir's own checks refuse the buyer's file and any output of another kind.
std::optional<std::string> written_over_input(std::string_view command, Arguments args);

} // namespace bordereau::cli
