/*
 * Turns a sheet into a project in two stages. The first finds the heading row, maps fields to
 * columns and classes each line below as a price, a lot, a chapter or a skipped line; the
 * resulting ImportPlan can still be edited. The second builds the project's rows, its adjustments
 * and a summary from that plan. A line's class depends on the lines above it, so lines are guessed
 * from top to bottom by one LineGuesser, and changing a field's column guesses them all again.
 * Numbers that cannot be read are noted in the summary instead of stopping the import.
 */
#include "import/import_plan.h"

#include "formula/formula_parser.h"
#include "import/amount_formula.h"
#include "import/buyer_mention.h"
#include "import/import_error.h"
#include "import/import_text.h"
#include "import/price_code.h"
#include "import/sheet_formulas.h"
#include "import/total_adjustment.h"
#include "model/price_row.h"
#include "json/json_value.h"
#include "json/system_text.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>
#include <regex>
#include <sstream>

namespace bordereau {

namespace {

// Bounds the rows in which the heading and a stated "objet" are looked for; a heading further down
// is not found.
constexpr std::size_t kHeadingSearchRows = 200;

bool one_of(std::string_view word, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// The word must end the text or be followed by a space: "total general" starts with the word
// "total", "totalement" does not.
bool starts_with_word(std::string_view folded, std::string_view word) {
    return folded == word ||
           (folded.starts_with(word) && folded.size() > word.size() && folded[word.size()] == ' ');
}

// The folded heading without the words that only qualify a price: HT, "en chiffres", the
// currency. "Prix unitaire en lettres" keeps "lettres" and so names no number column.
std::string without_qualifiers(const std::string& folded) {
    // The added spaces let the first and last words be matched between spaces like the others;
    // `start` is 1 to step over the leading one.
    std::string spaced = " " + folded + " ";
    // Each replacement shortens the text, so searching again from the same place comes to an end.
    // "prix unitaire h t en chiffres" ends up as "prix unitaire".
    for (std::size_t at = 0; (at = spaced.find(" h t ", at)) != std::string::npos;)
        spaced.replace(at, 5, " ht ");
    std::string kept;
    std::size_t start = 1;
    while (start < spaced.size()) {
        const std::size_t end = spaced.find(' ', start);
        const std::string_view word = std::string_view(spaced).substr(start, end - start);
        if (!word.empty() && !one_of(word, {"ht", "en", "chiffres", "hors", "taxe", "taxes", "dh",
                                            "dhs", "mad", "eur", "euro", "euros", "fcfa", "cfa"}))
            kept += (kept.empty() ? "" : " ") + std::string(word);
        start = end + 1;
    }
    return kept;
}

// The field a heading cell names, if any.
std::optional<ImportField> heading_field(std::string_view text) {
    const std::string f = folded_words(text);
    if (f.empty())
        return std::nullopt;
    // The short labels must be the whole heading, since words like "article" or "code" also open
    // ordinary text; "numero" may open a longer heading, as in "numero de prix".
    if (one_of(f, {"no",     "n",    "nr",         "no prix", "prix no", "no du prix", "no de prix",
                   "ref",    "refs", "reference",  "article", "art",     "no art",     "no article",
                   "numero", "num",  "no d ordre", "item",    "poste",   "code"}) ||
        starts_with_word(f, "numero"))
        return ImportField::Numero;
    if (starts_with_word(f, "designation") || starts_with_word(f, "designations") ||
        starts_with_word(f, "libelle") || starts_with_word(f, "description") ||
        starts_with_word(f, "nature"))
        return ImportField::Designation;
    if (one_of(f, {"u", "un", "unite", "unites", "unite de mesure"}))
        return ImportField::Unite;
    if (starts_with_word(f, "quantite") || starts_with_word(f, "quantites") ||
        starts_with_word(f, "qte") || starts_with_word(f, "qtes") || f == "q")
        return ImportField::Quantite;
    // Price and amount headings are compared with their qualifiers taken off, so that "montant
    // total h t en dh" is found as "montant total".
    const std::string bare = without_qualifiers(f);
    if (one_of(bare, {"p u", "pu", "prix unitaire", "prix unitaires", "prix unit", "p unitaire",
                      "prix u", "prix"}))
        return ImportField::PrixUnit;
    if (one_of(bare, {"p t", "pt", "montant", "montants", "montant total", "prix total",
                      "prix totaux", "total", "prix global"}))
        return ImportField::Montant;
    return std::nullopt;
}

// The fields a row names as headings, each at its first column.
ColumnMapping heading_mapping(const SheetTable& table, std::size_t row, std::size_t& matched) {
    ColumnMapping mapping;
    matched = 0;
    for (const SheetCell& cell : table.cells(row)) {
        if (cell.kind != SheetCell::Kind::Text)
            continue;
        const std::optional<ImportField> field = heading_field(table.text(cell.text));
        // A second heading for the same field is neither mapped nor counted: a row with a
        // designation and two quantities matches 2 fields, not 3.
        if (field && !mapping[*field]) {
            mapping[*field] = cell.column;
            ++matched;
        }
    }
    return mapping;
}

// An unmapped column and a cell of spaces both count as no cell.
bool has_cell(const SheetTable& table, std::size_t row,
              const std::optional<std::uint32_t>& column) {
    return !cell_text_at(table, row, column).empty();
}

// Passes over number cells and numbers typed as text, so what comes back is words, or nothing when
// the line has none.
std::string first_text(const SheetTable& table, std::size_t row) {
    for (const SheetCell& cell : table.cells(row)) {
        if (cell.kind != SheetCell::Kind::Text)
            continue;
        const std::string_view text = trimmed(table.text(cell.text));
        if (!text.empty() && !text_number(text))
            return std::string(text);
    }
    return {};
}

// A section's title: its number and its designation, or the first text of the line (a title
// merged across the table lies in its first column, whichever that is).
std::string title_text(const SheetTable& table, std::size_t row, const ColumnMapping& mapping) {
    const std::string numero = cell_text_at(table, row, mapping[ImportField::Numero]);
    const std::string designation = cell_text_at(table, row, mapping[ImportField::Designation]);
    if (numero.empty() && designation.empty())
        return first_text(table, row);
    if (numero.empty() || designation.empty())
        return numero.empty() ? designation : numero;
    // The number goes first because title_numbering looks for a numbering at the start: "2" and
    // "Plomberie" give "2 Plomberie", which opens a lot.
    return numero + " " + designation;
}

// The word must open the line: "Total lot 1" is a total, "Pose et montant" is not.
bool is_total_words(std::string_view text) {
    const std::string f = folded_words(text);
    for (const std::string_view word :
         {"total", "totaux", "sous total", "montant", "tva", "t v a", "ttc", "t t c",
          "recapitulatif", "recapitulation", "recap", "report", "reports", "a reporter", "reporte",
          "arrete", "net a payer", "somme"}) {
        if (starts_with_word(f, word))
            return true;
    }
    return false;
}

// These words are among those of is_total_words too; they are told apart because they also put
// LineGuesser in its recap state, which reaches the lines that follow.
bool is_recap_words(std::string_view text) {
    const std::string f = folded_words(text);
    return starts_with_word(f, "recapitulatif") || starts_with_word(f, "recapitulation") ||
           starts_with_word(f, "recap");
}

// LotWord and Lot both open a lot. They are separate so that LineGuesser can remember that this
// sheet's lots carry the word and class bare numbers under them as chapters.
enum class Numbering { None, LotWord, Lot, Chapter };

// How a title is numbered: "LOT 2", "II - …" and "3 …" open a lot; "3.1", "A.2", "II.1" and
// "B - …" a chapter. Under lots called "LOT", "1." and "II -" number chapters.
Numbering title_numbering(std::string_view whole_title) {
    const std::string title(whole_title.substr(0, 40)); // the numbering opens the title
    // The word boundary keeps "Lotissement" from passing for a lot. The patterns are static, so
    // each is compiled once, on the first call.
    static const std::regex lot_word("^(lot|LOT|Lot)\\b");
    static const std::regex chapter_word(
        "^(chapitre|CHAPITRE|Chapitre|sous-lot|SOUS-LOT|Sous-lot)\\b");
    // One level or more must follow the first, and the numbering must end there: "3.1 Béton" and
    // "A.2" match, while "3. Béton" has nothing after its dot and is left to the single-number
    // pattern.
    static const std::regex deeper(
        "^(\\d+|[A-Z]|[IVXLC]+)([.-](\\d+|[A-Za-z]))+[.)]?(\\s|$|-|–|—)");
    static const std::regex roman("^[IVXLC]+\\s*([-.):]|–|—)?\\s");
    static const std::regex single("^\\d+\\s*([-.):]|–|—)?\\s");
    static const std::regex letter("^[A-Z]\\s*([-.):]|–|—)\\s*\\S");
    if (std::regex_search(title, lot_word))
        return Numbering::LotWord;
    if (std::regex_search(title, chapter_word) || std::regex_search(title, deeper))
        return Numbering::Chapter;
    if (std::regex_search(title, roman) || std::regex_search(title, single))
        return Numbering::Lot;
    if (std::regex_search(title, letter))
        return Numbering::Chapter;
    return Numbering::None;
}

// `rate` and `base` carry a meaning when the reason is Adjustment; other guesses leave them at
// their defaults.
struct LineGuess {
    LineKind kind;
    SkipReason reason;
    double rate = 0.0;
    AdjustmentBase base = AdjustmentBase::Running;
};

// Counts one line: a skipped one under its reason, a blank one not at all.
void tally(LineCounts& counts, LineKind kind, SkipReason reason) {
    switch (kind) {
    case LineKind::Price:
        ++counts.prices;
        break;
    case LineKind::Lot:
        ++counts.lots;
        break;
    case LineKind::Chapter:
        ++counts.chapters;
        break;
    case LineKind::Skipped:
        if (reason != SkipReason::Blank) {
            ++counts.skipped;
            ++counts.by_reason.at(static_cast<std::size_t>(reason));
        }
        break;
    }
}

LineGuess skipped(SkipReason reason) {
    return LineGuess{LineKind::Skipped, reason};
}

// The rate of an adjustment line: as its label states it, else its amount over its base, to
// the millionth so that 1 500 / 100 000 gives 0.015 and no float noise.
std::optional<double> adjustment_rate(std::string_view label, std::optional<double> amount,
                                      std::optional<double> base) {
    std::optional<double> rate = label_rate(label);
    // The amount stands in for a label without a rate, provided there is a base other than zero to
    // divide by.
    if (!rate && amount && base && *base != 0.0) {
        constexpr double kMillionth = 1e6;
        rate = std::round(*amount / *base * kMillionth) / kMillionth;
    }
    // A rate of zero is refused like a missing one, and the caller then classes the line by its
    // other rules.
    if (!rate || !std::isfinite(*rate) || *rate == 0.0)
        return std::nullopt;
    // The sign comes from the label alone: a discount whose amount is written as a positive 5 000
    // on 100 000 still gives -0.05.
    return is_discount_label(label) ? -std::abs(*rate) : std::abs(*rate);
}

// Guesses each line in turn: an unnumbered title is a chapter once a lot is open, after a
// "Récapitulatif" the lines without unit or quantity repeat the lots' totals, and between the
// total HT and the TTC a percentage of the total is an adjustment.
class LineGuesser {
public:
    // Keeps references to the table and the mapping, so both must outlive the guesser. Lines are
    // to be passed once each, from top to bottom, because a guess updates the state that the next
    // ones read.
    LineGuesser(const SheetTable& table, const ColumnMapping& mapping, std::string sheet_name)
        : table_(table), mapping_(mapping), sheet_name_(std::move(sheet_name)) {}

    // The tests run in a fixed order and the first that fits decides: blank, repeated heading,
    // adjustment, total, price line, line without designation. What is left is a title. Moving a
    // test changes results, for a total or an adjustment may also look like a title.
    LineGuess guess(std::size_t row) {
        const std::span<const SheetCell> cells = table_.cells(row);
        // all_of is true of an empty range, so a row without cells is blank too; a number cell,
        // even a zero, makes the row not blank.
        if (std::all_of(cells.begin(), cells.end(), [this](const SheetCell& cell) {
                return cell.kind == SheetCell::Kind::Text &&
                       trimmed(table_.text(cell.text)).empty();
            }))
            return skipped(SkipReason::Blank);
        // Tables that run over several pages repeat their headings. Two named fields are required,
        // a designation among them, because a lone "Total" also names a field and has to reach the
        // total test below.
        std::size_t heading_words = 0;
        const ColumnMapping named = heading_mapping(table_, row, heading_words);
        if (heading_words >= 2 && named[ImportField::Designation])
            return skipped(SkipReason::Heading);

        const std::string designation =
            cell_text_at(table_, row, mapping_[ImportField::Designation]);
        const bool unit = has_cell(table_, row, mapping_[ImportField::Unite]);
        const bool quantity = has_cell(table_, row, mapping_[ImportField::Quantite]);
        const std::string price_text = cell_text_at(table_, row, mapping_[ImportField::PrixUnit]);
        const std::string amount_text = cell_text_at(table_, row, mapping_[ImportField::Montant]);
        // A mention in either column rules out a price and an amount for the line, so "PM" is not
        // taken for the text of a number.
        const bool mention = is_price_mention(price_text) || is_price_mention(amount_text);
        const bool price = !price_text.empty() && !mention;
        const bool amount = !amount_text.empty() && !mention;
        const std::string text = designation.empty() ? first_text(table_, row) : designation;
        const std::string code = cell_text_at(table_, row, mapping_[ImportField::Numero]);

        // From this heading on, lines without unit or quantity are skipped as repeated totals,
        // until a price line shows that the table has resumed.
        if (!unit && !quantity && is_recap_words(text))
            in_recap_ = true;
        // Adjustments are looked for only after a total HT. The base is settled before the rate,
        // because a label without a percentage gets its rate from its amount over that base.
        if (!unit && after_total_ht_ && is_adjustment_label(text)) {
            const std::optional<double> amount = line_amount(row);
            const AdjustmentBase base = adjustment_base(row, amount, text);
            const std::optional<double> on = base == AdjustmentBase::TotalHt ? total_ht_ : running_;
            if (const std::optional<double> rate = adjustment_rate(text, amount, on)) {
                // The running total moves by the line's amount, or by rate times base when it
                // shows none. On a total HT of 100 000, a 5 % discount of -5 000 leaves 95 000 as
                // the base of the next adjustment.
                running_ = running_.value_or(0.0) + amount.value_or(*rate * on.value_or(0.0));
                ++adjustments_;
                return LineGuess{LineKind::Skipped, SkipReason::Adjustment, *rate, base};
            }
        }
        // A numbered line with no unit and no price titles what follows, whatever its
        // quantity cell computes (often a copy of a cell above, giving 0).
        const bool numbered_title = !unit && !price && !mention && !designation.empty() &&
                                    is_price_code(code) && !is_total_words(designation);
        // Words of total are enough here. Without them, a line with neither quantity nor mention
        // is still a total inside the recap, or when it shows text and an amount but no unit
        // price.
        if (!numbered_title && !unit &&
            (is_total_words(text) ||
             (!quantity && !mention && (in_recap_ || (amount && !price && !text.empty()))))) {
            // A total HT opens the stretch in which adjustments are read and sets their base; a
            // later one starts over from its own amount. A total with tax closes the stretch.
            if (is_total_before_tax(text)) {
                after_total_ht_ = true;
                total_ht_ = line_amount(row);
                total_ht_row_ = table_.row(row).number;
                running_ = total_ht_;
                adjustments_ = 0;
            } else if (is_total_with_tax(text)) {
                after_total_ht_ = false;
            }
            return skipped(SkipReason::Total);
        }
        // A line without unit or price whose quantity is absent or nothing is a sub-title the
        // buyer wrote under an article ("marque :"), however often it repeats.
        const bool priced_line =
            !numbered_title && (unit || price || mention || (quantity && !zero_quantity(row)));
        // A price line ends both the recap and the stretch after the total HT, so a table that
        // goes on after a sub-total is classed as before it.
        if (!designation.empty() && priced_line) {
            in_recap_ = false;
            after_total_ht_ = false;
            return LineGuess{LineKind::Price, SkipReason::None};
        }
        // A unit or a quantity shows that this is no title, yet there is nothing to name the price
        // with. The separate reason lets build_project record the line in the project's source.
        if (!numbered_title && (unit || quantity) && designation.empty())
            return skipped(SkipReason::NoDesignation);
        const std::string title = title_text(table_, row, mapping_);
        if (title.empty())
            return skipped(SkipReason::NoText);
        // Under "LOT 1", a title "1. Terrassement" is a chapter; in a sheet that has not used the
        // word so far, the same title opens a lot.
        switch (title_numbering(title)) {
        case Numbering::LotWord:
            lot_seen_ = true;
            lots_by_word_ = true;
            return LineGuess{LineKind::Lot, SkipReason::None};
        case Numbering::Lot:
            if (lots_by_word_)
                return LineGuess{LineKind::Chapter, SkipReason::None};
            lot_seen_ = true;
            return LineGuess{LineKind::Lot, SkipReason::None};
        case Numbering::Chapter:
            return LineGuess{LineKind::Chapter, SkipReason::None};
        case Numbering::None:
            break;
        }
        // The first unnumbered title opens a lot and later ones are its chapters. A title numbered
        // as a chapter does not count as a lot, so an unnumbered title after it can still open the
        // first.
        if (lot_seen_)
            return LineGuess{LineKind::Chapter, SkipReason::None};
        lot_seen_ = true;
        return LineGuess{LineKind::Lot, SkipReason::None};
    }

private:
    // The number a line shows as its amount: in the amount column when one is mapped (computed
    // from its formula when the file stores no result), else its last number.
    std::optional<double> line_amount(std::size_t row) {
        // Without an amount column, the rightmost number is taken, since amounts close the line; a
        // line without numbers gives nothing.
        if (!mapping_[ImportField::Montant]) {
            std::optional<double> last;
            for (const SheetCell& cell : table_.cells(row)) {
                if (cell.kind == SheetCell::Kind::Number)
                    last = cell.number;
            }
            return last;
        }
        bool unread = false;
        const std::optional<double> stored =
            cell_number(table_, row, mapping_[ImportField::Montant], unread);
        const SheetCell* cell = table_.cell(row, *mapping_[ImportField::Montant]);
        // A stored number wins over the formula. The formula is computed only when the cell gives
        // no number, and a text that does not read simply leaves the line without an amount.
        if (stored || cell == nullptr || !SheetTable::has_formula(*cell))
            return stored;
        if (!formulas_)
            formulas_.emplace(table_, sheet_name_);
        return formulas_->number(row, *mapping_[ImportField::Montant]);
    }

    // What an adjustment after the first is a percentage of: the total HT alone when its
    // formula names no cell but the total HT's row (=-ROUND(F4*2%;2)), or, written as a number,
    // when that is what its amount is a percentage of; else the running total.
    AdjustmentBase adjustment_base(std::size_t row, std::optional<double> amount,
                                   std::string_view label) const {
        // Before the first adjustment the running total equals the total HT, so the two bases give
        // the same figure and Running stands.
        if (adjustments_ == 0 || total_ht_row_ == 0)
            return AdjustmentBase::Running;
        const SheetCell* cell = mapping_[ImportField::Montant]
                                    ? table_.cell(row, *mapping_[ImportField::Montant])
                                    : nullptr;
        if (cell != nullptr && SheetTable::has_formula(*cell)) {
            const ParsedFormula formula = parse_formula(table_.formula(*cell));
            // all_of is true of an empty list, so a formula that names no cell has to be ruled out
            // apart. With the total HT in row 4, =-ROUND(F4*2%;2) is based on it, while =F5*2% is
            // on the running total.
            const bool on_total_ht =
                formula.computable && !formula.areas.empty() &&
                std::all_of(formula.areas.begin(), formula.areas.end(), [&](const FormulaArea& a) {
                    return a.sheet.empty() && a.first_row == total_ht_row_ &&
                           a.last_row == total_ht_row_;
                });
            return on_total_ht ? AdjustmentBase::TotalHt : AdjustmentBase::Running;
        }
        if (!amount || !total_ht_ || !running_)
            return AdjustmentBase::Running;
        const std::optional<double> stated = label_rate(label);
        if (!stated)
            return AdjustmentBase::TotalHt; // its rate is then its amount over the total HT
        // The rate gets the same sign as in adjustment_rate; with the other sign both differences
        // below would be measured from the wrong side.
        const double rate = is_discount_label(label) ? -std::abs(*stated) : std::abs(*stated);
        // The base whose product comes nearer to the amount wins, and a tie goes to Running. With
        // a total of 100 000, a running total of 95 000 and a 2 % discount of -1 900, the
        // differences are 100 and 0, so the base is Running.
        return std::fabs(*total_ht_ * rate - *amount) < std::fabs(*running_ * rate - *amount)
                   ? AdjustmentBase::TotalHt
                   : AdjustmentBase::Running;
    }

    // The quantity column must be mapped, which holds for the caller: it asks only once the line
    // has a quantity. Text is not looked into, so a "0" typed as text is not a zero here.
    bool zero_quantity(std::size_t row) const {
        const SheetCell* cell = table_.cell(row, *mapping_[ImportField::Quantite]);
        return cell != nullptr && cell->kind == SheetCell::Kind::Number && cell->number == 0.0;
    }

    const SheetTable& table_;
    const ColumnMapping& mapping_;
    std::string sheet_name_;
    std::optional<SheetFormulas> formulas_; // gathered only for an amount without a result
    bool lot_seen_ = false;
    bool lots_by_word_ = false;
    // Set by a recap heading, cleared by the next price line.
    bool in_recap_ = false;
    // Set by a total HT, cleared by a total with tax or by the next price line.
    bool after_total_ht_ = false;
    std::optional<double> total_ht_;
    std::uint32_t total_ht_row_ = 0; // the total HT's sheet row, from 1
    std::optional<double> running_;  // the total HT with the adjustments read since
    std::size_t adjustments_ = 0;    // adjustments read since the total HT
};

// A label of the header lines ("Objet :", "Maître d'ouvrage :") and the value after it: the
// rest of its cell after the colon, else the next cell of the line.
std::string labelled_value(const SheetTable& table, std::size_t row,
                           std::initializer_list<std::string_view> labels) {
    const std::span<const SheetCell> cells = table.cells(row);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (cells[k].kind != SheetCell::Kind::Text)
            continue;
        const std::string& text = table.text(cells[k].text);
        // Without a colon the position is npos, so the whole cell is taken as the label.
        const std::size_t colon = text.find(':');
        const std::string label = folded_words(text.substr(0, colon));
        bool matched = false;
        for (const std::string_view wanted : labels)
            matched = matched || label == wanted;
        if (!matched)
            continue;
        if (colon != std::string::npos && !trimmed(text.substr(colon + 1)).empty())
            return std::string(trimmed(text.substr(colon + 1)));
        // A colon may have a cell of its own: "Objet", ":" and "Construction d'une école" in three
        // cells give the third. If nothing follows the label, the search goes on with the line's
        // later cells.
        for (std::size_t next = k + 1; next < cells.size(); ++next) {
            std::string value(trimmed(cell_text(table, cells[next])));
            if (!value.empty() && value != ":")
                return value;
        }
    }
    return {};
}

std::string objet_at(const SheetTable& table, std::size_t row) {
    return labelled_value(
        table, row, {"objet", "objet du marche", "objet de l appel d offres", "objet des travaux"});
}

ProposedHeader proposed_header(const SheetTable& table, std::size_t heading) {
    ProposedHeader header;
    // Each field keeps the first value found from the top down, and the search stops above the
    // heading row, so words in the table itself cannot fill the header.
    for (std::size_t row = 0; row < heading; ++row) {
        if (header.objet.empty())
            header.objet = objet_at(table, row);
        // Takes the labels of the objet and four more, so a sheet that states just "Projet : …"
        // has a project name but no objet.
        if (header.project_name.empty())
            header.project_name = labelled_value(
                table, row,
                {"objet", "objet du marche", "objet de l appel d offres", "objet des travaux",
                 "projet", "nom du projet", "operation", "intitule"});
        if (header.client_name.empty())
            header.client_name = labelled_value(
                table, row,
                {"maitre d ouvrage", "maitre de l ouvrage", "maitre d ouvrage delegue", "client"});
        // The reference is the whole line, its cells joined by spaces, because the number often
        // lies in a cell apart from the words: "Appel d'offres" and "n° 12" give "Appel d'offres
        // n° 12".
        if (header.reference.empty() &&
            starts_with_word(folded_words(first_text(table, row)), "appel d offres")) {
            std::string line;
            for (const SheetCell& cell : table.cells(row)) {
                const std::string text(trimmed(cell_text(table, cell)));
                if (!text.empty())
                    line += (line.empty() ? "" : " ") + text;
            }
            header.reference = line;
        }
    }
    return header;
}

// A formula as the user wrote it, without OpenFormula's prefix: "of:=[.D5]*2" gives "[.D5]*2".
std::string_view formula_shown(std::string_view formula) {
    if (formula.starts_with("of:"))
        formula.remove_prefix(3);
    if (formula.starts_with('='))
        formula.remove_prefix(1);
    return formula;
}

// A number as the summary quotes it, with a decimal comma: 12.5 gives "12,5".
std::string french_number(double number) {
    std::ostringstream out;
    // Fifteen significant digits are as many as a double carries faithfully, so 0.1 + 0.2 is shown
    // as "0,3" without its rounding tail.
    out << std::setprecision(15) << number;
    std::string text = out.str();
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

// A rate as a French percentage with its sign: 0.015 gives "+1,5 %", -0.05 "-5 %".
std::string percent_text(double rate) {
    std::ostringstream out;
    // Six digits hide the noise of the product: 0.07 times 100 is slightly more than 7 in floating
    // point, and shows as "+7 %".
    out << std::showpos << std::setprecision(6) << rate * 100.0;
    std::string text = out.str();
    std::replace(text.begin(), text.end(), '.', ',');
    return text + " %";
}

// Keeps at most `limit` characters, then adds an ellipsis. Characters are counted by the bytes
// that begin one in UTF-8, and the cut falls just before such a byte, so an accented letter is not
// split. A text of exactly `limit` characters comes back unchanged.
std::string cut(std::string text, std::size_t limit) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++characters > limit) {
            text.resize(i);
            return text + "…";
        }
    }
    return text;
}

} // namespace

