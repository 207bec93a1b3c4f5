#pragma once

#include <filesystem>
#include <string>

namespace bordereau {

/// A path as messages show it: « /chemin/du/fichier ».
std::string quoted_path(const std::filesystem::path& path);

/// A French sentence for a system error number ("permission refusée", "disque plein").
std::string french_reason(int error_number);

} // namespace bordereau
