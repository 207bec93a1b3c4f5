#include "export/bordereau_data.h"

#include "export/bordereau_look.h"
#include "export/export_error.h"
#include "model/amount_words.h"
#include "model/number.h"
#include "model/price_number.h"
#include "model/price_row.h"
#include "model/price_words.h"
#include "model/printed_number.h"
#include "json/compact_json.h"
#include "json/errors.h"
#include "json/utf8.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>

namespace bordereau {

namespace {

// Why a text cannot go into any document: bytes that are not UTF-8, or a UTF-16 surrogate
// spelled in them, which no document can show as a character.
std::optional<std::string> unreadable_text(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t code = 0;
        const std::size_t length = detail::decode_utf8(text, i, code, /*surrogates=*/true);
        if (length == 0) {
            return "le texte n'est pas en UTF-8 valide";
        }
        if (code >= 0xD800 && code <= 0xDFFF) {
            return "le texte contient une moitié de caractère UTF-16 isolée";
        }
        i += length;
    }
    return std::nullopt;
}

// The checks every document makes, each refusal ending with the document's name.
class Checks {
public:
    explicit Checks(const DocumentLimits& limits) : limits_(limits) {}

    [[noreturn]] void refuse(std::string_view where, std::string_view reason) const {
        throw ExportError(std::string(where) + " : " + std::string(reason) +
                          ", impossible de l'écrire dans " + std::string(limits_.document) + ".");
    }

    void require_finite(double value, std::string_view where, std::string_view what) const {
        if (!std::isfinite(value)) {
            refuse(where, std::string(what) + " (" + number_text(value) + ")");
        }
    }

    std::optional<std::string> text_fault(std::string_view text) const {
        if (auto fault = unreadable_text(text)) {
            return fault;
        }
        return limits_.text_fault ? limits_.text_fault(text) : std::nullopt;
    }

    void check_header_text(std::string_view text, std::string_view field) const {
        if (auto fault = text_fault(text)) {
            refuse(field, *fault);
        }
    }

    void check_currency(std::string_view currency) const {
        check_header_text(currency, "Devise");
        if (limits_.currency_fault) {
            if (auto fault = limits_.currency_fault(currency)) {
                refuse("Devise", *fault);
            }
        }
    }

    void check_listed_rows(std::size_t listed, bool sections) const {
        if (limits_.listed_rows_fault) {
            if (auto fault = limits_.listed_rows_fault(listed, sections)) {
                refuse("Lignes", *fault);
            }
        }
    }

    void check_row(const RowList& rows, std::size_t index) const {
        const JsonValue row = rows[index];
        validate_row(row, index);
        check_row_text(row, kDesignation, "désignation", index);
        check_row_text(row, kUnite, "unité", index);
        check_row_text(row, kMention, "mention", index);
        const PricedRow priced = priced_row(rows, index, row);
        if (!std::isfinite(priced.amount)) {
            const std::string where = row_place(index);
            require_finite(priced.quantity, where, "quantité non finie");
            require_finite(priced.unit_price, where, "prix unitaire non fini");
            require_finite(priced.amount, where, "montant non fini");
        }
    }

private:
    void check_row_text(const JsonValue& row, std::string_view member, std::string_view name,
                        std::size_t index) const {
        const JsonValue* value = row.find(member);
        if (value == nullptr) {
            return;
        }
        std::optional<std::string> fault;
        if (value->is_text()) {
            fault = text_fault(value->as_text());
        } else if (value->kind() == JsonValue::Kind::Whole && limits_.digits_fault) {
            fault = limits_.digits_fault(value->as_whole().digits);
        }
        if (fault) {
            refuse(row_place(index) + ", " + std::string(name), *fault);
        }
    }