// An unmapped field, a missing cell and a cell of spaces all give an empty string, so callers can
// pass a mapping's entry without testing it first.
std::string cell_text_at(const SheetTable& table, std::size_t row,
                         const std::optional<std::uint32_t>& column) {
    if (!column)
        return {};
    const SheetCell* cell = table.cell(row, *column);
    return cell ? std::string(trimmed(cell_text(table, *cell))) : std::string();
}

// `unread` separates two ways of having no number: it is false when there is nothing to read (no
// column, no cell, or an empty one) and true when the cell shows something that is not a finite
// number. Callers report only the second.
std::optional<double> cell_number(const SheetTable& table, std::size_t row,
                                  const std::optional<std::uint32_t>& column, bool& unread) {
    unread = false;
    if (!column)
        return std::nullopt;
    const SheetCell* cell = table.cell(row, *column);
    if (cell == nullptr)
        return std::nullopt;
    if (cell->kind == SheetCell::Kind::Number)
        return cell->number;
    const std::string_view text = trimmed(cell_text(table, *cell));
    if (text.empty())
        return std::nullopt;
    // Only text is parsed; a cell of another kind that shows something ends up unread.
    const std::optional<double> number =
        cell->kind == SheetCell::Kind::Text ? text_number(text) : std::nullopt;
    unread = !number || !std::isfinite(*number);
    return unread ? std::nullopt : number;
}

