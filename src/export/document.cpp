#include "export/document.h"

#include "export/build_up_pdf.h"
#include "export/build_up_workbook.h"
#include "export/excel_generator.h"
#include "export/pdf_generator.h"
#include "export/statement_pdf.h"
#include "export/statement_workbook.h"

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

void generate_statement_document(DocumentFormat format, const std::filesystem::path& path,
                                 const Project& project, StatementDocument document,
                                 std::size_t n) {
    switch (format) {
    case DocumentFormat::Workbook:
        generate_statement_workbook(path, project, document, n);
        return;
    case DocumentFormat::Pdf:
        generate_statement_pdf(path, project, document, n);
        return;
    }
}

} // namespace bordereau
