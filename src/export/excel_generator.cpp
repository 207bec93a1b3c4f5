#include "export/excel_generator.h"

#include "export/bordereau_data.h"
#include "export/bordereau_look.h"
#include "export/c_numeric_locale.h"
#include "export/cell_lines.h"
#include "export/document_limits.h"
#include "export/export_error.h"
#include "export/lxw_check.h"
#include "export/page_breaks.h"
#include "export/printed_page.h"
#include "export/sheet_text.h"
#include "export/styles.h"
#include "export/xlsx_workbook.h"
#include "model/atomic_file.h"
#include "model/number.h"
#include "model/outline.h"
#include "model/price_row.h"
#include "model/price_words.h"
#include "model/printed_number.h"
#include "model/totals.h"
#include "json/errors.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace bordereau {

namespace {

constexpr const char* kSheetName = "Bordereau des Prix";
constexpr lxw_row_t kTitleRow = 0;
constexpr lxw_row_t kFirstInformationRow = 1;
// The signature block's rows, with the room under them for the stamp and the signature.
constexpr std::size_t kSignatureRows = 5;

constexpr double kCellPoints = kCellFont.size;

// A quantity's format when it has a third decimal: the third shows, two stay the least.
constexpr std::string_view kThreeDecimalsFormat = "#,##0.00#";

// libxlsxwriter pads a width the way Excel's dialog does (45 is stored as 45.71);
// this gives the width that makes it store exactly `chars`, for a 7-pixel digit.
double unpadded_width(double chars) {
    constexpr double kDigitPixels = 7;
    constexpr double kPaddingPixels = 5;
    return (chars * kDigitPixels - kPaddingPixels) / kDigitPixels;
}

// The sheet's width of merged columns, in the unit of one column's width.
double merged_width(const std::vector<ColumnLook>& columns, lxw_col_t first, lxw_col_t last) {
    double pixels = 0;
    for (lxw_col_t col = first; col <= last; ++col) {
        pixels += columns[col].width * 7 + 5;
    }
    return (pixels - 5) / 7;
}

lxw_col_t last_column(const BordereauData& data) {
    return static_cast<lxw_col_t>(data.columns.size() - 1);
}

// Where the parts of the sheet go: the header grows with the tender's information rows, and
// the end with the signature block; a project using neither has the rows it always had.
struct SheetLayout {
    lxw_row_t heading;
    lxw_row_t first_price;
    lxw_row_t totals;
    lxw_row_t arrete;
    lxw_row_t signature;
    lxw_row_t footer;
};

// The layout, or nothing when the footer would fall past the sheet's last row.
std::optional<SheetLayout> sheet_layout(const BordereauData& data) {
    const std::size_t heading = kFirstInformationRow + data.information.size() + 1;
    const std::size_t first = heading + 1;
    const std::size_t end = first + data.listed_rows;
    // The totals come after a blank row, the arrêté after another, the footer under it.
    // Each adjustment's line goes between the Total HT and the TVA.
    const std::size_t totals = data.amounts() ? data.adjustments.size() : 0;
    std::size_t after =
        data.amounts() ? end + totals + (data.arrete_line.empty() ? 5 : 7) : end + 2;
    std::size_t footer = data.amounts() ? end + totals + 6 : end + 2;
    const std::size_t signature = after;
    if (!data.signature_line.empty()) {
        footer = after + kSignatureRows;
    }
    if (footer >= LXW_ROW_MAX) {
        return std::nullopt;
    }
    return SheetLayout{static_cast<lxw_row_t>(heading),   static_cast<lxw_row_t>(first),
                       static_cast<lxw_row_t>(end + 1),   static_cast<lxw_row_t>(end + totals + 5),
                       static_cast<lxw_row_t>(signature), static_cast<lxw_row_t>(footer)};
}

lxw_error write_text(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const std::string& text,
                     lxw_format* format) {
    if (!needs_sheet_escape(text)) {
        return worksheet_write_string(sheet, row, col, text.c_str(), format);
    }
    return write_stored_text(sheet, row, col, sheet_text(text), format);
}

// libxlsxwriter's merge styles every cell of the range; merging without a format and then
// writing the first cell leaves the other cells without content or style.
void merge(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t first, lxw_col_t last,
           const std::string& text, lxw_format* format, std::string_view where) {
    check_lxw(worksheet_merge_range(sheet, row, first, row, last, "", nullptr), where);
    check_lxw(write_text(sheet, row, first, text, format), where);
}

// As merge, with every cell of the range styled: a bordered range shows its borders in every
// reader.
void merge_styled(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t first, lxw_col_t last,
                  const std::string& text, lxw_format* format, std::string_view where) {
    check_lxw(worksheet_merge_range(sheet, row, first, row, last, "", format), where);
    check_lxw(write_text(sheet, row, first, text, format), where);
}

// A designation or unit in its cell: blank (styled), a number, or a text that may wrap.
struct HeldCell {
    ShownMember shown;

