#include "export/build_up_workbook.h"

#include "export/build_up_sheet.h"
#include "export/c_numeric_locale.h"
#include "export/cell_lines.h"
#include "export/export_error.h"
#include "export/lxw_check.h"
#include "export/page_breaks.h"
#include "export/printed_page.h"
#include "export/sheet_text.h"
#include "export/styles.h"
#include "export/xlsx_workbook.h"
#include "model/atomic_file.h"

#include <xlsxwriter.h>

#include <span>
#include <string>
#include <vector>

namespace bordereau {

namespace {

constexpr const char* kBlocksSheet = "Sous-détail des prix";
constexpr const char* kSummarySheet = "Récapitulatif";
constexpr std::string_view kQuantityFormat = "#,##0.000";
constexpr std::string_view kRateFormat = "0.00%";
constexpr std::string_view kShareFormat = "0.0%";
constexpr std::string_view kCoefficientFormat = "0.0000";
constexpr Font kHeadingLabelFont{true, 10, C_SUBHDR_FG, false};
constexpr Font kBoldCellFont{true, 10, C_BLACK, false};
constexpr Font kWordsFont{false, 10, C_BLACK, true};

// A cell without fill; every colour of the look is below 2^24.
constexpr Rgb kNoFill = 0xFF000000;

CellStyle style(Font font, Rgb fill, HAlign align,
                std::optional<std::string_view> format = std::nullopt, bool wrap = false) {
    CellStyle look{font, std::nullopt, _border(), _align(align, VAlign::Center, wrap),
                   std::nullopt};
    if (fill != kNoFill)
        look.fill = _fill(fill);
    if (format)
        look.num_fmt = NumFmt{std::string(*format)};
    return look;
}

// Writes the cells of one sheet, checking each text against what a cell holds.
class SheetWriter {
public:
    SheetWriter(lxw_worksheet* sheet, FormatCache& formats, std::span<const BuildUpColumn> columns)
        : sheet_(sheet), formats_(formats), last_(static_cast<lxw_col_t>(columns.size() - 1)),
          columns_(columns) {
        for (lxw_col_t c = 0; c <= last_; ++c)
            check_lxw(worksheet_set_column(sheet_, c, c, columns[c].width, nullptr), "Colonnes");
        set_printed_page(sheet_);
    }

    /// Gives the row the height that shows `text` whole, wrapped in columns `first` to `last`
    /// in `font`; a text of one line keeps the default height.
    void fit(std::string_view text, lxw_col_t first, lxw_col_t last, const Font& font) {
        double width = 0;
        for (lxw_col_t c = first; c <= last; ++c)
            width += columns_[c].width;
        const std::size_t lines =
            wrapped_line_count(text, width, font.size * (font.bold ? kBoldWidening : 1.0));
        if (lines > 1)
            height(wrapped_row_height(lines, LXW_DEF_ROW_HEIGHT, font.size));
    }

    void height(double points) {
        check_lxw(worksheet_set_row(sheet_, row_, points, nullptr), "Hauteur des lignes");
        if (heights_.size() <= row_)
            heights_.resize(row_ + 1, LXW_DEF_ROW_HEIGHT);
        heights_[row_] = points;
    }

    void text(lxw_col_t col, std::string_view text, const CellStyle& look, std::string_view where) {
        if (const std::optional<std::string> fault = sheet_text_fault(text))
            throw ExportError(std::string(where) + " : " + *fault +
                              ", impossible de l'écrire dans le classeur.");
        check_lxw(write_stored_text(sheet_, row_, col, sheet_text(text), formats_.get(look)),
                  where);
    }

    void number(lxw_col_t col, double value, const CellStyle& look, std::string_view where) {
        check_lxw(worksheet_write_number(sheet_, row_, col, value, formats_.get(look)), where);
    }

