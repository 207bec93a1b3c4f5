#include "export/document.h"

#include "export/excel_generator.h"
#include "export/pdf_generator.h"

namespace bordereau {

void generate_document(DocumentFormat format, const std::filesystem::path& path,
                       const Project& project, DocumentKind kind) {
    switch (format) {
    case DocumentFormat::Workbook:
        generate_bordereau(path, project, kind);
        return;
    case DocumentFormat::Pdf:
        generate_bordereau_pdf(path, project, kind);
        return;
    }
}

} // namespace bordereau