    bool as_text() const { return !shown.blank() && !shown.number(); }
    // The lines the text takes in a column `width` wide; 1 for a number or a blank.
    std::size_t lines(double width) const {
        return as_text() ? wrapped_line_count(shown.text(), width, kCellPoints) : 1;
    }
    bool wraps(std::size_t line_count) const {
        return line_count > 1 || (as_text() && has_line_break(shown.text()));
    }

    lxw_error write(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, lxw_format* format) const {
        if (shown.blank()) {
            return worksheet_write_blank(sheet, row, col, format);
        }
        if (shown.number()) {
            return worksheet_write_number(sheet, row, col, *shown.number(), format);
        }
        return write_text(sheet, row, col, shown.text(), format);
    }
};

CellStyle plain_style(Font font, std::optional<Fill> fill, std::optional<Border> border,
                      HAlign horizontal, std::optional<NumFmt> num_fmt = std::nullopt) {
    return CellStyle{font, fill, border, _align(horizontal, VAlign::Center), std::move(num_fmt)};
}

// The width a column of amounts needs to show every figure of `range` in the currency format,
// in a regular (or bold) font of `points`. A column whose figures fit keeps its width; one
// where a figure would show ### takes the generous width that wrapped texts are given.
double amounts_width(double usual, const FigureRange& range, std::string_view currency,
                     double points, bool bold) {
    const double widening = bold ? kBoldWidening : 1.0;
    double tight = 0;
    double generous = 0;
    for (const double value : {range.low, range.high}) {
        std::string shown = printed_amount(value, Figures::English);
        shown += ' ';
        shown += currency;
        tight = std::max(tight, tight_line_width(shown, points) * widening);
        generous = std::max(generous, one_line_width(shown, points) * widening);
    }
    return tight <= usual ? usual : generous;
}

// The unit price and amount columns keep their widths unless a figure would not fit, which a
// spreadsheet shows as ###: then they widen to the widest.
std::vector<double> column_widths(const BordereauData& data, std::string_view currency) {
    std::vector<double> widths;
    for (const ColumnLook& column : data.columns) {
        widths.push_back(column.width);
    }
    constexpr double kBandPoints = kRecapFont.size;
    if (const auto price = data.column(ColumnRole::UnitPrice)) {
        widths[*price] =
            amounts_width(widths[*price], data.unit_prices, currency, kCellPoints, false);
    }
    if (const auto amount = data.column(ColumnRole::Amount)) {
        const double usual = widths[*amount];
        widths[*amount] =
            std::max(amounts_width(usual, data.row_amounts, currency, kCellPoints, false),
                     amounts_width(usual, data.band_amounts, currency, kBandPoints, true));
    }
    return widths;
}

// Row heights go with each row's cells: in constant-memory mode a row is final once the next
// one begins.
void lay_out_sheet(lxw_worksheet* sheet, const std::vector<double>& widths,
                   const SheetLayout& layout) {
    const auto columns = static_cast<lxw_col_t>(widths.size());
    for (lxw_col_t col = 0; col < columns; ++col) {
        check_lxw(worksheet_set_column(sheet, col, col, unpadded_width(widths[col]), nullptr),
                  "Largeur des colonnes");
    }
    worksheet_freeze_panes(sheet, layout.first_price, 0);
    set_printed_page(sheet);
    check_lxw(worksheet_repeat_rows(sheet, kTitleRow, layout.heading), "Titres à imprimer");
}

// The heights and roles given to the sheet's rows, kept to cut its pages between them.
class PrintedRows {
public:
    lxw_error set(lxw_worksheet* sheet, lxw_row_t row, double height, PrintedRole role) {
        if (rows_.size() <= row) {
            rows_.resize(row + 1, PrintedRow{LXW_DEF_ROW_HEIGHT, PrintedRole::Line});
            given_.resize(row + 1, false);
        }
        rows_[row] = PrintedRow{height, role};
        given_[row] = true;
        return worksheet_set_row(sheet, row, height, nullptr);
    }

