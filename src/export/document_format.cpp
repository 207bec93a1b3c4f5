#include "export/document_format.h"

#include "export/workbook_name.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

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

std::optional<DocumentKind> document_kind_named(std::string_view word) {
    for (const DocumentKind kind :
         {DocumentKind::Bpde, DocumentKind::Bpu, DocumentKind::Dqe, DocumentKind::SousDetail}) {
        if (word == document_kind_word(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

std::string_view document_kind_word(DocumentKind kind) {
    switch (kind) {
    case DocumentKind::Bpu:
        return "bpu";
    case DocumentKind::Dqe:
        return "dqe";
    case DocumentKind::SousDetail:
        return "sous-detail";
    case DocumentKind::Bpde:
        break;
    }
    return "bpde";
}

std::string proposed_document_name(DocumentFormat format, std::string_view project_name,
                                   DocumentKind kind) {
    if (kind == DocumentKind::Bpde) {
        return format == DocumentFormat::Pdf ? proposed_pdf_name(project_name)
                                             : proposed_workbook_name(project_name);
    }
    std::string prefix(document_kind_word(kind));
    prefix += '_';
    return proposed_file_name(prefix, project_name,
                              format == DocumentFormat::Pdf ? ".pdf" : ".xlsx");
}

} // namespace bordereau