std::string_view import_field_name(ImportField field) {
    return import_row_field(field).name;
}

ColumnMapping parse_column_mapping(std::string_view text) {
    ColumnMapping mapping;
    std::size_t start = 0;
    // The comparison includes the end of the text, so an empty text or one ending with a comma
    // yields one last empty part, which is refused like an unknown field name.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view part = trimmed(text.substr(start, end - start));
        const std::size_t equals = part.find('=');
        // Without an equals sign the whole part is the name and the letters are empty.
        const std::string_view name = trimmed(part.substr(0, equals));
        const std::string_view letters = equals == std::string_view::npos
                                             ? std::string_view()
                                             : trimmed(part.substr(equals + 1));
        const auto* field = std::find_if(kRowFields.begin(), kRowFields.end(),
                                         [name](const RowField& f) { return f.name == name; });
        const std::uint32_t column = column_from_letters(letters);
        if (field == kRowFields.end() || column >= SheetTable::kMaxColumns)
            throw ImportError("Colonnes « " + std::string(part) +
                              " » illisibles : écrivez par exemple numero=A,designation=B,"
                              "unite=C,quantite=D,prix_unit=E (champs : numero, designation, "
                              "unite, quantite, prix_unit, montant ; colonnes A à IV).");
        // A field's place in kRowFields is also its place in the mapping. A field named twice
        // keeps its last column.
        mapping.columns[static_cast<std::size_t>(field - kRowFields.begin())] = column;
        start = end + 1;
    }
    return mapping;
}