    void merged(lxw_col_t first, lxw_col_t last, std::string_view text, const CellStyle& look,
                std::string_view where) {
        if (const std::optional<std::string> fault = sheet_text_fault(text))
            throw ExportError(std::string(where) + " : " + *fault +
                              ", impossible de l'écrire dans le classeur.");
        check_lxw(worksheet_merge_range(sheet_, row_, first, row_, last, "", formats_.get(look)),
                  where);
        text_at(first, text, look, where);
    }

    void title(std::string_view words) {
        height(kTitleHeight);
        merged(0, last_, words, style(kTitleFont, C_HEADER_BG, HAlign::Center), "Titre");
        ++row_;
    }

    void headings(std::span<const BuildUpColumn> columns) {
        for (lxw_col_t c = 0; c <= last_; ++c)
            text(c, columns[c].heading, style(kHeadingLabelFont, C_SUBHDR_BG, HAlign::Center),
                 "En-têtes");
        ++row_;
    }

    lxw_col_t last() const { return last_; }
    lxw_row_t row() const { return row_; }
    /// Moves to the next row.
    void next() { ++row_; }
    /// The printed height of each row written so far.
    std::vector<double> heights() const {
        std::vector<double> all(heights_);
        all.resize(row_, LXW_DEF_ROW_HEIGHT);
        return all;
    }
    lxw_worksheet* sheet() const { return sheet_; }

private:
    void text_at(lxw_col_t col, std::string_view text, const CellStyle& look,
                 std::string_view where) {
        check_lxw(write_stored_text(sheet_, row_, col, sheet_text(text), formats_.get(look)),
                  where);
    }

