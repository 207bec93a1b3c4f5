#pragma once

#include "import/spreadsheet.h"
#include "model/project.h"
#include "model/row_fields.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau {

/// The columns an imported price list may have, in the order rows list their members.
/// The row fields a sheet's columns can hold, in the order of kRowFields.
enum class ImportField : unsigned char { Numero, Designation, Unite, Quantite, PrixUnit, Montant };
inline constexpr std::size_t kImportFieldCount = kRowFields.size();
static_assert(static_cast<std::size_t>(ImportField::Montant) + 1 == kImportFieldCount &&
                  static_cast<RowFieldId>(ImportField::Numero) == RowFieldId::Number &&
                  static_cast<RowFieldId>(ImportField::Montant) == RowFieldId::Amount,
              "the import's fields follow the row fields");

/// The row field a sheet's column holds.
constexpr const RowField& import_row_field(ImportField field) {
    return row_field(static_cast<RowFieldId>(field));
}

/// A field's name as the command line and the summary spell it: numero, designation, unite,
/// quantite, prix_unit, montant.
std::string_view import_field_name(ImportField field);

/// Which column (from 0) holds each field; a field without a column is left out.
struct ColumnMapping {
    std::array<std::optional<std::uint32_t>, kImportFieldCount> columns;

    std::optional<std::uint32_t>& operator[](ImportField field) {
        return columns[static_cast<std::size_t>(field)];
    }
    const std::optional<std::uint32_t>& operator[](ImportField field) const {
        return columns[static_cast<std::size_t>(field)];
    }
    friend bool operator==(const ColumnMapping&, const ColumnMapping&) = default;
};

/// Reads "numero=A,designation=B,unite=C,quantite=D,prix_unit=E" (any of the fields, columns
/// by their letters, any case). Throws ImportError naming the faulty part.
ColumnMapping parse_column_mapping(std::string_view text);

/// The mapping as "numero=A, designation=B, …", fields without a column left out.
std::string mapping_text(const ColumnMapping& mapping);

/// What a line below the heading row becomes.
enum class LineKind : unsigned char { Price, Lot, Chapter, Skipped };

/// Why a line is skipped.
enum class SkipReason : unsigned char {
    None,          ///< the line is not skipped
    Blank,         ///< nothing but blanks
    Total,         ///< a total, subtotal, TVA, carried-forward or summary line
    Heading,       ///< the heading row repeated (printed at the top of each page)
    NoDesignation, ///< a unit or quantity without a designation
    NoText,        ///< numbers without any text
    Chosen,        ///< the user chose to skip it
    Adjustment,    ///< a percentage of the total HT (prorata, discount): one of the ajustements
};
inline constexpr std::size_t kSkipReasonCount = 8;

/// The French words for a reason: "ligne de total", "ligne vide"…
std::string_view skip_reason_text(SkipReason reason);

/// One line of the sheet below the heading row and what it becomes.
struct PlannedLine {
    std::size_t row = 0; ///< its index in the sheet's table
    LineKind kind = LineKind::Skipped;
    SkipReason reason = SkipReason::None;
    double rate = 0.0; ///< an adjustment's rate (0.015 for 1,5 %, negative for a discount)
    AdjustmentBase base = AdjustmentBase::Running; ///< what an adjustment's rate applies to
};

/// The project header proposed from the text lines above the heading row, the object of a
/// cover sheet (ImportedSheet::cover_objet) standing in when they state none.
struct ProposedHeader {
    std::string project_name; ///< after "Objet :" (or "Projet :")
    std::string client_name;  ///< after "Maître d'ouvrage :" (or "Client :")
    std::string reference;    ///< the "Appel d'offres n° …" line, whole
    std::string objet;        ///< after "Objet :" only
};

/// Everything an import decides, which a preview may change before the project is built: the
/// sheet read, the heading row, the columns, each line's kind and the proposed header.
struct ImportPlan {
    ImportedSheet sheet;
    std::optional<std::size_t> heading; ///< the heading row's index in the table, when found
    ColumnMapping mapping;
    ProposedHeader header;
    std::vector<PlannedLine> lines; ///< every kept row after the heading, in order
    /// When the heading names several quantity columns, which one is read and why, in French:
    /// "Quantité lue en colonne E « Quantité entreprise », celle des formules du montant (parmi
    /// D, E)."; empty otherwise.
    std::string quantity_note;
};

/// A line the summary names: its row number in the sheet, why it was skipped or what was
/// left out of it, and its text (its cells joined by " | ", cut after 80 characters).
struct ImportNote {
    std::uint32_t sheet_row = 0;
    std::string reason;
    std::string text;
};

