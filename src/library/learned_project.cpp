#include "library/learned_project.h"

#include "model/project_file.h"

#include <system_error>

namespace bordereau::library {

ProjectSource project_source(const Project& project, const std::filesystem::path& file,
                             bool imposed) {
    ProjectSource source;
    source.imposed = imposed;
    if (file.empty()) {
        // A unit separator cannot be typed into a header field, so no name and client pair
        // collides with another.
        source.key = "projet:" + project.project_name + '\x1f' + project.client_name;
        return source;
    }
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::weakly_canonical(file, error);
    if (error)
        absolute = std::filesystem::absolute(file, error).lexically_normal();
    source.key = "fichier:" + absolute.string();
    source.file = file.string();
    return source;
}

LearnedProject read_learned_project(const std::filesystem::path& path) {
    LearnedProject learned{read_project(path), {}};
    learned.source = project_source(learned.project, path, learned.project.imposed);
    return learned;
}

} // namespace bordereau::library
