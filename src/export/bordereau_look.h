#pragma once

#include "export/document_format.h"
#include "model/price_row.h"
#include "model/row_fields.h"
#include "model/totals.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau {

// What the bordereau looks like, the workbook and the PDF alike: words, sizes, fonts and
// colours. Each writer keeps only what its own format needs beyond these.

/// A colour as 0xRRGGBB.
using Rgb = std::uint32_t;

inline constexpr Rgb C_HEADER_BG = 0x4F46E5;
inline constexpr Rgb C_HEADER_FG = 0xFFFFFF;
inline constexpr Rgb C_SUBHDR_BG = 0xE0E7FF;
inline constexpr Rgb C_SUBHDR_FG = 0x1E1B4B;
inline constexpr Rgb C_ROW_ODD = 0xF5F5FF;
inline constexpr Rgb C_ROW_EVEN = 0xFFFFFF;
inline constexpr Rgb C_TOTAL_BG = 0x1E1B4B;
inline constexpr Rgb C_TOTAL_FG = 0xFFFFFF;
inline constexpr Rgb C_TVA_BG = 0xE0E7FF;
inline constexpr Rgb C_TVA_FG = 0x1E1B4B;
inline constexpr Rgb C_TTC_BG = 0x4F46E5;
inline constexpr Rgb C_TTC_FG = 0xFFFFFF;
inline constexpr Rgb C_BORDER = 0xC7D2FE;
inline constexpr Rgb C_BLACK = 0x000000;
inline constexpr Rgb C_FOOTER_FG = 0x888888;

/// The family of every text of the bordereau.
inline constexpr std::string_view kFontFamily = "Calibri";

/// A font of the family kFontFamily.
struct Font {
    bool bold;
    double size;
    Rgb color;
    bool italic;
    auto operator<=>(const Font&) const = default;
};

/// The title band's words.
inline constexpr std::string_view kTitle = "BORDEREAU DES PRIX";
/// The title band's words of the bordereau des prix unitaires and of the détail estimatif.
inline constexpr std::string_view kBpuTitle = "BORDEREAU DES PRIX UNITAIRES";
inline constexpr std::string_view kDqeTitle = "DÉTAIL QUANTITATIF ET ESTIMATIF";
inline constexpr std::string_view kBuildUpTitle = "SOUS-DÉTAIL DES PRIX";

/// What a column of the table holds.
enum class ColumnRole { Number, Designation, Unit, Quantity, PriceWords, UnitPrice, Amount };

/// A column of the table: what it holds, its heading, its width in character widths in the
/// workbook (the PDF shares the page in these shares) and how its cells align.
struct ColumnLook {
    ColumnRole role;
    std::string_view heading;
    double width;
    FieldAlign align;
};

/// The columns of a kind's table. A bpde or dqe has the row fields (kRowFields), with the unit
/// price in words before the figures when `words`; a bpu has N° prix, Désignation des
/// ouvrages, Unité, and the unit price in words and in figures. The N° column widens when
/// `numbered` (the rows' own price numbers, "1.1.01", are longer than a count).
std::vector<ColumnLook> document_columns(DocumentKind kind, bool words, bool numbered);

/// The title band's words of a kind: kTitle, kBpuTitle, kDqeTitle or kBuildUpTitle.
std::string_view kind_title(DocumentKind kind);

/// The signature block's texts: the dotted line where the place or date is to be written, and
/// the bidder's block on the right.
inline constexpr std::string_view kDottedLine = "\u2026\u2026\u2026\u2026\u2026\u2026\u2026\u2026";
inline constexpr std::string_view kSignatory = "Le soumissionnaire";
inline constexpr std::string_view kSignatureNote = "(cachet et signature)";
/// The place line, "Fait à …, le …", and the bidder's block.
inline constexpr Font kSignatureFont{false, 11, C_BLACK, false};
inline constexpr Font kSignatoryFont{true, 11, C_BLACK, false};
inline constexpr Font kSignatureNoteFont{false, 10, C_BLACK, true};
/// The room left under the signature block for the stamp and the signature, in points.
inline constexpr double kSignatureRoom = 60;

/// The label of the first totals line.
inline constexpr std::string_view kTotalHtLabel = "Total HT";
/// The label of the last totals line.
inline constexpr std::string_view kTotalTtcLabel = "Total TTC";
/// What a section's subtotal label begins with, before the section's title.
inline constexpr std::string_view kSubtotalPrefix = "Sous-total ";
/// The heading of the lots' récapitulatif.
inline constexpr std::string_view kRecapLabel = "Récapitulatif";

/// Heights in points of the rows of one line (a row grows with the lines of its texts).
inline constexpr double kTitleHeight = 40;
inline constexpr double kInformationHeight = 20;
inline constexpr double kHeadingHeight = 24;
inline constexpr double kPriceRowHeight = 20;
inline constexpr double kTotalHeight = 22;
inline constexpr double kFooterHeight = 16;

inline constexpr Font kTitleFont{true, 18, C_HEADER_FG, false};
inline constexpr Font kInformationLabelFont{true, 10, C_SUBHDR_FG, false};
inline constexpr Font kInformationValueFont{false, 10, C_SUBHDR_FG, false};
inline constexpr Font kHeadingFont{true, 10, C_HEADER_FG, false};
/// Price rows' cells, and the "Arrêté …" line.
inline constexpr Font kCellFont{false, 10, C_BLACK, false};
inline constexpr Font kFooterFont{false, 9, C_FOOTER_FG, true};
/// The récapitulatif's heading and lots, as a lot's title.
inline constexpr Font kRecapFont{true, 11, C_SUBHDR_FG, false};
/// The récapitulatif's heading band.
inline constexpr Rgb kRecapHeadingFill = C_SUBHDR_BG;
/// The récapitulatif's lines of lots.
inline constexpr Rgb kRecapLotFill = C_ROW_ODD;

/// The stripe of the price row numbered `number` from 1: the first takes the darker one.
constexpr Rgb stripe_color(std::size_t number) {
    return number % 2 == 1 ? C_ROW_ODD : C_ROW_EVEN;
}

/// How a section's title band and subtotal line look.
struct SectionLook {
    Font font;
    /// A lot's band is filled; a chapter's has none.
    std::optional<Rgb> fill;
};

/// A lot's look (bold 11, filled) or a chapter's (bold 10, unfilled).
constexpr SectionLook section_look(RowKind kind) {
    return kind == RowKind::Lot ? SectionLook{kRecapFont, C_SUBHDR_BG}
                                : SectionLook{Font{true, 10, C_SUBHDR_FG, false}, std::nullopt};
}

/// One of the three totals lines: its label and value over a band of its own colours.
struct TotalLine {
    std::string label;
    double value;
    Rgb background;
    /// Bold 11 in the line's text colour.
    Font font;
};

/// Total HT, each adjustment (labelled with its libelle, in the TVA line's colours), TVA and
/// Total TTC, in that order.
std::vector<TotalLine> total_lines(const Totals& totals, double tva_rate,
                                   const std::vector<Adjustment>& adjustments);

/// The TVA totals label: the percentage with the decimals it needs, at most two, rounded half
/// away from zero ("TVA (20%)", "TVA (5.5%)", "TVA (33.33%)", "TVA (0%)" for -0, "TVA (inf%)").
std::string tva_label(double tva_rate);

} // namespace bordereau
