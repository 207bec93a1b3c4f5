#pragma once

#include "project.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace bordereau {

/// Builds a project from a parsed file: header members looked up by key with the file
/// defaults (empty name, client and date; MAD; 20), numbers turned into their text,
/// true/false into "true"/"false", null into an empty text; every row validated.
/// Throws ProjectError.
Project project_from_json(JsonValue document);

/// Parses and validates a project file's text. Throws ProjectError.
Project parse_project(std::string_view text);

/// Reads and validates a project file; nothing is returned unless all of it is sound.
/// Throws ProjectError naming the file.
Project read_project(const std::filesystem::path& path);

/// The project file's text: the five header members as texts, then the rows as held.
std::string project_json(const Project& project, std::string_view newline);
std::string project_json(const Project& project);

/// Writes the project file atomically: the old file is replaced only by a complete one.
/// Throws ProjectError naming the file.
void save_project(const std::filesystem::path& path, const Project& project);

} // namespace bordereau
