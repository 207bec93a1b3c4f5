#include "export/xlsx_workbook.h"
#include "json/system_text.h"

#include "export/export_error.h"
#include "export/lxw_check.h"
#include "export/sheet_text.h"
#include "model/atomic_file.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace bordereau {

lxw_error write_stored_text(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col,
                            const std::string& stored, lxw_format* format) {
    // libxlsxwriter has the same limit, counted the same way.
    if (lxw_utf8_strlen(stored.c_str()) <= kMaxCellCharacters) {
        return worksheet_write_string(sheet, row, col, stored.c_str(), format);
    }
    // libxlsxwriter measures the stored text, escapes included, against the cell limit that
    // readers apply to the decoded text, so it would refuse a literal "_x0041_" or a NUL near
    // the limit. What worksheet_write_string does after its check is done here by hand: the
    // text joins the shared strings and a styled cell refers to it.
    if (const lxw_error error = worksheet_write_blank(sheet, row, col, format);
        error != LXW_NO_ERROR) {
        return error;
    }
    lxw_cell* cell = lxw_worksheet_find_cell_in_row(lxw_worksheet_find_row(sheet, row), col);
    sst_element* shared = lxw_get_sst_index(sheet->sst, stored.c_str(), LXW_FALSE);
    if (cell == nullptr || shared == nullptr) {
        return LXW_ERROR_MEMORY_MALLOC_FAILED;
    }
    cell->type = STRING_CELL;
    cell->u.string_id = static_cast<int32_t>(shared->index);
    cell->sst_string = shared->string;
    return LXW_NO_ERROR;
}

namespace {

ssize_t drop(void*, const char*, std::size_t size) {
    return static_cast<ssize_t>(size);
}

} // namespace

// libxlsxwriter's messages are compiled into the shared library as fprintf(stderr, ...), so no
// macro of ours can reach them, and it has no option to quiet them. glibc lets a program point
// `stderr` at another stream; this touches only what is printed through that C stream, for the
// span of one export on the one thread that runs it, and restoring it cannot fail, unlike
// moving file descriptor 2 away and back, which would also swallow what anything else writes.
SilencedStderr::SilencedStderr()
    : saved_(stderr), sink_(fopencookie(nullptr, "w", {nullptr, drop, nullptr, nullptr})) {
    if (sink_ != nullptr) {
        std::setvbuf(sink_, nullptr, _IONBF, 0);
        stderr = sink_;
    }
}

SilencedStderr::~SilencedStderr() {
    if (sink_ != nullptr) {
        stderr = saved_;
        std::fclose(sink_);
    }
}

void XlsxWorkbook::Free::operator()(lxw_workbook* workbook) const {
    lxw_workbook_free(workbook);
}

XlsxWorkbook::XlsxWorkbook(const std::filesystem::path& file) : file_(file) {
    // Constant-memory mode would write inline strings, which some readers handle badly.
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    workbook_.reset(workbook_new_opt(file_.c_str(), &options));
    if (!workbook_) {
        throw ExportError("Mémoire insuffisante pour créer le classeur.");
    }
}

lxw_worksheet* XlsxWorkbook::add_worksheet(const char* name) {
    lxw_worksheet* sheet = workbook_add_worksheet(workbook_.get(), name);
    if (sheet == nullptr) {
        throw ExportError("Mémoire insuffisante pour créer la feuille du classeur.");
    }
    return sheet;
}

void XlsxWorkbook::close(const std::filesystem::path& shown_path) {
    // workbook_close frees the workbook whatever its result. On a file error errno is the
    // cause; it is cleared first so that an error that leaves none is not given a stale one.
    errno = 0;
    const lxw_error error = workbook_close(workbook_.release());
    const int close_errno = errno;
    if (error != LXW_NO_ERROR) {
        throw ExportError("Impossible d'écrire le classeur " + quoted_path(shown_path) + " : " +
                          lxw_reason(error, close_errno) + ".");
    }
    // On disk before the caller renames it over the old file, so a crash cannot leave
    // an empty workbook in its place.
    const int fd = ::open(file_.c_str(), O_RDONLY);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int sync_error = errno;
    if (fd >= 0) {
        ::close(fd);
    }
    if (!synced) {
        throw ExportError("Impossible d'écrire le classeur " + quoted_path(shown_path) + " : " +
                          system_reason(sync_error) + ".");
    }
}

} // namespace bordereau