    lxw_worksheet* sheet_;
    FormatCache& formats_;
    lxw_col_t last_;
    std::span<const BuildUpColumn> columns_;
    lxw_row_t row_ = 0;
    std::vector<double> heights_;
};

void write_information(SheetWriter& out, const BuildUpSheet& sheet) {
    for (const auto& [label, value] : sheet.information) {
        out.text(0, label, style(kInformationLabelFont, C_SUBHDR_BG, HAlign::Left), label);
        out.merged(1, out.last(), value, style(kInformationValueFont, C_SUBHDR_BG, HAlign::Left),
                   label);
        out.next();
    }
}

void write_block_line(SheetWriter& out, const BlockLine& line, const std::string& where) {
    switch (line.kind) {
    case BlockLineKind::Nature:
        out.merged(0, 5, line.label, style(kBoldCellFont, C_ROW_ODD, HAlign::Left), where);
        return;
    case BlockLineKind::Resource:
        out.fit(line.label, 0, 0, kCellFont);
        out.text(0, line.label, style(kCellFont, kNoFill, HAlign::Left, {}, true), where);
        out.text(1, line.unite, style(kCellFont, kNoFill, HAlign::Center), where);
        out.number(2, line.quantite, style(kCellFont, kNoFill, HAlign::Right, kQuantityFormat),
                   where);
        out.number(3, line.perte, style(kCellFont, kNoFill, HAlign::Right, kRateFormat), where);
        if (line.prix)
            out.number(4, *line.prix, style(kCellFont, kNoFill, HAlign::Right, kPlainNumberFormat),
                       where);
        else
            out.text(4, kNoFigure, style(kCellFont, kNoFill, HAlign::Right), where);
        out.number(5, *line.value, style(kCellFont, kNoFill, HAlign::Right, kPlainNumberFormat),
                   where);
        return;
    case BlockLineKind::Words:
        out.fit(line.label, 0, 5, kWordsFont);
        out.merged(0, 5, line.label, style(kWordsFont, kNoFill, HAlign::Left, {}, true), where);
        return;
    case BlockLineKind::Subtotal:
    case BlockLineKind::DebourseSec:
    case BlockLineKind::Coefficient:
    case BlockLineKind::Price:
        break;
    }
    const bool price = line.kind == BlockLineKind::Price;
    const Font font = price ? Font{true, 10, C_TOTAL_FG, false} : kBoldCellFont;
    Rgb fill = C_TVA_BG;
    if (price)
        fill = C_TOTAL_BG;
    else if (line.kind == BlockLineKind::Subtotal)
        fill = kNoFill;
    out.merged(0, 4, line.label, style(font, fill, HAlign::Right), where);
    const std::string_view format =
        line.kind == BlockLineKind::Coefficient ? kCoefficientFormat : kPlainNumberFormat;
    out.number(5, *line.value, style(font, fill, HAlign::Right, format), where);
}

// A block, with the blank row after it, is printed whole on a page when it can be.
void write_blocks(SheetWriter& out, const BuildUpSheet& sheet) {
    std::vector<std::size_t> block_firsts;
    for (const BuildUpBlock& block : sheet.blocks) {
        const std::string where = "N° " + block.numero;
        std::string heading = "N° " + block.numero + " \u2014 " + block.designation;
        if (!block.unite.empty())
            heading += " (" + block.unite + ")";
        block_firsts.push_back(out.row());
        out.fit(heading, 0, 5, kHeadingFont);
        out.merged(0, 5, heading, style(kHeadingFont, C_HEADER_BG, HAlign::Left, {}, true), where);
        out.next();
        out.headings(kBlockColumns);
        for (const BlockLine& line : block.lines) {
            write_block_line(out, line, where);
            out.next();
        }
        out.next();
    }
    write_page_starts(out.sheet(),
                      block_page_starts(out.heights(), block_firsts, kPrintedPageHeight), 0);
}

void write_summary(SheetWriter& out, const BuildUpSheet& sheet) {
    out.headings(kSummaryColumns);
    for (const SummaryLine& line : sheet.summary) {
        const std::string where = std::string(kBuildUpSummaryTitle) + ", N° " + line.numero;
        out.text(0, line.numero, style(kCellFont, kNoFill, HAlign::Center), where);
        out.text(1, line.designation, style(kCellFont, kNoFill, HAlign::Left, {}, true), where);
        out.text(2, line.unite, style(kCellFont, kNoFill, HAlign::Center), where);
        if (line.figures) {
            const CellStyle amount = style(kCellFont, kNoFill, HAlign::Right, kPlainNumberFormat);
            out.number(3, line.figures->debourse_sec, amount, where);
            out.number(4, line.figures->k,
                       style(kCellFont, kNoFill, HAlign::Right, kCoefficientFormat), where);
            out.number(5, line.figures->prix_derive, amount, where);
            out.number(6, line.figures->labour_share,
                       style(kCellFont, kNoFill, HAlign::Right, kShareFormat), where);
        } else {
            for (lxw_col_t c = 3; c <= 6; ++c)
                out.text(c, kNoFigure, style(kCellFont, kNoFill, HAlign::Center), where);
        }
        out.next();
    }
}

} // namespace

void generate_build_up_workbook(const std::filesystem::path& path, const Project& project) {
    const BuildUpSheet sheet = prepare_build_up_sheet(project);
    try {
        AtomicFile file(path);
        {
            CNumericLocale c_numbers;
            XlsxWorkbook workbook(file.temp_path());
            FormatCache formats(workbook.get());
            SheetWriter blocks(workbook.add_worksheet(kBlocksSheet), formats, kBlockColumns);
            blocks.title(kBuildUpTitle);
            write_information(blocks, sheet);
            blocks.next();
            write_blocks(blocks, sheet);
            SheetWriter summary(workbook.add_worksheet(kSummarySheet), formats, kSummaryColumns);
            summary.title(kBuildUpSummaryTitle);
            // The title and the headings on every printed page of the summary.
            check_lxw(worksheet_repeat_rows(summary.sheet(), 0, 1), "Titres à imprimer");
            write_summary(summary, sheet);
            workbook.close(path);
        }
        file.commit();
    } catch (const ProjectError& error) {
        throw ExportError(error.what());
    }
}

} // namespace bordereau
