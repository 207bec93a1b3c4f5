#include "export/document_format.h"

#include "export/workbook_name.h"

#include <algorithm>
#include <cctype>

namespace bordereau {

DocumentFormat format_of_file(std::string_view path) {
    constexpr std::string_view kExtension = ".pdf";
    const bool pdf =
        path.size() >= kExtension.size() &&
        std::equal(kExtension.begin(), kExtension.end(), path.end() - kExtension.size(),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    return pdf ? DocumentFormat::Pdf : DocumentFormat::Workbook;
}

std::string_view document_extension(DocumentFormat format) {
    return format == DocumentFormat::Pdf ? "pdf" : "xlsx";
}

std::string proposed_document_name(DocumentFormat format, std::string_view project_name) {
    return format == DocumentFormat::Pdf ? proposed_pdf_name(project_name)
                                         : proposed_workbook_name(project_name);
}

} // namespace bordereau