    const DocumentLimits& limits_;
};

// "Ligne 3, sous-total du lot « LOT 1 — GROS ŒUVRE »", the title cut when long.
std::string subtotal_place(const RowList& rows, std::size_t index) {
    return row_place(index) + ", sous-total du " +
           (rows.kind(index) == RowKind::Lot ? "lot" : "chapitre") + " « " +
           quoted_in_message(JsonValue(section_title(rows[index]))) + " »";
}

// The sheet rows the rows take (see BordereauData::listed_rows), and the récapitulatif's lots.
std::size_t listed_rows(const RowList& rows, const RowOutline& outline,
                        std::vector<std::size_t>& recap_lots, bool amounts) {
    if (!amounts) {
        return rows.size();
    }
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
void check_sections(const RowList& rows, const RowOutline& outline, const Checks& checks) {
    for (std::size_t k = 0; k < outline.section_count(); ++k) {
        const std::size_t i = outline.section_row(k);
        if (!std::isfinite(outline.subtotal(i))) {
            checks.refuse(subtotal_place(rows, i),
                          "montant non fini (" + number_text(outline.subtotal(i)) + ")");
        }
        if (auto fault = checks.text_fault(subtotal_label(section_title(rows[i])))) {
            checks.refuse(subtotal_place(rows, i), *fault);
        }
    }
}

// Whether a price row has its own number, each number checked as a text of the document.
bool check_numbers(const RowList& rows, const Checks& checks) {
    bool numbered = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Most rows have no number: the member's name is looked for before any decoding.
        if (rows.kind(i) != RowKind::Price ||
            rows.text(i).find(kNumero) == std::string_view::npos) {
            continue;
        }
        const std::string number = row_number(rows, i);
        if (number.empty()) {
            continue;
        }
        numbered = true;
        if (auto fault = checks.text_fault(number)) {
            checks.refuse(row_place(i) + ", numéro", *fault);
        }
    }
    return numbered;
}

} // namespace

std::optional<std::size_t> BordereauData::column(ColumnRole role) const {
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].role == role) {
            return c;
        }
    }
    return std::nullopt;
}

std::string row_number(const RowList& rows, std::size_t i) {
    return price_number(rows.text(i));
}

std::string signature_text(std::string_view place) {
    std::string text = "Fait à ";
    text += place.empty() ? kDottedLine : place;
    text += ", le ";
    text += kDottedLine;
    return text;
}

std::string section_title(const JsonValue& row) {
    return table_text(row, kDesignation);
}

std::string subtotal_label(std::string_view title) {
    std::string label(kSubtotalPrefix);
    label += title;
    return label;
}

PricedRow priced_row(const RowList& rows, std::size_t i, const JsonValue& row) {
    const RowAmount& amount = rows.factors(i);
    return PricedRow{amount.quantity, amount.unit_price, amount, row_mention(row)};
}

std::vector<TotalLine> BordereauData::total_lines() const {
    return bordereau::total_lines(totals, tva_rate, adjustments);
}

std::string arrete_text(double ttc, std::string_view currency, DocumentKind kind) {
    std::string text = kind == DocumentKind::Dqe
                           ? "Arrêté le présent détail estimatif à la somme de : "
                           : "Arrêté le présent bordereau des prix à la somme de : ";
    text += amount_in_words(ttc, currency);
    text += " (";
    text += printed_amount(ttc, Figures::French);
    if (!currency.empty()) {
        text += ' ';
        text += currency;
    }
    text += ") toutes taxes comprises.";
    return text;
}

std::string footer_text(std::string_view date, std::string_view project_name) {
    // An imported project may have neither: nothing is said rather than a sentence cut short.
    std::string text;
    if (!date.empty()) {
        text = "Document généré le ";
        text += date;
    }
    if (!text.empty() && !project_name.empty()) {
        text += "  \u2014  ";
    }
    text += project_name;
    return text;
}