/// What an import did, for the user to check.
struct ImportSummary {
    std::string file_name;
    std::string sheet_name;
    std::uint32_t heading_row = 0; ///< the heading row's number in the sheet; 0 when none
    ColumnMapping mapping;
    std::size_t price_lines = 0;
    std::size_t lot_lines = 0;
    std::size_t chapter_lines = 0;
    std::size_t skipped_lines = 0; ///< blank lines not counted
    std::vector<ImportNote> skipped;
    /// Numbers that did not read (a quantity "PM", a price "néant"): the row is kept without.
    std::vector<ImportNote> unread;
    /// Numbers written so that they read as decimals or as thousands ("12.500", "1,234"),
    /// with how they were read, for the user to check.
    std::vector<ImportNote> ambiguous;
    /// Numbers computed from a formula whose result the file does not store.
    std::size_t computed = 0;
    /// Price lines whose quantity the buyer left empty for the bidder to give.
    std::size_t bidder_quantities = 0;
    /// Price lines whose price or amount cell holds a mention ("PM", "Inclus") instead.
    std::size_t mentions = 0;
    std::string quantity_note; ///< as the plan's
    /// Whether the amount formulas of the price lines round to the centime (ROUND(…;2)).
    bool amounts_rounded = false;
    /// The percentages of the total HT read between the total HT and the TTC.
    std::vector<Adjustment> adjustments;
    ProposedHeader header;
};

/// The project an import makes, and what it did.
struct ImportResult {
    Project project;
    ImportSummary summary;
};

/// The plan for a sheet: the heading row found by its words (N°, Désignation, Unité, Qté,
/// P.U., Montant… in any case, with or without accents) among the first 200 rows, the columns
/// it names with `overrides` taking precedence, the header proposed from the lines above it,
/// and each line's kind guessed. Without a heading row, a mapping with a designation column
/// in `overrides` reads every row as a line. Throws ImportError naming the file and the first
/// lines read when no heading row is found and no designation column is given.
ImportPlan plan_import(ImportedSheet sheet, const ColumnMapping& overrides = {});

/// Guesses every line's kind again from the plan's mapping (after the user changed a column).
void guess_kinds(ImportPlan& plan);

/// Gives `field` the column `column` (none when nullopt); a field that held that column loses
/// it, since a column holds one field. Then guesses every line's kind again.
void set_field_column(ImportPlan& plan, ImportField field, std::optional<std::uint32_t> column);

/// Makes line `line` (an index into plan.lines) a `kind` chosen by the user: a line the user
/// skips says so, one skipped already keeps its reason (an adjustment set aside says so too).
void set_line_kind(ImportPlan& plan, std::size_t line, LineKind kind);

/// How many lines of each kind a plan holds; blank lines are not counted.
struct LineCounts {
    std::size_t prices = 0;
    std::size_t lots = 0;
    std::size_t chapters = 0;
    std::size_t skipped = 0;
    /// The skipped lines by their reason, indexed by SkipReason (Blank left at 0).
    std::array<std::size_t, kSkipReasonCount> by_reason{};
};

LineCounts count_lines(const ImportPlan& plan);

/// The counts as one French sentence: "42 lignes de prix, 3 lots, 6 chapitres, 12 lignes
/// ignorées".
std::string counts_text(const LineCounts& counts);

/// The text of the cell at `row` and `column` as the import reads it, trimmed; empty when the
/// column is not mapped or the cell is empty.
std::string cell_text_at(const SheetTable& table, std::size_t row,
                         const std::optional<std::uint32_t>& column);

/// A quantity or price cell as a number: a number as it is, a text read in French or English.
/// Nothing for an empty cell; `unread` is set for a cell that holds something else.
std::optional<double> cell_number(const SheetTable& table, std::size_t row,
                                  const std::optional<std::uint32_t>& column, bool& unread);

/// The project the plan describes: its price rows ({"numero", "designation", "unite",
/// "quantite", "prix_unit"}, members of empty cells left out, numbers as JSON numbers; a
/// "mention" for a price or amount cell holding one; "quantite_soumissionnaire" when the
/// quantity column is mapped and the buyer left its cell empty) and its lots and chapters
/// ({"designation", "section": 1 or 2}), each with the "ligne_source" it was read from, in sheet
/// order; the adjustment lines as the project's ajustements; counting to the centime when most
/// amount formulas of the price lines round to it (arrondi_centime); the proposed header (the
/// project named after the file when no object is found); the list marked as imposed, with its
/// source (file, sheet, SHA-256, and the lines set aside by the user or shaped as price lines
/// without a designation). Each line's kind is taken as the plan says.
ImportResult build_project(const ImportPlan& plan);

/// The object a sheet's first rows state after "Objet :" (or "Objet du marché :"…); empty when
/// none does.
std::string stated_objet(const SheetTable& table);

/// How many lines of each kind the sheet holds when read as a bordereau, without overrides:
/// nothing when it has no heading row naming a designation column.
std::optional<LineCounts> bordereau_counts(const SheetTable& table);

/// Reads, plans and builds in one step, as the command line does. Throws ImportError ("Rien à
/// importer") when the sheet holds no price line.
ImportResult import_spreadsheet(const std::filesystem::path& path, const SheetChoice& choice = {},
                                const ColumnMapping& overrides = {});

/// The summary as French lines for a terminal or a dialog: the sheet, the columns, the counts,
/// the proposed header, then each skipped line and each unread number with its row number.
std::vector<std::string> summary_lines(const ImportSummary& summary);

/// The text of row `row` of `table`: its cells joined by " | ", cut after `limit` characters.
std::string row_text(const SheetTable& table, std::size_t row, std::size_t limit = 80);

} // namespace bordereau
