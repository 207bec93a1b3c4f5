#include "export/bordereau_data.h"

#include "export/bordereau_labels.h"
#include "export/export_error.h"
#include "export/lxw_check.h"
#include "export/sheet_text.h"
#include "model/amount_words.h"
#include "model/number.h"
#include "model/price_row.h"
#include "json/errors.h"

#include <xlsxwriter.h>

#include <cmath>
#include <optional>
#include <string>

namespace bordereau {

namespace {

// The footer goes on the sheet row 13 + N, N the listed rows, which must exist.
constexpr std::size_t kMaxListedRows = LXW_ROW_MAX - 13;

// libxlsxwriter keeps a number format in a fixed field and would cut a longer one,
// leaving an unterminated quote.
constexpr std::size_t kMaxFormatBytes = LXW_FORMAT_FIELD_LEN - 1;

[[noreturn]] void refuse(std::string_view where, std::string_view reason) {
    throw ExportError(std::string(where) + " : " + std::string(reason) +
                      ", impossible de l'écrire dans le classeur.");
}

void require_finite(double value, std::string_view where, std::string_view what) {
    if (!std::isfinite(value)) {
        refuse(where, std::string(what) + " (" + number_text(value) + ")");
    }
}

void check_header_text(std::string_view text, std::string_view field) {
    if (auto fault = sheet_text_fault(text)) {
        refuse(field, *fault);
    }
}

void check_row_text(const JsonValue& row, std::string_view member, std::string_view name,
                    std::size_t index) {
    const JsonValue* value = row.find(member);
    if (value == nullptr) {
        return;
    }
    std::optional<std::string> fault;
    if (value->is_text()) {
        fault = sheet_text_fault(value->as_text());
    } else if (value->kind() == JsonValue::Kind::Whole &&
               value->as_whole().digits.size() > kMaxCellCharacters) {
        // No double holds so many digits: the cell would show them as a text.
        fault = "le nombre a plus de 32 767 chiffres, la limite d'une cellule";
    }
    if (fault) {
        refuse(row_place(index) + ", " + std::string(name), *fault);
    }
}

NumFmt currency_format(std::string_view currency) {
    check_header_text(currency, "Devise");
    for (char c : currency) {
        const auto byte = static_cast<unsigned char>(c);
        // A number format lives in an XML attribute, where control characters cannot go.
        if (byte < 0x20 || byte == 0x7F) {
            refuse("Devise", "le texte contient un caractère de contrôle");
        }
    }
    NumFmt format = _num_fmt(currency);
    if (stored_format_code(format).size() > kMaxFormatBytes) {
        refuse("Devise", "le texte est trop long pour le format des montants");
    }
    return format;
}

void check_row(const JsonValue& row, std::size_t index) {
    validate_row(row, index);
    check_row_text(row, kDesignation, "désignation", index);
    check_row_text(row, kUnite, "unité", index);
    const PricedRow priced = priced_row(row);
    if (!std::isfinite(priced.amount)) {
        const std::string where = row_place(index);
        require_finite(priced.quantity, where, "quantité non finie");
        require_finite(priced.unit_price, where, "prix unitaire non fini");
        require_finite(priced.amount, where, "montant non fini");
    }
}

// "Ligne 3, sous-total du lot « LOT 1 — GROS ŒUVRE »", the title cut when long.
std::string subtotal_place(const RowList& rows, std::size_t index) {
    return row_place(index) + ", sous-total du " +
           (rows.kind(index) == RowKind::Lot ? "lot" : "chapitre") + " « " +
           quoted_in_message(JsonValue(section_title(rows[index]))) + " »";
}

// The sheet rows the rows take (see BordereauData::listed_rows), and the récapitulatif's lots.
std::size_t listed_rows(const RowList& rows, const RowOutline& outline,
                        std::vector<std::size_t>& recap_lots) {
    const std::size_t sections = outline.section_count();
    for (std::size_t k = 0; k < sections; ++k) {
        if (rows.kind(outline.section_row(k)) == RowKind::Lot) {
            recap_lots.push_back(outline.section_row(k));
        }
    }
    if (recap_lots.size() < 2) {
        recap_lots.clear();
        return rows.size() + sections;
    }
    return rows.size() + sections + recap_lots.size() + 2;
}

// A section's title shows in a merged cell and, after "Sous-total ", in another; its subtotal
// is written as a number.
void check_sections(const RowList& rows, const RowOutline& outline) {
    for (std::size_t k = 0; k < outline.section_count(); ++k) {
        const std::size_t i = outline.section_row(k);
        if (!std::isfinite(outline.subtotal(i))) {
            refuse(subtotal_place(rows, i),
                   "montant non fini (" + number_text(outline.subtotal(i)) + ")");
        }
        if (auto fault = sheet_text_fault(subtotal_label(section_title(rows[i])))) {
            refuse(subtotal_place(rows, i), *fault);
        }
    }
}

} // namespace

std::string section_title(const JsonValue& row) {
    return table_text(row, kDesignation);
}

std::string subtotal_label(std::string_view title) {
    std::string label(kSubtotalPrefix);
    label += title;
    return label;
}

PricedRow priced_row(const JsonValue& row) {
    const double quantity = row_quantity(row);
    const double unit_price = row_unit_price(row);
    return PricedRow{quantity, unit_price, quantity * unit_price};
}

std::string arrete_text(double ttc, std::string_view currency) {
    std::string text = "Arrêté le présent bordereau des prix à la somme de : ";
    text += amount_in_words(ttc, currency);
    text += " (";
    text += format_amount(ttc);
    if (!currency.empty()) {
        text += ' ';
        text += currency;
    }
    text += ") toutes taxes comprises.";
    return text;
}

std::string footer_text(std::string_view date, std::string_view project_name) {
    std::string text = "Document généré le ";
    text += date;
    text += "  \u2014  ";
    text += project_name;
    return text;
}

BordereauData prepare_bordereau(const Project& project) {
    check_header_text(project.project_name, "Nom du projet");
    check_header_text(project.client_name, "Client");
    check_header_text(project.date, "Date");
    check_header_text(footer_text(project.date, project.project_name),
                      "Pied de page (date et nom du projet)");
    const RowList& rows = project.rows;
    const ProjectOptions& options = project.options;
    BordereauData data{tva_rate(project.tva),
                       {},
                       currency_format(project.currency),
                       {},
                       RowOutline(rows, options.arrondi_centime),
                       {},
                       0};
    data.listed_rows = listed_rows(rows, data.outline, data.recap_lots);
    if (data.listed_rows > kMaxListedRows) {
        refuse("Lignes", rows.has_sections()
                             ? "une feuille de classeur tient au plus " +
                                   count_text(kMaxListedRows) +
                                   " lignes de prix, titres et sous-totaux (il en faudrait " +
                                   count_text(data.listed_rows) + ")"
                             : "une feuille de classeur tient au plus " +
                                   count_text(kMaxListedRows) + " lignes de prix");
    }
    require_finite(data.tva_rate, "Taux de TVA", "taux non fini");
    try {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            check_row(rows[i], i);
        }
        data.totals = compute_totals(rows, data.tva_rate, options.arrondi_centime);
    } catch (const ProjectError& error) {
        throw ExportError(error.what());
    } catch (const NumberError& error) {
        throw ExportError(error.what());
    }
    check_sections(rows, data.outline);
    require_finite(data.totals.ht, "Total HT", "montant non fini");
    require_finite(data.totals.tva, "TVA", "montant non fini");
    require_finite(data.totals.ttc, "Total TTC", "montant non fini");
    if (options.arrete_en_lettres) {
        try {
            data.arrete_line = arrete_text(data.totals.ttc, project.currency);
        } catch (const NumberError&) {
            refuse("Arrêté en lettres", "le total TTC (" + format_amount(data.totals.ttc) +
                                            ") est trop grand pour être écrit en lettres");
        }
        check_header_text(data.arrete_line, "Arrêté en lettres");
    }
    return data;
}

} // namespace bordereau
