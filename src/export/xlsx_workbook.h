#pragma once

#include <filesystem>
#include <memory>

struct lxw_workbook;
struct lxw_worksheet;

namespace bordereau {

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