// Lists the mapped fields as "numero=A, designation=B", in the order of kRowFields, and leaves out
// those without a column.
std::string mapping_text(const ColumnMapping& mapping) {
    std::string text;
    for (std::size_t i = 0; i < kImportFieldCount; ++i) {
        if (mapping.columns[i])
            text += (text.empty() ? "" : ", ") + std::string(kRowFields[i].name) + "=" +
                    column_letters(*mapping.columns[i]);
    }
    return text;
}

std::string_view skip_reason_text(SkipReason reason) {
    switch (reason) {
    case SkipReason::None:
        return "";
    case SkipReason::Blank:
        return "ligne vide";
    case SkipReason::Total:
        return "ligne de total";
    case SkipReason::Heading:
        return "en-tête de colonnes répété";
    case SkipReason::NoDesignation:
        return "unité ou quantité sans désignation";
    case SkipReason::NoText:
        return "nombres sans texte";
    case SkipReason::Chosen:
        return "écartée à la main";
    case SkipReason::Adjustment:
        return "ajustement du total HT";
    }
    // Reached only by a value that is none of the enumerators. As the switch has no default, a
    // compiler can warn about a reason added without its text.
    return "";
}

std::string row_text(const SheetTable& table, std::size_t row, std::size_t limit) {
    std::string text;
    for (const SheetCell& cell : table.cells(row)) {
        const std::string shown(trimmed(cell_text(table, cell)));
        if (!shown.empty())
            text += (text.empty() ? "" : " | ") + shown;
        // A UTF-8 character takes at most 4 bytes, so past this size the text already holds more
        // characters than `limit` and further cells would be cut off anyway.
        if (text.size() > limit * 4)
            break;
    }
    return cut(std::move(text), limit);
}