    // Rows [first, end): a row left blank takes the role of the next row given, so that
    // a gap goes with what it opens.
    std::vector<PrintedRow> range(lxw_row_t first, lxw_row_t end) const {
        std::vector<PrintedRow> rows(end - first, PrintedRow{LXW_DEF_ROW_HEIGHT, PrintedRole::End});
        std::optional<PrintedRole> next;
        for (lxw_row_t r = end; r-- > first;) {
            if (r < rows_.size() && given_[r]) {
                rows[r - first] = rows_[r];
                next = rows_[r].role;
            } else if (next) {
                rows[r - first].role =
                    *next == PrintedRole::End ? PrintedRole::End : PrintedRole::Title;
            }
        }
        return rows;
    }

private:
    std::vector<PrintedRow> rows_;
    std::vector<bool> given_;
};

// The sheet is printed at most at full size (fitted to the page's width, it only shrinks):
// pages cut for an A4 landscape's height less the default top and bottom margins hold their
// rows at any scale, and a reader that honours the breaks adds none of its own.
void write_page_breaks(lxw_worksheet* sheet, const PrintedRows& printed,
                       const SheetLayout& layout) {
    double repeated = 0.0;
    for (const PrintedRow& row : printed.range(kTitleRow, layout.first_price)) {
        repeated += row.height;
    }
    const std::vector<std::size_t> starts = page_starts(
        printed.range(layout.first_price, layout.footer + 1), kPrintedPageHeight - repeated);
    write_page_starts(sheet, starts, layout.first_price);
}

void write_header(lxw_worksheet* sheet, PrintedRows& printed, FormatCache& formats,
                  const BordereauData& data, const SheetLayout& layout) {
    const lxw_col_t last_col = last_column(data);
    check_lxw(printed.set(sheet, kTitleRow, kTitleHeight, PrintedRole::Title), "Titre");
    merge(sheet, kTitleRow, 0, last_col, data.title,
          formats.get(plain_style(kTitleFont, _fill(C_HEADER_BG), std::nullopt, HAlign::Center)),
          "Titre");

    lxw_format* label = formats.get(
        plain_style(kInformationLabelFont, _fill(C_SUBHDR_BG), std::nullopt, HAlign::Right));
    lxw_format* value = formats.get(
        plain_style(kInformationValueFont, _fill(C_SUBHDR_BG), std::nullopt, HAlign::Left));
    lxw_row_t row = kFirstInformationRow;
    for (const auto& [name, text] : data.information) {
        check_lxw(printed.set(sheet, row, kInformationHeight, PrintedRole::Title),
                  "Informations du projet");
        merge(sheet, row, 0, 1, std::string(name), label, "Informations du projet");
        merge(sheet, row, 2, last_col, std::string(text), value, "Informations du projet");
        ++row;
    }

    lxw_format* heading =
        formats.get(plain_style(kHeadingFont, _fill(C_HEADER_BG), _border(), HAlign::Center));
    // A long heading (the price in words and in figures) wraps rather than hide behind the
    // next column; the headings of a bpde or dqe all fit their row.
    const bool long_headings =
        data.kind == DocumentKind::Bpu || data.column(ColumnRole::PriceWords);
    lxw_format* wrapped_heading =
        long_headings
            ? formats.get(CellStyle{kHeadingFont, _fill(C_HEADER_BG), _border(),
                                    _align(HAlign::Center, VAlign::Center, true), std::nullopt})
            : heading;
    check_lxw(printed.set(sheet, layout.heading,
                          long_headings ? 2 * kHeadingHeight : kHeadingHeight, PrintedRole::Title),
              "En-têtes de colonnes");
    for (lxw_col_t col = 0; col <= last_col; ++col) {
        check_lxw(worksheet_write_string(sheet, layout.heading, col,
                                         std::string(data.columns[col].heading).c_str(),
                                         long_headings ? wrapped_heading : heading),
                  "En-têtes de colonnes");
    }
}

// The formats of one stripe of price rows, by column role.
struct StripeFormats {
    Rgb color;
    lxw_format* centered;
    lxw_format* left;
    lxw_format* centered_wrapped;
    lxw_format* left_wrapped;
    lxw_format* quantity;
    lxw_format* money;
};

StripeFormats stripe_formats(FormatCache& formats, Rgb color, const NumFmt& currency_format) {
    const Font font = kCellFont;
    return StripeFormats{
        color,
        formats.get(plain_style(font, _fill(color), _border(), HAlign::Center)),
        formats.get(plain_style(font, _fill(color), _border(), HAlign::Left)),
        formats.get(CellStyle{font, _fill(color), _border(),
                              _align(HAlign::Center, VAlign::Center, true), std::nullopt}),
        formats.get(CellStyle{font, _fill(color), _border(),
                              _align(HAlign::Left, VAlign::Center, true), std::nullopt}),
        formats.get(plain_style(font, _fill(color), _border(), HAlign::Center,
                                NumFmt{std::string(kPlainNumberFormat)})),
        formats.get(plain_style(font, _fill(color), _border(), HAlign::Right, currency_format)),
    };
}

// The wrapped lines of a bold text in a cell `width` wide, and whether it must wrap.
struct BoldText {
    std::size_t lines;
    bool wraps;