BordereauData prepare_bordereau(const Project& project, const DocumentLimits& limits,
                                DocumentKind kind) {
    const Checks checks(limits);
    for (const HeaderField& field : kHeaderFields) {
        if (field.key != "currency" && field.key != "tva") {
            checks.check_header_text(project.*field.text, field.label);
        }
    }
    checks.check_header_text(footer_text(project.date, project.project_name),
                             "Pied de page (date et nom du projet)");
    checks.check_currency(project.currency);
    const RowList& rows = project.rows;
    const ProjectOptions& options = project.options;
    BordereauData data{kind,
                       project.titre_document.empty() ? std::string(kind_title(kind))
                                                      : project.titre_document,
                       {},
                       {},
                       false,
                       {},
                       tva_rate(project.tva),
                       {},
                       project.ajustements,
                       {},
                       RowOutline(rows, options.arrondi_centime),
                       {},
                       0,
                       {},
                       {},
                       {},
                       {}};
    // A label with nothing after it would read as a blank left to fill in.
    for (const HeaderField& field : kHeaderFields) {
        const std::string& text = project.*field.text;
        if (!field.printed.empty() && !text.empty()) {
            data.information.emplace_back(field.printed, text);
        }
    }
    data.numbered = check_numbers(rows, checks);
    const bool words = kind == DocumentKind::Bpu || options.prix_en_lettres;
    data.columns = document_columns(kind, words, data.numbered);
    if (options.bloc_signature) {
        data.signature_line = signature_text(project.lieu);
        checks.check_header_text(data.signature_line, "Bloc de signature");
    }
    data.listed_rows = listed_rows(rows, data.outline, data.recap_lots, data.amounts());
    checks.check_listed_rows(data.listed_rows, rows.has_sections());
    checks.require_finite(data.tva_rate, "Taux de TVA", "taux non fini");
    try {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            checks.check_row(rows, i);
        }
        data.totals =
            totals_from_ht(compute_totals(rows, data.tva_rate, options.arrondi_centime).ht,
                           data.tva_rate, options.arrondi_centime, project.ajustements);
    } catch (const ProjectError& error) {
        throw ExportError(error.what());
    } catch (const NumberError& error) {
        throw ExportError(error.what());
    }
    check_sections(rows, data.outline, checks);
    double running = 0.0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows.kind(i) == RowKind::Price) {
            const RowAmount& factors = rows.factors(i);
            if (factors.mention) {
                continue; // its cells show the mention, and it adds nothing
            }
            const double amount = counted_amount(factors, options.arrondi_centime);
            data.unit_prices.add(factors.unit_price);
            data.row_amounts.add(amount);
            running += amount;
            data.carried.add(running);
        } else {
            data.band_amounts.add(data.outline.subtotal(i));
        }
    }
    for (const double total : {data.totals.ht, data.totals.tva, data.totals.ttc}) {
        data.band_amounts.add(total);
    }
    // A bordereau des prix unitaires prints no totals, and so no adjustment.
    for (std::size_t k = 0; data.amounts() && k < data.adjustments.size(); ++k) {
        const std::string where =
            "Ajustement « " + quoted_in_message(JsonValue(data.adjustments[k].libelle)) + " »";
        if (auto fault = checks.text_fault(data.adjustments[k].libelle)) {
            checks.refuse(where, *fault);
        }
        checks.require_finite(data.totals.adjustments[k], where, "montant non fini");
        data.band_amounts.add(data.totals.adjustments[k]);
    }
    checks.require_finite(data.totals.ht, "Total HT", "montant non fini");
    checks.require_finite(data.totals.tva, "TVA", "montant non fini");
    checks.require_finite(data.totals.ttc, "Total TTC", "montant non fini");
    if (data.column(ColumnRole::PriceWords)) {
        for (const double price : {data.unit_prices.low, data.unit_prices.high}) {
            try {
                (void)amount_in_words(price, project.currency);
            } catch (const NumberError&) {
                checks.refuse("Prix en lettres", "un prix unitaire (" +
                                                     printed_amount(price, Figures::English) +
                                                     ") est trop grand pour être écrit en lettres");
            }
        }
    }
    if (options.arrete_en_lettres && data.amounts()) {
        try {
            data.arrete_line = arrete_text(data.totals.ttc, project.currency, kind);
        } catch (const NumberError&) {
            checks.refuse("Arrêté en lettres",
                          "le total TTC (" + printed_amount(data.totals.ttc, Figures::English) +
                              ") est trop grand pour être écrit en lettres");
        }
        checks.check_header_text(data.arrete_line, "Arrêté en lettres");
    }
    return data;
}

} // namespace bordereau