// Overwrites the kind, reason, rate and base of every planned line, so choices made with
// set_line_kind are lost. A new guesser is used each time because its state has to start from the
// first line.
void guess_kinds(ImportPlan& plan) {
    LineGuesser guesser(plan.sheet.table, plan.mapping, plan.sheet.sheet_name);
    for (PlannedLine& line : plan.lines) {
        const LineGuess guess = guesser.guess(line.row);
        line.kind = guess.kind;
        line.reason = guess.reason;
        line.rate = guess.rate;
        line.base = guess.base;
    }
}

void set_field_column(ImportPlan& plan, ImportField field, std::optional<std::uint32_t> column) {
    // A column holds one field at a time: giving E to the quantity takes it from whichever field
    // had it. With nullopt the field is just unmapped, and this step is skipped.
    if (column) {
        for (std::optional<std::uint32_t>& held : plan.mapping.columns) {
            if (held == column)
                held.reset();
        }
    }
    plan.mapping[field] = column;
    // Every guess reads the mapping, so a moved column can change any line's kind.
    guess_kinds(plan);
}

// An index past the last line makes at() throw. The rate and base are left alone; build_project
// uses them only for the Adjustment reason.
void set_line_kind(ImportPlan& plan, std::size_t line, LineKind kind) {
    PlannedLine& planned = plan.lines.at(line);
    if (kind == LineKind::Skipped) {
        // An adjustment set aside is no longer one of the project's adjustments.
        if (planned.kind != LineKind::Skipped || planned.reason == SkipReason::Adjustment)
            planned.reason = SkipReason::Chosen;
    } else {
        planned.reason = SkipReason::None;
    }
    planned.kind = kind;
}

LineCounts count_lines(const ImportPlan& plan) {
    LineCounts counts;
    for (const PlannedLine& line : plan.lines)
        tally(counts, line.kind, line.reason);
    return counts;
}

std::string counts_text(const LineCounts& counts) {
    // French uses the plural from 2 on: "0 lot", "1 lot", "2 lots".
    const auto counted = [](std::size_t n, std::string_view one, std::string_view many) {
        return std::to_string(n) + " " + std::string(n > 1 ? many : one);
    };
    return counted(counts.prices, "ligne de prix", "lignes de prix") + ", " +
           counted(counts.lots, "lot", "lots") + ", " +
           counted(counts.chapters, "chapitre", "chapitres") + ", " +
           counted(counts.skipped, "ligne ignorée", "lignes ignorées");
}

