#pragma once

#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace bordereau {

/// Writes a text already in the file's escaped form (sheet_text) into a cell of the row being
/// written, also when the escapes make it longer than the library's limit; the caller has
/// checked that the text readers decode fits a cell. `format` must not be null.
lxw_error write_stored_text(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col,
                            const std::string& stored, lxw_format* format);

/// While it lives, whatever is printed on the C standard error stream is dropped: the
/// library prints English diagnostics there ("[ERROR] workbook_close(): ...") besides
/// returning the error codes that our French messages are made from.
class SilencedStderr {
public:
    SilencedStderr();
    ~SilencedStderr();
    SilencedStderr(const SilencedStderr&) = delete;
    SilencedStderr& operator=(const SilencedStderr&) = delete;

private:
    std::FILE* saved_;
    std::FILE* sink_;
};

/// Owns a libxlsxwriter workbook in constant-memory mode (rows written in order, each flushed
/// to a temporary file when the next begins; texts inline), with the standard error stream
/// silenced for its lifetime. The workbook file is made only by close(); a workbook destroyed
/// unclosed is freed without making it.
class XlsxWorkbook {
public:
    /// `file` is a temporary that the caller puts in place once closed. Throws ExportError.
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
    // Declared first, so that it is restored only after the workbook is freed.
    SilencedStderr silenced_;
    std::filesystem::path file_;
    std::unique_ptr<lxw_workbook, Free> workbook_;
};

} // namespace bordereau
