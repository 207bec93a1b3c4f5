#include "model/output_among_inputs.h"

#include "json/system_text.h"

#include <system_error>

namespace bordereau {

std::optional<std::string> output_among_inputs(const std::filesystem::path& output,
                                               const std::vector<std::filesystem::path>& inputs) {
    for (const std::filesystem::path& input : inputs) {
        std::error_code unknown;
        if (std::filesystem::equivalent(output, input, unknown))
            return "Écriture refusée : la sortie " + quoted_path(output) + " est le fichier lu " +
                   quoted_path(input) +
                   ", qu'elle remplacerait. Rien "
                   "n'a été écrit.";
    }
    return std::nullopt;
}

} // namespace bordereau