namespace {

// The heading row among the first rows: the one naming a designation and the most fields.
std::optional<std::size_t> find_heading(const SheetTable& table, ColumnMapping& mapping) {
    std::optional<std::size_t> heading;
    std::size_t best = 0;
    const std::size_t searched = std::min(table.row_count(), kHeadingSearchRows);
    for (std::size_t row = 0; row < searched; ++row) {
        std::size_t matched = 0;
        const ColumnMapping found = heading_mapping(table, row, matched);
        // At least two fields are required, the designation among them. The comparison with `best`
        // is strict, so of two equally good rows the upper one is kept; `mapping` is left
        // untouched when no row qualifies.
        if (found[ImportField::Designation] && matched >= 2 && matched > best) {
            best = matched;
            heading = row;
            mapping = found;
        }
    }
    return heading;
}

// A column of price numbers without a heading of its own, left of the designation, is the
// number column.
void find_code_column(const SheetTable& table, std::optional<std::size_t> heading,
                      ColumnMapping& mapping) {
    // A number column already known, from a heading or from the user, is kept; and without a
    // designation there is no column to look to the left of.
    if (mapping[ImportField::Numero] || !mapping[ImportField::Designation])
        return;
    const std::optional<std::uint32_t> column =
        code_column(table, heading ? *heading + 1 : 0, *mapping[ImportField::Designation]);
    // A column that already serves another field is not taken from it.
    if (column &&
        std::find(mapping.columns.begin(), mapping.columns.end(), column) == mapping.columns.end())
        mapping[ImportField::Numero] = column;
}

// The heading's quantity columns, when it names more than one ("Quantité économiste",
// "Quantité entreprise").
std::vector<std::uint32_t> quantity_columns(const SheetTable& table, std::size_t heading) {
    std::vector<std::uint32_t> columns;
    for (const SheetCell& cell : table.cells(heading)) {
        if (cell.kind == SheetCell::Kind::Text &&
            heading_field(table.text(cell.text)) == ImportField::Quantite)
            columns.push_back(cell.column);
    }
    return columns;
}

// Of several quantity columns, the one the amount formulas multiply: the buyer's economist
// may give an estimate beside the quantity the bidder is bound by.
void choose_quantity_column(ImportPlan& plan) {
    // Needs a heading and the planned lines, so plan_import calls it once both are there. Each
    // amount formula votes for the quantity columns it names in its own row, and the column with
    // the most votes becomes the quantity.
    const SheetTable& table = plan.sheet.table;
    const std::vector<std::uint32_t> candidates = quantity_columns(table, *plan.heading);
    if (candidates.size() < 2 || !plan.mapping[ImportField::Montant])
        return;
    std::vector<std::size_t> votes(candidates.size());
    for (const PlannedLine& line : plan.lines) {
        const SheetCell* amount = table.cell(line.row, *plan.mapping[ImportField::Montant]);
        if (amount == nullptr || !SheetTable::has_formula(*amount))
            continue;
        // With candidates D and F, the amount =F12*G12 on row 12 gives F one vote; G is no
        // candidate and is ignored. A formula that names both candidates votes for both.
        for (const std::uint32_t column :
             own_row_columns(table.formula(*amount), table.row(line.row).number)) {
            const auto at = std::find(candidates.begin(), candidates.end(), column);
            if (at != candidates.end())
                ++votes[static_cast<std::size_t>(at - candidates.begin())];
        }
    }
    // On equal votes max_element gives the first, which is the column that comes first in the
    // heading row.
    const auto best = std::max_element(votes.begin(), votes.end());
    std::string listed;
    for (const std::uint32_t column : candidates)
        listed += (listed.empty() ? "" : ", ") + column_letters(column);
    const auto heading_words = [&](std::uint32_t column) {
        return column_letters(column) + " « " + cell_text_at(table, *plan.heading, column) + " »";
    };
    // Without any vote the mapping stays as it was, and the note says that no formula confirmed
    // it.
    if (*best == 0) {
        plan.quantity_note =
            "Quantité lue en colonne " + heading_words(*plan.mapping[ImportField::Quantite]) +
            ", la première (parmi " + listed + ") : aucune formule du montant n'en désigne une.";
        return;
    }
    const std::uint32_t chosen = candidates[static_cast<std::size_t>(best - votes.begin())];
    plan.quantity_note = "Quantité lue en colonne " + heading_words(chosen) +
                         ", celle des formules du montant (parmi " + listed + ").";
    // The presence of a quantity weighs in telling price lines from titles, so the lines are
    // guessed again when the column changes.
    if (plan.mapping[ImportField::Quantite] != chosen) {
        plan.mapping[ImportField::Quantite] = chosen;
        guess_kinds(plan);
    }
}

// Whether most amount formulas of the price lines round to the centime.
bool amounts_rounded(const ImportPlan& plan) {
    if (!plan.mapping[ImportField::Montant])
        return false;
    const SheetTable& table = plan.sheet.table;
    std::size_t formulas = 0;
    std::size_t rounded = 0;
    for (const PlannedLine& line : plan.lines) {
        // Only price lines count: totals often hold formulas too, but they say nothing of how a
        // line's product is rounded.
        const SheetCell* amount = line.kind == LineKind::Price
                                      ? table.cell(line.row, *plan.mapping[ImportField::Montant])
                                      : nullptr;
        if (amount == nullptr || !SheetTable::has_formula(*amount))
            continue;
        ++formulas;
        rounded += rounds_to_centime(table.formula(*amount)) ? 1 : 0;
    }
    // More than half is required: 3 formulas of 5 give 6 > 5, but 2 of 4 give 4 > 4, which is
    // false. With no formula at all, 0 > 0 is false as well.
    return rounded * 2 > formulas;
}

} // namespace

std::string stated_objet(const SheetTable& table) {
    for (std::size_t row = 0; row < std::min(table.row_count(), kHeadingSearchRows); ++row) {
        std::string objet = objet_at(table, row);
        if (!objet.empty())
            return objet;
    }
    return {};
}

// Goes through the same steps as plan_import but keeps only the counts: no columns from the user,
// no choice between several quantity columns, and nullopt instead of an error when no heading is
// found.
std::optional<LineCounts> bordereau_counts(const SheetTable& table) {
    ImportPlan plan;
    const std::optional<std::size_t> heading = find_heading(table, plan.mapping);
    if (!heading)
        return std::nullopt;
    find_code_column(table, heading, plan.mapping);
    LineGuesser guesser(table, plan.mapping, {});
    LineCounts counts;
    for (std::size_t row = *heading + 1; row < table.row_count(); ++row) {
        const LineGuess guess = guesser.guess(row);
        tally(counts, guess.kind, guess.reason);
    }
    return counts;
}

// The steps depend on one another: the headings give the columns, the user's columns override
// them, the number column is searched for among those left, and only then are the lines guessed.
// The choice between quantity columns comes last, as it reads the planned lines.
ImportPlan plan_import(ImportedSheet sheet, const ColumnMapping& overrides) {
    ImportPlan plan;
    plan.sheet = std::move(sheet);
    // Refers into the plan, so it is taken after the sheet has been moved there.
    const SheetTable& table = plan.sheet.table;
    const std::string described =
        "la feuille « " + plan.sheet.sheet_name + " » du fichier " + plan.sheet.file_label;

    plan.heading = find_heading(table, plan.mapping);
    // With quantite=E, the field that the headings had placed in E loses it, and stays without a
    // column unless the user names one for it.
    for (std::size_t i = 0; i < kImportFieldCount; ++i) {
        if (!overrides.columns[i])
            continue;
        for (std::optional<std::uint32_t>& column : plan.mapping.columns) {
            if (column == overrides.columns[i])
                column.reset(); // a column named by the user holds that field only
        }
    }
    for (std::size_t i = 0; i < kImportFieldCount; ++i) {
        if (overrides.columns[i])
            plan.mapping.columns[i] = overrides.columns[i];
    }
    find_code_column(table, plan.heading, plan.mapping);

    // The designation is the one column an import cannot do without, whether a heading or the user
    // gives it. An empty sheet gets its own message; otherwise the first three lines are quoted,
    // up to 60 characters each, so the user can name the columns.
    if (!plan.mapping[ImportField::Designation]) {
        if (table.row_count() == 0)
            throw ImportError("Rien à importer : " + described + " est vide.");
        std::string first_lines;
        for (std::size_t row = 0; row < std::min<std::size_t>(table.row_count(), 3); ++row)
            first_lines += (row == 0 ? "« " : " ; « ") + row_text(table, row, 60) + " »";
        throw ImportError("Aucune ligne d'en-tête de colonnes (Désignation, Unité, Quantité, "
                          "Prix unitaire…) n'a été trouvée dans les " +
                          std::to_string(std::min(table.row_count(), kHeadingSearchRows)) +
                          " premières lignes de " + described + ". Premières lignes lues : " +
                          first_lines + ". Indiquez les colonnes (numero=A,designation=B,…).");
    }
    // Without a heading row nothing marks where the header ends, so no header is proposed from the
    // sheet.
    if (plan.heading)
        plan.header = proposed_header(table, *plan.heading);
    // The cover's objet serves only when the sheet states none, and it names the project only if
    // no other label did.
    if (plan.header.objet.empty() && !plan.sheet.cover_objet.empty()) {
        plan.header.objet = plan.sheet.cover_objet;
        if (plan.header.project_name.empty())
            plan.header.project_name = plan.sheet.cover_objet;
    }
    // Lines start just under the heading, or at the first row when there is none. The kind given
    // here is a placeholder that guess_kinds replaces at once.
    for (std::size_t row = plan.heading ? *plan.heading + 1 : 0; row < table.row_count(); ++row)
        plan.lines.push_back(PlannedLine{row, LineKind::Skipped, SkipReason::None});
    guess_kinds(plan);
    // A quantity column named by the user is final and is not put to the formulas' vote.
    if (plan.heading && !overrides[ImportField::Quantite])
        choose_quantity_column(plan);
    return plan;
}

