#include "model/project.h"

#include <system_error>

namespace bordereau {

Project startup_project() {
    Project project;
    project.project_name = "Mon Projet";
    project.client_name = "Client";
    project.date = "01/05/2026";
    return project;
}

Project begun_project() {
    Project project = startup_project();
    project.options.arrondi_centime = kBegunProjectsCountToTheCentime;
    return project;
}

std::optional<std::filesystem::path> source_file_beside(const std::filesystem::path& project_file,
                                                        const Project& project) {
    if (!project.source || project.source->fichier.empty())
        return std::nullopt;
    std::filesystem::path beside = project_file.parent_path() / project.source->fichier;
    std::error_code error;
    if (!std::filesystem::is_regular_file(beside, error))
        return std::nullopt;
    return beside;
}

} // namespace bordereau
