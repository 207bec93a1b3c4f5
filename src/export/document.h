#pragma once

#include "export/document_format.h"
#include "model/project.h"

#include <filesystem>

namespace bordereau {

/// Writes the project's bordereau in `format` to `path`: generate_bordereau or
/// generate_bordereau_pdf, with their checks, promises and failures (the PDF needs a running
/// QGuiApplication).
void generate_document(DocumentFormat format, const std::filesystem::path& path,
                       const Project& project);

} // namespace bordereau