namespace {

// Computes the formula of a cell whose result the file does not store: the line's index in
// the table and the column.
using ComputeCell = std::function<std::optional<double>(std::size_t, std::uint32_t)>;

// A price line's row: its texts and numbers, a mention in place of its price, and whether the
// bidder gives its quantity. The numbers that do not read are noted in `summary`.
JsonValue price_row(const SheetTable& table, std::size_t line, const ColumnMapping& mapping,
                    const ComputeCell& compute, ImportSummary& summary) {
    const std::uint32_t sheet_row = table.row(line).number;
    JsonObject row;
    // An empty text adds no member, so the row has the key only when the buyer wrote something.
    const auto text_member = [&](std::string_view key, ImportField field) {
        std::string text = cell_text_at(table, line, mapping[field]);
        if (!text.empty())
            row.push_back(JsonMember{std::string(key), JsonValue(std::move(text))});
    };
    // Adds the number if there is one and notes any doubt about it: a text that may be read two
    // ways goes to `ambiguous` with the value kept, while one that gives no number goes to
    // `unread` and the member is left out.
    const auto number_member = [&](std::string_view key, ImportField field, std::string_view what) {
        bool unread = false;
        std::optional<double> number = cell_number(table, line, mapping[field], unread);
        const SheetCell* cell = mapping[field] ? table.cell(line, *mapping[field]) : nullptr;
        // Only a formula cell that shows nothing is computed. If it shows a text, that text is
        // what is read, and is reported when it is no number.
        const bool without_result = !number && cell != nullptr && SheetTable::has_formula(*cell) &&
                                    trimmed(cell_text(table, *cell)).empty();
        if (without_result) {
            number = compute(line, *mapping[field]);
            summary.computed += number ? 1 : 0;
        }
        if (number)
            row.push_back(JsonMember{std::string(key), JsonValue(*number)});
        if (number && cell != nullptr && cell->kind == SheetCell::Kind::Text &&
            thousands_or_decimals(table.text(cell->text)))
            summary.ambiguous.push_back(ImportNote{
                sheet_row,
                std::string(what) + " « " + std::string(trimmed(table.text(cell->text))) +
                    " » lu comme " + french_number(*number),
                row_text(table, line)});
        if (without_result && !number)
            summary.unread.push_back(
                ImportNote{sheet_row,
                           std::string(what) +
                               " « =" + cut(std::string(formula_shown(table.formula(*cell))), 40) +
                               " », formule sans résultat enregistré que ce programme ne sait "
                               "pas calculer",
                           row_text(table, line)});
        // `unread` is set only for a cell that exists and shows something, so `cell` is not null
        // in this branch.
        if (unread && cell->date)
            summary.unread.push_back(ImportNote{
                sheet_row,
                std::string(what) + " « " + cut(cell_text_at(table, line, mapping[field]), 40) +
                    " » : la cellule " + column_letters(*mapping[field]) +
                    std::to_string(sheet_row) + " est au format date (le tableur y compte " +
                    french_number(cell->number) + ") ; quantité à donner par le soumissionnaire",
                row_text(table, line)});
        else if (unread)
            summary.unread.push_back(
                ImportNote{sheet_row,
                           std::string(what) + " « " +
                               cut(cell_text_at(table, line, mapping[field]), 40) + " »",
                           row_text(table, line)});
    };
    // The price column's mention comes first and the amount's is the fallback; a text that is no
    // mention is dropped and left to be read as a number.
    std::string mention = cell_text_at(table, line, mapping[ImportField::PrixUnit]);
    if (!is_price_mention(mention))
        mention = cell_text_at(table, line, mapping[ImportField::Montant]);
    if (!is_price_mention(mention))
        mention.clear();
    text_member(kNumero, ImportField::Numero);
    text_member(kDesignation, ImportField::Designation);
    text_member(kUnite, ImportField::Unite);
    number_member(kQuantite, ImportField::Quantite, "quantité");
    // With a mention the unit price is not read at all, so "PM" is not reported as an unreadable
    // number.
    if (mention.empty()) {
        number_member(kPrixUnit, ImportField::PrixUnit, "prix unitaire");
    } else {
        ++summary.mentions;
        row.push_back(JsonMember{std::string(kMention), JsonValue(std::move(mention))});
    }
    // The bidder gives the quantity when the column exists but the cell is missing, empty or a
    // date. A formula rules this out even if it cannot be computed: the buyer did set a quantity,
    // and the failure is noted in `unread`. Without a quantity column the member is not added.
    const SheetCell* quantity = mapping[ImportField::Quantite]
                                    ? table.cell(line, *mapping[ImportField::Quantite])
                                    : nullptr;
    // A date where a quantity belongs is no quantity the buyer gave: a spreadsheet would count
    // its day count (46023 for 2026-01-01), so the bidder gives the quantity instead.
    if (mapping[ImportField::Quantite] &&
        (quantity == nullptr ||
         (!SheetTable::has_formula(*quantity) &&
          (quantity->date || trimmed(cell_text(table, *quantity)).empty())))) {
        ++summary.bidder_quantities;
        row.push_back(JsonMember{std::string(kQuantiteSoumissionnaire), JsonValue(true)});
    }
    return JsonValue(std::move(row));
}

} // namespace