    BoldText(const std::string& text, double width, double points)
        : lines(wrapped_line_count(text, width, points * kBoldWidening)),
          wraps(lines > 1 || has_line_break(text)) {}
};

// The formats of section rows, made only for a project that has them, so that the workbook of
// a project without sections holds the same styles as before sections existed.
struct SectionFormats {
    struct Level {
        double points;
        std::optional<Fill> fill;
        lxw_format* blank;
        lxw_format* title;
        lxw_format* title_wrapped;
        lxw_format* subtotal;
        lxw_format* subtotal_wrapped;
        lxw_format* amount;
    };
    Level lot;
    Level chapter;

    const Level& of(RowKind kind) const { return kind == RowKind::Lot ? lot : chapter; }
};

SectionFormats::Level section_level(FormatCache& formats, RowKind kind,
                                    const NumFmt& currency_format) {
    const SectionLook look = section_look(kind);
    const Font font = look.font;
    std::optional<Fill> fill;
    if (look.fill) {
        fill = _fill(*look.fill);
    }
    auto style = [&](HAlign horizontal, bool wrap) {
        return formats.get(CellStyle{font, fill, _border(),
                                     _align(horizontal, VAlign::Center, wrap), std::nullopt});
    };
    return SectionFormats::Level{
        font.size,
        fill,
        style(HAlign::Center, false),
        style(HAlign::Left, false),
        style(HAlign::Left, true),
        style(HAlign::Right, false),
        style(HAlign::Right, true),
        formats.get(plain_style(font, fill, _border(), HAlign::Right, currency_format)),
    };
}

SectionFormats section_formats(FormatCache& formats, const NumFmt& currency_format) {
    return SectionFormats{
        section_level(formats, RowKind::Lot, currency_format),
        section_level(formats, RowKind::Chapter, currency_format),
    };
}

// The section's title over B:F beside an empty N° cell, styled as one band.
void write_section_title(lxw_worksheet* sheet, PrintedRows& printed, lxw_row_t r,
                         const std::string& title, const SectionFormats::Level& f,
                         std::size_t index, const std::vector<ColumnLook>& columns) {
    const auto last_col = static_cast<lxw_col_t>(columns.size() - 1);
    const BoldText text(title, merged_width(columns, 1, last_col), f.points);
    const double height =
        text.wraps ? wrapped_row_height(text.lines, kPriceRowHeight, f.points) : kPriceRowHeight;
    check_lxw_row(printed.set(sheet, r, height, PrintedRole::Title), index);
    check_lxw_row(worksheet_write_blank(sheet, r, 0, f.blank), index);
    merge_styled(sheet, r, 1, last_col, title, text.wraps ? f.title_wrapped : f.title,
                 row_place(index));
}

// "Sous-total " + title over A:E and the subtotal under the amounts.
void write_subtotal(lxw_worksheet* sheet, PrintedRows& printed, lxw_row_t r,
                    const std::string& title, double subtotal, const SectionFormats::Level& f,
                    std::size_t index, const std::vector<ColumnLook>& columns) {
    const auto last_col = static_cast<lxw_col_t>(columns.size() - 1);
    const std::string label = subtotal_label(title);
    const BoldText text(label, merged_width(columns, 0, last_col - 1), f.points);
    const double height =
        text.wraps ? wrapped_row_height(text.lines, kPriceRowHeight, f.points) : kPriceRowHeight;
    check_lxw_row(printed.set(sheet, r, height, PrintedRole::Line), index);
    merge_styled(sheet, r, 0, last_col - 1, label, text.wraps ? f.subtotal_wrapped : f.subtotal,
                 row_place(index));
    check_lxw_row(worksheet_write_number(sheet, r, last_col, subtotal, f.amount), index);
}

// A quantity with a third decimal shows it; the format is made only when one does, so that a
// workbook without such quantities holds the same styles as before.
lxw_format* quantity_format(FormatCache& formats, const StripeFormats& f, double quantity) {
    if (!has_third_decimal(quantity)) {
        return f.quantity;
    }
    return formats.get(plain_style(kCellFont, _fill(f.color), _border(), HAlign::Center,
                                   NumFmt{std::string(kThreeDecimalsFormat)}));
}

// What a price row's N° shows: its count, or its own price number when the rows have them.
struct RowNumber {
    std::size_t count;
    const std::string* own; // the row's "numero" text, when the rows are numbered

