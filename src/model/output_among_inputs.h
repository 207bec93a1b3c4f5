#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bordereau {

/// The refusal, in French, when `output` is one of `inputs` (the same file, whatever the path
/// that names it: a link, another spelling), so that writing it would destroy what is read;
/// nothing otherwise.
std::optional<std::string> output_among_inputs(const std::filesystem::path& output,
                                               const std::vector<std::filesystem::path>& inputs);

} // namespace bordereau