// Reads the plan without changing it, so it can be called again after an edit. The planned lines
// are taken in sheet order, which becomes the order of the project's rows, and the summary is
// filled along the way.
ImportResult build_project(const ImportPlan& plan) {
    const SheetTable& table = plan.sheet.table;
    const ColumnMapping& mapping = plan.mapping;
    ImportResult result;
    Project& project = result.project;
    ImportSummary& summary = result.summary;
    summary.file_name = plan.sheet.file_name;
    summary.sheet_name = plan.sheet.sheet_name;
    // Rows count from 1 in the sheet, so 0 means there is no heading row.
    summary.heading_row = plan.heading ? table.row(*plan.heading).number : 0;
    summary.mapping = mapping;
    summary.header = plan.header;
    summary.quantity_note = plan.quantity_note;
    summary.amounts_rounded = amounts_rounded(plan);

    // The first of these that is not empty names the project: the stated name, the tender's
    // reference, then the file's name without its extension.
    project.project_name = !plan.header.project_name.empty() ? plan.header.project_name
                           : !plan.header.reference.empty()
                               ? plan.header.reference
                               : std::filesystem::path(plan.sheet.file_name).stem().string();
    project.client_name = plan.header.client_name;
    project.objet = plan.header.objet;
    project.reference = plan.header.reference;
    project.imposed = true;
    project.source = ProjectSource{plan.sheet.file_name, plan.sheet.sheet_name, plan.sheet.sha256};
    project.options.arrondi_centime = summary.amounts_rounded;
    // The sheet's formulas are gathered only when a line needs one computed.
    std::optional<SheetFormulas> formulas;
    const ComputeCell compute = [&](std::size_t row, std::uint32_t column) {
        if (!formulas)
            formulas.emplace(table, plan.sheet.sheet_name);
        return formulas->number(row, column);
    };

    for (const PlannedLine& line : plan.lines) {
        const std::uint32_t sheet_row = table.row(line.row).number;
        // The sheet's own row number, appended as the last member of each section and price row,
        // leads back from the project to the file.
        const JsonMember origin{std::string(kLigneSource),
                                JsonValue(WholeNumber{std::to_string(sheet_row)})};
        switch (line.kind) {
        case LineKind::Skipped:
            // Blank lines are neither counted nor listed, in keeping with what tally does for the
            // preview.
            if (line.reason == SkipReason::Blank)
                break;
            ++summary.skipped_lines;
            summary.skipped.push_back(ImportNote{
                sheet_row, std::string(skip_reason_text(line.reason)), row_text(table, line.row)});
            // A line the user set aside, or one shaped as a price line (a unit, a quantity)
            // that the preview showed set aside, stays as the buyer wrote it.
            if (line.reason == SkipReason::Chosen || line.reason == SkipReason::NoDesignation)
                project.source->lignes_ignorees.push_back(sheet_row);
            // An adjustment is listed among the skipped lines and also kept as an adjustment,
            // since it gives no row but does change the total. Its label is found the way
            // LineGuesser found it.
            if (line.reason == SkipReason::Adjustment) {
                const std::string label =
                    cell_text_at(table, line.row, mapping[ImportField::Designation]);
                Adjustment adjustment{label.empty() ? first_text(table, line.row) : label,
                                      line.rate, line.base};
                // Its formula rounds or not, whatever the lines' amounts do.
                const SheetCell* amount = mapping[ImportField::Montant]
                                              ? table.cell(line.row, *mapping[ImportField::Montant])
                                              : nullptr;
                // `arrondi` is set only where the adjustment departs from the project's setting.
                // If the lines' amounts are not rounded but the adjustment is =-ROUND(F4*2%;2), it
                // becomes true; where both agree it stays as constructed.
                if (amount != nullptr && SheetTable::has_formula(*amount) &&
                    rounds_to_centime(table.formula(*amount)) != summary.amounts_rounded)
                    adjustment.arrondi = !summary.amounts_rounded;
                project.ajustements.push_back(std::move(adjustment));
                summary.adjustments.push_back(project.ajustements.back());
            }
            break;
        case LineKind::Lot:
        case LineKind::Chapter: {
            ++(line.kind == LineKind::Lot ? summary.lot_lines : summary.chapter_lines);
            JsonValue section =
                make_section(title_text(table, line.row, mapping),
                             line.kind == LineKind::Lot ? RowKind::Lot : RowKind::Chapter);
            // The origin is added before the section is copied into the project's rows.
            section.as_object().push_back(origin);
            project.rows.push_back(section);
            break;
        }
        case LineKind::Price:
            ++summary.price_lines;
            {
                JsonValue row = price_row(table, line.row, mapping, compute, summary);
                row.as_object().push_back(origin);
                project.rows.push_back(row);
                break;
            }
        }
    }
    return result;
}

// Runs reading, planning and building in one go, with nobody to correct the guesses in between. A
// sheet that yields no price line is refused, even when lots or chapters were found.
ImportResult import_spreadsheet(const std::filesystem::path& path, const SheetChoice& choice,
                                const ColumnMapping& overrides) {
    ImportResult result = build_project(plan_import(read_spreadsheet(path, choice), overrides));
    if (result.summary.price_lines == 0)
        throw ImportError("Rien à importer : la feuille « " + result.summary.sheet_name +
                          " » du fichier " + quoted_path(path) +
                          " n'a aucune ligne de prix sous son en-tête de colonnes.");
    return result;
}

// Parts with nothing to say are left out, apart from the sheet, the columns and the line counts,
// which are stated every time.
std::vector<std::string> summary_lines(const ImportSummary& summary) {
    std::vector<std::string> lines;
    lines.push_back("Feuille « " + summary.sheet_name + " » du fichier « " + summary.file_name +
                    " »" +
                    (summary.heading_row > 0
                         ? ", en-tête de colonnes en ligne " + std::to_string(summary.heading_row)
                         : std::string(", sans ligne d'en-tête")) +
                    ".");
    lines.push_back("Colonnes : " + mapping_text(summary.mapping) + ".");
    if (!summary.quantity_note.empty())
        lines.push_back(summary.quantity_note);
    if (summary.amounts_rounded)
        lines.emplace_back("Les formules du montant arrondissent au centime : le projet compte "
                           "au centime.");
    lines.push_back("Lignes de prix : " + std::to_string(summary.price_lines) +
                    " ; lots : " + std::to_string(summary.lot_lines) +
                    " ; chapitres : " + std::to_string(summary.chapter_lines) +
                    " ; lignes écartées : " + std::to_string(summary.skipped_lines) + ".");
    if (!summary.header.project_name.empty())
        lines.push_back("Objet : " + summary.header.project_name);
    if (!summary.header.client_name.empty())
        lines.push_back("Maître d'ouvrage : " + summary.header.client_name);
    if (!summary.header.reference.empty())
        lines.push_back("Référence : " + summary.header.reference);
    if (!summary.skipped.empty())
        lines.emplace_back("Lignes écartées :");
    // Skipped lines show their reason and their text, so that a line set aside by mistake can be
    // recognised; the unread and ambiguous notes below already quote the value in their reason.
    for (const ImportNote& note : summary.skipped)
        lines.push_back("  ligne " + std::to_string(note.sheet_row) + " (" + note.reason +
                        ") : " + note.text);
    for (const Adjustment& adjustment : summary.adjustments)
        lines.push_back("Ajustement du total HT : « " + adjustment.libelle + " », " +
                        percent_text(adjustment.taux) + ".");
    if (summary.computed > 0)
        lines.push_back("Nombres calculés d'une formule dont le fichier n'enregistre pas le "
                        "résultat : " +
                        std::to_string(summary.computed) + ".");
    if (summary.bidder_quantities > 0)
        lines.push_back("Quantités à donner par le soumissionnaire (cellule vide ou date) : " +
                        std::to_string(summary.bidder_quantities) + " ligne(s).");
    if (summary.mentions > 0)
        lines.push_back("Mentions à la place du prix (PM, Inclus…) : " +
                        std::to_string(summary.mentions) + " ligne(s).");
    if (!summary.unread.empty())
        lines.emplace_back("Nombres illisibles, laissés vides :");
    for (const ImportNote& note : summary.unread)
        lines.push_back("  ligne " + std::to_string(note.sheet_row) + " : " + note.reason);
    if (!summary.ambiguous.empty())
        lines.emplace_back("Nombres à vérifier (décimales ou milliers ?) :");
    for (const ImportNote& note : summary.ambiguous)
        lines.push_back("  ligne " + std::to_string(note.sheet_row) + " : " + note.reason);
    return lines;
}

} // namespace bordereau
