#pragma once

#include "export/document_format.h"
#include "model/project.h"

#include <filesystem>

namespace bordereau {

/// Writes the project's document of `kind` in `format` to `path`: generate_bordereau or
/// generate_bordereau_pdf, with their checks, promises and failures (the PDF needs a running
/// QGuiApplication).
void generate_document(DocumentFormat format, const std::filesystem::path& path,
                       const Project& project, DocumentKind kind = DocumentKind::Bpde);

} // namespace bordereau
