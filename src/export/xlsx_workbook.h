#pragma once

#include <xlsxwriter.h>

#include <filesystem>
#include <memory>
#include <string>

namespace bordereau {

/// Writes a text already in the file's escaped form (sheet_text) into a cell as a shared
/// string, also when the escapes make it longer than the library's limit; the caller has
/// checked that the text readers decode fits a cell. `format` must not be null.
lxw_error write_stored_text(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col,
                            const std::string& stored, lxw_format* format);

/// Owns a libxlsxwriter workbook in standard (shared strings) mode. Nothing is written
/// before close(); a workbook destroyed unclosed is freed without writing anything.
class XlsxWorkbook {
public:
    /// Throws ExportError.
    explicit XlsxWorkbook(const std::filesystem::path& file);

    lxw_workbook* get() const { return workbook_.get(); }

    /// Adds the worksheet named `name`. Throws ExportError.
    lxw_worksheet* add_worksheet(const char* name);

    /// Writes the whole file and flushes it to disk. Throws ExportError naming `shown_path`,
    /// the path the user chose.
    void close(const std::filesystem::path& shown_path);

private:
    struct Free {
        void operator()(lxw_workbook* workbook) const;
    };
    std::filesystem::path file_;
    std::unique_ptr<lxw_workbook, Free> workbook_;
};

} // namespace bordereau
