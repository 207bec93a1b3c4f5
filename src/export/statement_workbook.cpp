#include "export/statement_workbook.h"

#include "export/c_numeric_locale.h"
#include "export/export_error.h"
#include "export/lxw_check.h"
#include "export/sheet_text.h"
#include "export/styles.h"
#include "export/xlsx_workbook.h"
#include "model/atomic_file.h"

#include <string>

namespace bordereau {

namespace {

constexpr std::string_view kQuantityFormat = "#,##0.00";
constexpr std::string_view kPercentFormat = "0.00%";
constexpr Rgb kOverRunFill = 0xFDE68A;

lxw_error write_text(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const std::string& text,
                     lxw_format* format) {
    if (!needs_sheet_escape(text))
        return worksheet_write_string(sheet, row, col, text.c_str(), format);
    return write_stored_text(sheet, row, col, sheet_text(text), format);
}

HAlign horizontal(FieldAlign align) {
    switch (align) {
    case FieldAlign::Left:
        return HAlign::Left;
    case FieldAlign::Center:
        return HAlign::Center;
    case FieldAlign::Right:
        break;
    }
    return HAlign::Right;
}

class StatementWriter {
public:
    StatementWriter(lxw_worksheet* sheet, lxw_workbook* workbook, const StatementSheet& data)
        : sheet_(sheet), formats_(workbook), data_(data),
          last_(static_cast<lxw_col_t>(data.columns.size() - 1)) {}

    void write() {
        for (lxw_col_t col = 0; col <= last_; ++col)
            check(worksheet_set_column(sheet_, col, col, data_.columns[col].width, nullptr));
        banner(data_.title, kTitleFont, C_HEADER_BG, kTitleHeight);
        banner(data_.subtitle, kRecapFont, C_SUBHDR_BG, kHeadingHeight);
        for (const std::string& line : data_.information)
            banner(line, kInformationValueFont, C_ROW_EVEN, kInformationHeight);
        ++row_;
        for (lxw_col_t col = 0; col <= last_; ++col)
            check(write_text(sheet_, row_, col, std::string(data_.columns[col].heading),
                             style(kHeadingFont, C_HEADER_BG, HAlign::Center, {}, true)));
        check(worksheet_set_row(sheet_, row_++, kHeadingHeight, nullptr));
        for (const StatementLine& line : data_.lines)
            write_line(line);
        if (!data_.recap.empty()) {
            ++row_;
            for (const RecapLine& line : data_.recap)
                write_recap(line);
            banner(data_.words, kCellFont, C_ROW_EVEN, kInformationHeight);
        }
    }

private:
    void check(lxw_error error) { check_lxw(error, "Situation"); }

    lxw_format* style(Font font, Rgb fill, HAlign align, std::string_view number_format = {},
                      bool wrap = false) {
        CellStyle cell{font, Fill{fill}, Border{}, _align(align, VAlign::Center, wrap),
                       std::nullopt};
        if (!number_format.empty())
            cell.num_fmt = NumFmt{std::string(number_format)};
        return formats_.get(cell);
    }

    void banner(const std::string& text, Font font, Rgb fill, double height) {
        lxw_format* format = style(font, fill, HAlign::Left);
        check(worksheet_merge_range(sheet_, row_, 0, row_, last_, "", format));
        check(write_text(sheet_, row_, 0, text, format));
        check(worksheet_set_row(sheet_, row_++, height, nullptr));
    }

    void write_line(const StatementLine& line) {
        const bool row = line.kind == StatementLineKind::Row;
        const bool lot =
            line.kind == StatementLineKind::Lot || line.kind == StatementLineKind::LotSubtotal;
        const Font font =
            row ? kCellFont : section_look(lot ? RowKind::Lot : RowKind::Chapter).font;
        Rgb fill = row ? stripe_color(++price_rows_) : (lot ? C_SUBHDR_BG : C_ROW_EVEN);
        if (line.over_run)
            fill = kOverRunFill;
        for (lxw_col_t col = 0; col <= last_; ++col) {
            const StatementColumn& column = data_.columns[col];
            const StatementCell& cell = line.cells[col];
            if (cell.number) {
                const std::string_view code =
                    cell.percent || column.format == CellFormat::Percent ? kPercentFormat
                    : column.format == CellFormat::Money                 ? kPlainNumberFormat
                                                                         : kQuantityFormat;
                check(worksheet_write_number(sheet_, row_, col, *cell.number,
                                             style(font, fill, HAlign::Right, code)));
            } else if (!cell.text.empty()) {
                check(write_text(sheet_, row_, col, cell.text,
                                 style(font, fill, horizontal(column.align), {}, true)));
            } else {
                check(worksheet_write_blank(sheet_, row_, col, style(font, fill, HAlign::Left)));
            }
        }
        ++row_;
    }

    void write_recap(const RecapLine& line) {
        const Font font = line.total ? Font{true, 11, C_TTC_FG, false} : kCellFont;
        const Rgb fill = line.total ? C_TTC_BG : C_ROW_ODD;
        lxw_format* label = style(font, fill, HAlign::Right);
        check(worksheet_merge_range(sheet_, row_, 0, row_, last_ - 2, "", label));
        check(write_text(sheet_, row_, 0, line.label, label));
        lxw_format* amount = formats_.get(CellStyle{font, Fill{fill}, Border{},
                                                    _align(HAlign::Right, VAlign::Center),
                                                    _num_fmt(data_.currency)});
        check(worksheet_merge_range(sheet_, row_, last_ - 1, row_, last_, "", amount));
        check(worksheet_write_number(sheet_, row_, last_ - 1, line.amount, amount));
        check(worksheet_set_row(sheet_, row_++, kTotalHeight, nullptr));
    }

    lxw_worksheet* sheet_;
    FormatCache formats_;
    const StatementSheet& data_;
    lxw_col_t last_;
    lxw_row_t row_ = 0;
    std::size_t price_rows_ = 0;
};

} // namespace

void generate_statement_workbook(const std::filesystem::path& path, const Project& project,
                                 StatementDocument document, std::size_t n) {
    const StatementSheet data = statement_sheet(project, document, n);
    for (const StatementLine& line : data.lines)
        for (const StatementCell& cell : line.cells)
            if (const std::optional<std::string> fault = sheet_text_fault(cell.text))
                throw ExportError("Situation : " + *fault +
                                  ", impossible de l'écrire dans le "
                                  "classeur.");
    try {
        AtomicFile file(path);
        {
            CNumericLocale c_numbers;
            XlsxWorkbook workbook(file.temp_path());
            lxw_worksheet* sheet = workbook.add_worksheet(
                document == StatementDocument::Decompte ? "Décompte" : "Attachement");
            StatementWriter(sheet, workbook.get(), data).write();
            workbook.close(path);
        }
        file.commit();
    } catch (const ProjectError& error) {
        throw ExportError(error.what());
    }
}

} // namespace bordereau
