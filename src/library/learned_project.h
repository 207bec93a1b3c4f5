#pragma once

#include "model/project.h"

#include <filesystem>
#include <string>

namespace bordereau::library {

/// Where a project's prices come from, and what identifies it in the library: learning the
/// same project again replaces what it taught before.
struct ProjectSource {
    /// The absolute path of the project file, or, for a project never saved, its name and
    /// client; a file moved elsewhere is thus another project.
    std::string key;
    /// The project file's path as given, empty for a project never saved.
    std::string file;
    /// Whether the project was a buyer's imposed bordereau ("bordereau_impose": true).
    bool imposed = false;
};

/// The source of `project`, saved at `file` (empty when never saved).
ProjectSource project_source(const Project& project, const std::filesystem::path& file,
                             bool imposed);

/// A project file read for learning or proposing, and its source.
struct LearnedProject {
    Project project;
    ProjectSource source;
};

/// Reads and validates a project file as the window does, with its "bordereau_impose" member
/// (absent is false). Throws ProjectError.
LearnedProject read_learned_project(const std::filesystem::path& path);

} // namespace bordereau::library
