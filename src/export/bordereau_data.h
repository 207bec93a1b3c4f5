#pragma once

#include "export/bordereau_look.h"
#include "export/document_format.h"
#include "model/outline.h"
#include "model/project.h"
#include "model/row_list.h"
#include "model/totals.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bordereau {

/// A price row's numbers as the documents show them, and the mention its price and amount
/// cells show instead, when it has one.
struct PricedRow {
    double quantity;
    double unit_price;
    double amount;
    std::string_view mention;
};

/// The lowest and highest of a set of figures (both 0 for none): digits being of one width,
/// the widest printed figure of the set is that of one of the two.
struct FigureRange {
    double low = 0.0;
    double high = 0.0;

    /// Widens the range to hold `value`.
    void add(double value) {
        low = value < low ? value : low;
        high = value > high ? value : high;
    }
};

/// What a document computes from the whole project before writing its first row.
struct BordereauData {
    DocumentKind kind = DocumentKind::Bpde;
    /// The title band's words: the project's titre_document, else the kind's title.
    std::string title;
    /// The information rows, label and value (HeaderField::printed): project, client and date,
    /// then the tender's object, reference, bidder and place, each only when not empty. The
    /// values are the project's own texts.
    std::vector<std::pair<std::string_view, std::string_view>> information;
    /// The table's columns, in order.
    std::vector<ColumnLook> columns;
    /// Some price row has its own price number (a "numero" member): the N° column shows the
    /// rows' numbers rather than their count.
    bool numbered = false;
    /// "Fait à …, le …" of the signature block; empty unless the project asks for the block.
    std::string signature_line;
    /// The TVA text read as a rate, the one reading of it that the document uses.
    double tva_rate;
    Totals totals;
    /// The project's adjustments, whose lines come between the Total HT and the TVA.
    std::vector<Adjustment> adjustments;
    /// The "Arrêté …" line under the totals; empty unless the project asks for it.
    std::string arrete_line;
    /// The price rows' numbers and the sections' subtotals, amounts counted as the totals.
    RowOutline outline;
    /// The lots in order when there are two or more, for the récapitulatif; else empty.
    std::vector<std::size_t> recap_lots;
    /// The lines between the column headings and the blank line above the totals: one per
    /// row, one per section's subtotal, and the récapitulatif's heading, lots and blank line.
    std::size_t listed_rows;
    /// The unit prices, as the column Prix Unitaire shows them.
    FigureRange unit_prices;
    /// The price rows' amounts, counted as the totals count them.
    FigureRange row_amounts;
    /// The sections' subtotals and the three totals, shown bold.
    FigureRange band_amounts;
    /// The Total HT of the price rows so far, after each of them: what a page carries.
    FigureRange carried;

    /// Quantities, amounts, subtotals, récapitulatif, totals and arrêté are shown (not in a
    /// bordereau des prix unitaires).
    bool amounts() const { return kind != DocumentKind::Bpu; }
    /// The lines of the totals block (see total_lines).
    std::vector<TotalLine> total_lines() const;
    /// The index of the column of `role`, or nothing when the table has none.
    std::optional<std::size_t> column(ColumnRole role) const;
};

/// The numbers of row `i` of `rows` as the list holds them, read once with the file, and the
/// mention of `row` (its shown members, rows[i]), which the result points into.
PricedRow priced_row(const RowList& rows, std::size_t i, const JsonValue& row);

/// "Arrêté le présent bordereau des prix à la somme de : " + `ttc` in words + " (" + its
/// French figures (printed_amount) + " " + currency + ") toutes taxes comprises."; "détail
/// estimatif" in place of "bordereau des prix" for a dqe. Throws NumberError as
/// amount_in_words.
std::string arrete_text(double ttc, std::string_view currency,
                        DocumentKind kind = DocumentKind::Bpde);

/// The row's own price number (its "numero" member as text), empty when it has none.
std::string row_number(const RowList& rows, std::size_t i);

/// "Fait à " + the place, or a dotted line when it is empty, + ", le " + a dotted line.
std::string signature_text(std::string_view place);

/// A section row's title as the documents show it: its designation as text, empty when absent.
std::string section_title(const JsonValue& row);

/// "Sous-total " + the section's title.
std::string subtotal_label(std::string_view title);

/// What the documents list, in order: section titles, price rows and, after the last row of
/// each section, its subtotal (a chapter's before its lot's).
enum class ListedRow { Title, Price, Subtotal };

/// Calls `visit(kind, row, last)` for each listed row in document order: `row` is the row, or
/// the section row for a subtotal; `last` when nothing comes after it in the list. Without
/// `subtotals` (a document that shows no amounts), only titles and price rows are listed.
template <typename Visit>
void for_each_listed_row(const RowList& rows, const RowOutline& outline, Visit visit,
                         bool subtotals = true) {
    // The sections open at the current row, innermost last: a lot and a chapter at most.
    std::vector<std::size_t> open;
    auto close_until = [&](std::size_t end) {
        while (!open.empty() && outline.block_end(open.back()) <= end) {
            const std::size_t section = open.back();
            open.pop_back();
            if (subtotals) {
                visit(ListedRow::Subtotal, section, end == rows.size() && open.empty());
            }
        }
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        close_until(i);
        const bool at_end = i + 1 == rows.size();
        if (rows.kind(i) == RowKind::Price) {
            visit(ListedRow::Price, i, at_end && (open.empty() || !subtotals));
        } else {
            visit(ListedRow::Title, i, at_end && !subtotals);
            open.push_back(i);
        }
    }
    close_until(rows.size());
}

/// The footer: "Document généré le " + date + "  —  " + project name; without the date, the
/// project name alone; without the name, no separator after the date; empty without both.
std::string footer_text(std::string_view date, std::string_view project_name);

/// What one document refuses beyond what both refuse (a text that is not valid UTF-8 or
/// holds a lone UTF-16 surrogate, a number that is not finite, a row that does not read).
/// Each check gives the reason, or nothing when the document takes the value.
struct DocumentLimits {
    /// The document as a refusal names it: "impossible de l'écrire dans " + this + ".".
    std::string_view document;
    /// For every text: header fields, the footer, titles, labels, designations and units.
    std::optional<std::string> (*text_fault)(std::string_view text) = nullptr;
    /// For a designation or unit held as a whole number, shown as its digits.
    std::optional<std::string> (*digits_fault)(std::string_view digits) = nullptr;
    /// For the currency, beyond text_fault.
    std::optional<std::string> (*currency_fault)(std::string_view currency) = nullptr;
    /// For the count of listed rows (BordereauData::listed_rows); `sections` when the
    /// project has some.
    std::optional<std::string> (*listed_rows_fault)(std::size_t listed, bool sections) = nullptr;
};

/// Checks every text and row and computes the totals and subtotals, keeping nothing of the
/// rows' texts, so that nothing that cannot be written reaches a file, for the document of
/// `kind`. Throws ExportError naming the row, the section or the header field, and
/// `limits.document`.
BordereauData prepare_bordereau(const Project& project, const DocumentLimits& limits,
                                DocumentKind kind = DocumentKind::Bpde);

} // namespace bordereau