    lxw_error write(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, lxw_format* format) const {
        if (own == nullptr) {
            return worksheet_write_number(sheet, row, col, static_cast<double>(count), format);
        }
        if (own->empty()) {
            return worksheet_write_blank(sheet, row, col, format);
        }
        return write_text(sheet, row, col, *own, format);
    }
};

void write_price_row(lxw_worksheet* sheet, PrintedRows& printed, FormatCache& formats, lxw_row_t r,
                     const JsonValue& row, const RowNumber& number, const StripeFormats& f,
                     const BordereauData& data, const Project& project, std::size_t i) {
    const bool centimes = project.options.arrondi_centime;
    const PricedRow priced = priced_row(project.rows, i, row);
    const RowAmount factors{priced.quantity, priced.unit_price};
    const HeldCell designation{ShownMember(row, kDesignation)};
    const HeldCell unit{ShownMember(row, kUnite)};
    // Rounded to the centime, the price the amount is computed from is the one the cell holds.
    const double unit_price = centimes ? round_to_centime(priced.unit_price) : priced.unit_price;
    std::size_t lines = 1;
    bool wraps = false;
    std::array<bool, 3> wrapped{}; // designation, unit, words
    std::string words;
    const auto columns = static_cast<lxw_col_t>(data.columns.size());
    for (lxw_col_t col = 0; col < columns; ++col) {
        const ColumnLook& column = data.columns[col];
        std::size_t cell_lines = 1;
        bool* wrap_flag = nullptr;
        if (column.role == ColumnRole::Designation) {
            cell_lines = designation.lines(column.width);
            wrapped[0] = designation.wraps(cell_lines);
            wrap_flag = &wrapped[0];
        } else if (column.role == ColumnRole::Unit) {
            cell_lines = unit.lines(column.width);
            wrapped[1] = unit.wraps(cell_lines);
            wrap_flag = &wrapped[1];
        } else if (column.role == ColumnRole::PriceWords) {
            words = priced.mention.empty()
                        ? unit_price_in_words(unit.shown.text(), unit_price, project.currency)
                        : std::string(priced.mention);
            cell_lines = wrapped_line_count(words, column.width, kCellPoints);
            wrapped[2] = cell_lines > 1;
            wrap_flag = &wrapped[2];
        }
        if (wrap_flag != nullptr && *wrap_flag) {
            wraps = true;
            lines = std::max(lines, cell_lines);
        }
    }
    const double height =
        wraps ? wrapped_row_height(lines, kPriceRowHeight, kCellPoints) : kPriceRowHeight;
    check_lxw_row(printed.set(sheet, r, height, PrintedRole::Line), i);
    for (lxw_col_t col = 0; col < columns; ++col) {
        switch (data.columns[col].role) {
        case ColumnRole::Number:
            check_lxw_row(number.write(sheet, r, col, f.centered), i);
            break;
        case ColumnRole::Designation:
            check_lxw_row(designation.write(sheet, r, col, wrapped[0] ? f.left_wrapped : f.left),
                          i);
            break;
        case ColumnRole::Unit:
            check_lxw_row(unit.write(sheet, r, col, wrapped[1] ? f.centered_wrapped : f.centered),
                          i);
            break;
        case ColumnRole::Quantity:
            check_lxw_row(worksheet_write_number(sheet, r, col, priced.quantity,
                                                 quantity_format(formats, f, priced.quantity)),
                          i);
            break;
        case ColumnRole::PriceWords:
            check_lxw_row(write_text(sheet, r, col, words, wrapped[2] ? f.left_wrapped : f.left),
                          i);
            break;
        case ColumnRole::UnitPrice:
        case ColumnRole::Amount:
            if (!priced.mention.empty()) {
                check_lxw_row(write_text(sheet, r, col, std::string(priced.mention), f.money), i);
            } else if (data.columns[col].role == ColumnRole::UnitPrice) {
                check_lxw_row(worksheet_write_number(sheet, r, col, unit_price, f.money), i);
            } else {
                check_lxw_row(worksheet_write_number(sheet, r, col,
                                                     counted_amount(factors, centimes), f.money),
                              i);
            }
            break;
        }
    }
}

// The rows in order, each section's subtotal after its last row (a chapter's before its
// lot's); returns the sheet row after the last one written.
lxw_row_t write_rows(lxw_worksheet* sheet, PrintedRows& printed, FormatCache& formats,
                     const Project& project, const BordereauData& data,
                     const NumFmt& currency_format, lxw_row_t first) {
    const RowList& rows = project.rows;
    // stripes[k] serves the price rows numbered k + 1, k + 3 …
    const std::array<StripeFormats, 2> stripes = {
        stripe_formats(formats, stripe_color(1), currency_format),
        stripe_formats(formats, stripe_color(2), currency_format)};
    std::optional<SectionFormats> sections;
    if (rows.has_sections()) {
        sections = section_formats(formats, currency_format);
    }
    const RowOutline& outline = data.outline;
    auto r = first;
    std::string own;
    for_each_listed_row(
        rows, outline,
        [&](ListedRow listed, std::size_t i, bool) {
            switch (listed) {
            case ListedRow::Title:
                write_section_title(sheet, printed, r++, section_title(rows[i]),
                                    sections->of(rows.kind(i)), i, data.columns);
                break;
            case ListedRow::Subtotal:
                write_subtotal(sheet, printed, r++, section_title(rows[i]), outline.subtotal(i),
                               sections->of(rows.kind(i)), i, data.columns);
                break;
            case ListedRow::Price: {
                const std::size_t count = outline.number(i);
                if (data.numbered) {
                    own = row_number(rows, i);
                }
                write_price_row(sheet, printed, formats, r++, rows[i],
                                RowNumber{count, data.numbered ? &own : nullptr},
                                stripes[(count - 1) % 2], data, project, i);
                break;
            }
            }
        },
        data.amounts());
    return r;
}

// Each lot's title and subtotal under a heading, laid out as the totals below them.
void write_recap(lxw_worksheet* sheet, PrintedRows& printed, FormatCache& formats, lxw_row_t first,
                 const RowList& rows, const BordereauData& data, const NumFmt& currency_format) {
    const lxw_col_t last_col = last_column(data);
    const Font font = kRecapFont;
    check_lxw(printed.set(sheet, first, kTotalHeight, PrintedRole::Title), "Récapitulatif");
    merge(sheet, first, 0, last_col, std::string(kRecapLabel),
          formats.get(plain_style(font, _fill(kRecapHeadingFill), std::nullopt, HAlign::Center)),
          "Récapitulatif");
    lxw_format* label =
        formats.get(plain_style(font, _fill(kRecapLotFill), std::nullopt, HAlign::Right));
    lxw_format* label_wrapped =
        formats.get(CellStyle{font, _fill(kRecapLotFill), std::nullopt,
                              _align(HAlign::Right, VAlign::Center, true), std::nullopt});
    lxw_format* amount = formats.get(
        plain_style(font, _fill(kRecapLotFill), _border(), HAlign::Right, currency_format));
    lxw_row_t r = first + 1;
    for (const std::size_t lot : data.recap_lots) {
        const std::string title = section_title(rows[lot]);
        const BoldText text(title, merged_width(data.columns, 0, last_col - 1), font.size);
        const double height =
            text.wraps ? wrapped_row_height(text.lines, kTotalHeight, font.size) : kTotalHeight;
        check_lxw(printed.set(sheet, r, height, PrintedRole::Line), "Récapitulatif");
        merge(sheet, r, 0, last_col - 1, title, text.wraps ? label_wrapped : label,
              "Récapitulatif");
        check_lxw(worksheet_write_number(sheet, r, last_col, data.outline.subtotal(lot), amount),
                  "Récapitulatif");
        ++r;
    }
}

void write_totals(lxw_worksheet* sheet, PrintedRows& printed, FormatCache& formats, lxw_row_t first,
                  const BordereauData& data, const NumFmt& currency_format) {
    const lxw_col_t last_col = last_column(data);
    lxw_row_t row = first;
    for (const TotalLine& line : data.total_lines()) {
        check_lxw(printed.set(sheet, row, kTotalHeight, PrintedRole::End), "Totaux");
        const Font font = line.font;
        merge(sheet, row, 0, last_col - 1, line.label,
              formats.get(plain_style(font, _fill(line.background), std::nullopt, HAlign::Right)),
              "Totaux");
        check_lxw(
            worksheet_write_number(sheet, row, last_col, line.value,
                                   formats.get(plain_style(font, _fill(line.background), _border(),
                                                           HAlign::Right, currency_format))),
            "Totaux");
        ++row;
    }
}

void write_arrete(lxw_worksheet* sheet, PrintedRows& printed, FormatCache& formats, lxw_row_t row,
                  const BordereauData& data) {
    const lxw_col_t last_col = last_column(data);
    const std::string& line = data.arrete_line;
    const std::size_t lines =
        wrapped_line_count(line, merged_width(data.columns, 0, last_col), kCellPoints);
    check_lxw(printed.set(sheet, row, wrapped_row_height(lines, kPriceRowHeight, kCellPoints),
                          PrintedRole::End),
              "Arrêté en lettres");
    merge(sheet, row, 0, last_col, line,
          formats.get(CellStyle{kCellFont, std::nullopt, std::nullopt,
                                _align(HAlign::Left, VAlign::Center, true), std::nullopt}),
          "Arrêté en lettres");
}

// "Fait à …, le …" on the left, the bidder's block on the right half, room left under it.
void write_signature(lxw_worksheet* sheet, PrintedRows& printed, FormatCache& formats,
                     lxw_row_t row, const BordereauData& data) {
    const lxw_col_t last = last_column(data);
    const auto right = static_cast<lxw_col_t>(data.columns.size() / 2);
    const std::size_t lines = wrapped_line_count(
        data.signature_line, merged_width(data.columns, 0, right - 1), kSignatureFont.size);
    check_lxw(printed.set(sheet, row,
                          wrapped_row_height(lines, kInformationHeight, kSignatureFont.size),
                          PrintedRole::End),
              "Bloc de signature");
    merge(sheet, row, 0, right - 1, data.signature_line,
          formats.get(CellStyle{kSignatureFont, std::nullopt, std::nullopt,
                                _align(HAlign::Left, VAlign::Center, true), std::nullopt}),
          "Bloc de signature");
    merge(sheet, row, right, last, std::string(kSignatory),
          formats.get(plain_style(kSignatoryFont, std::nullopt, std::nullopt, HAlign::Center)),
          "Bloc de signature");
    check_lxw(printed.set(sheet, row + 1, kInformationHeight, PrintedRole::End),
              "Bloc de signature");
    merge(sheet, row + 1, right, last, std::string(kSignatureNote),
          formats.get(plain_style(kSignatureNoteFont, std::nullopt, std::nullopt, HAlign::Center)),
          "Bloc de signature");
}

void write_footer(lxw_worksheet* sheet, PrintedRows& printed, FormatCache& formats, lxw_row_t row,
                  const BordereauData& data, std::string_view project_name, std::string_view date) {
    const lxw_col_t last_col = last_column(data);
    check_lxw(printed.set(sheet, row, kFooterHeight, PrintedRole::End), "Pied de page");
    merge(sheet, row, 0, last_col, footer_text(date, project_name),
          formats.get(plain_style(kFooterFont, std::nullopt, std::nullopt, HAlign::Center)),
          "Pied de page");
}

} // namespace

