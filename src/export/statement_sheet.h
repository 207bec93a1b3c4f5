#pragma once

#include "model/project.h"
#include "model/row_fields.h"
#include "progress/recap_lines.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bordereau {

/// The documents of a progress statement: the attachement (the quantities measured) and the
/// décompte (the same priced, with the recap and the amount to pay).
enum class StatementDocument { Attachement, Decompte };

/// The document a word names ("attachement", "decompte", as the command line spells them).
std::optional<StatementDocument> statement_document_named(std::string_view word);

/// The file name proposed for a statement's document: "attachement_2_<name>.xlsx".
std::string proposed_statement_name(StatementDocument document, std::size_t situation,
                                    std::string_view project_name, bool pdf);

/// How a statement cell's number is written.
enum class CellFormat : unsigned char { Text, Quantity, Money, Percent };

/// A column: its heading, its width in character widths, its alignment and its cells' format.
struct StatementColumn {
    std::string_view heading;
    double width;
    FieldAlign align;
    CellFormat format;
};

/// A cell: a text, or a number written as its column's format says (a row billed by
/// percentage writes its quantities as percentages).
struct StatementCell {
    std::string text{};
    std::optional<double> number{};
    bool percent = false;
};

/// A line of the table: a price row, a lot's or chapter's title, or a section's subtotal.
enum class StatementLineKind : unsigned char { Row, Lot, Chapter, LotSubtotal, ChapterSubtotal };

struct StatementLine {
    StatementLineKind kind;
    std::vector<StatementCell> cells; ///< one per column; a title only in the designation's
    bool over_run = false;            ///< a row executed beyond its contract's quantity
};

/// Everything a statement's document shows, for the workbook and the PDF alike.
struct StatementSheet {
    std::string title;                    ///< "ATTACHEMENT" or "DÉCOMPTE PROVISOIRE"
    std::string subtitle;                 ///< "Situation n° 2 du 28/02/2027"
    std::vector<std::string> information; ///< the header's texts, "Projet : …"
    std::vector<StatementColumn> columns;
    std::vector<StatementLine> lines;
    std::vector<RecapLine> recap; ///< the décompte's recap, none for the attachement
    std::string words;            ///< "Arrêté le présent décompte à la somme de : …"
    std::string currency;
};

/// The document of statement `n` of `project`. Throws ProgressError as statement_recap does.
StatementSheet statement_sheet(const Project& project, StatementDocument document, std::size_t n);

} // namespace bordereau
