#pragma once

#include "export/styles.h"
#include "model/row_list.h"
#include "model/totals.h"

#include <string>
#include <string_view>
#include <vector>

namespace bordereau {

/// A price row's numbers as the workbook shows them.
struct PricedRow {
    double quantity;
    double unit_price;
    double amount;
};

/// Everything the workbook computes from the project, ready to be written.
struct BordereauData {
    std::vector<PricedRow> priced;
    Totals totals;
    NumFmt currency_format;
};

/// The footer: "Document généré le " + date + "  —  " + project name.
std::string footer_text(std::string_view date, std::string_view project_name);

/// Checks every text and row and computes every number, so that nothing that cannot be
/// written reaches a file. Throws ExportError naming the row or the header field.
BordereauData prepare_bordereau(std::string_view project_name, std::string_view client_name,
                                std::string_view date, std::string_view currency, double tva_rate,
                                const RowList& rows);

} // namespace bordereau