void generate_bordereau(const std::filesystem::path& path, const Project& project,
                        DocumentKind kind) {
    const BordereauData data = prepare_bordereau(project, workbook_limits(), kind);
    const std::optional<SheetLayout> layout = sheet_layout(data);
    if (!layout) {
        throw ExportError("Lignes : une feuille de classeur ne peut tenir ces " +
                          count_text(data.listed_rows) +
                          " lignes avec les informations de l'appel d'offres et le bloc de "
                          "signature, impossible de l'écrire dans le classeur.");
    }
    const NumFmt currency_format = _num_fmt(project.currency);
    const RowList& rows = project.rows;
    try {
        AtomicFile file(path);
        {
            // libxlsxwriter prints numbers with snprintf, which follows LC_NUMERIC.
            CNumericLocale c_numbers;
            XlsxWorkbook workbook(file.temp_path());
            lxw_worksheet* sheet = workbook.add_worksheet(kSheetName);
            FormatCache formats(workbook.get());
            PrintedRows printed;
            lay_out_sheet(sheet, column_widths(data, project.currency), *layout);
            write_header(sheet, printed, formats, data, *layout);
            const lxw_row_t end = write_rows(sheet, printed, formats, project, data,
                                             currency_format, layout->first_price);
            if (!data.recap_lots.empty()) {
                // After a blank row, as the totals.
                write_recap(sheet, printed, formats, end + 1, rows, data, currency_format);
            }
            if (data.amounts()) {
                write_totals(sheet, printed, formats, layout->totals, data, currency_format);
            }
            if (!data.arrete_line.empty()) {
                write_arrete(sheet, printed, formats, layout->arrete, data);
            }
            if (!data.signature_line.empty()) {
                write_signature(sheet, printed, formats, layout->signature, data);
            }
            write_footer(sheet, printed, formats, layout->footer, data, project.project_name,
                         project.date);
            write_page_breaks(sheet, printed, *layout);
            workbook.close(path);
        }
        file.commit();
    } catch (const ProjectError& error) {
        throw ExportError(error.what());
    }
}

} // namespace bordereau
