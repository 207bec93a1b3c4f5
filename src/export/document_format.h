#pragma once

#include <string>
#include <string_view>

namespace bordereau {

/// The documents a bordereau is written as.
enum class DocumentFormat { Workbook, Pdf };

/// The format a file name asks for: Pdf when it ends in ".pdf" (in any case), else Workbook.
DocumentFormat format_of_file(std::string_view path);

/// The extension of the format's files, without its dot: "xlsx" or "pdf".
std::string_view document_extension(DocumentFormat format);

/// The file name proposed for a project's document: proposed_workbook_name or
/// proposed_pdf_name.
std::string proposed_document_name(DocumentFormat format, std::string_view project_name);

} // namespace bordereau
