#include "export/document.h"

#include "export/build_up_pdf.h"
#include "export/build_up_workbook.h"
#include "export/excel_generator.h"
#include "export/pdf_generator.h"

namespace bordereau {

void generate_document(DocumentFormat format, const std::filesystem::path& path,
                       const Project& project, DocumentKind kind) {
    if (kind == DocumentKind::SousDetail) {
        if (format == DocumentFormat::Pdf) {
            generate_build_up_pdf(path, project);
        } else {
            generate_build_up_workbook(path, project);
        }
        return;
    }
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
