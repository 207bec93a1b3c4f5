#include "export/xlsx_workbook.h"
#include "json/system_text.h"

#include "export/export_error.h"
#include "export/lxw_check.h"
#include "export/sheet_text.h"
#include "model/atomic_file.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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
    // the limit. What worksheet_write_string does after its check is done here by hand: a
    // styled cell of the row being written takes a copy of the text, its control characters
    // escaped, as an inline string, which the library frees once the row is flushed.
    if (const lxw_error error = worksheet_write_blank(sheet, row, col, format);
        error != LXW_NO_ERROR) {
        return error;
    }
    lxw_cell* cell = sheet->array[col];
    char* copy = lxw_escape_control_characters(stored.c_str());
    if (cell == nullptr || copy == nullptr) {
        std::free(copy);
        return LXW_ERROR_MEMORY_MALLOC_FAILED;
    }
    cell->type = INLINE_STRING_CELL;
    cell->u.string = copy;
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
    // Constant-memory mode flushes each row once the next one begins, so that a workbook costs
    // about one row of memory however many rows it has; texts are then stored inline.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    workbook_.reset(workbook_new_opt(file_.c_str(), &options));
    if (!workbook_) {
        throw ExportError("Mémoire insuffisante pour créer le classeur.");
    }
}

lxw_worksheet* XlsxWorkbook::add_worksheet(const char* name) {
    // The sheet's rows go to a temporary file as they are written: its creation can fail.
    errno = 0;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook_.get(), name);
    const int add_errno = errno;
    if (sheet == nullptr && add_errno != 0 && add_errno != ENOMEM) {
        throw ExportError("Impossible de créer le fichier temporaire de la feuille du classeur : " +
                          system_reason(add_errno) + ".");
    }
    if (sheet == nullptr) {
        throw ExportError("Mémoire insuffisante pour créer la feuille du classeur.");
    }
    return sheet;
}

void XlsxWorkbook::close(const std::filesystem::path& shown_path) {
    // workbook_close frees the workbook whatever its result. On a file error errno is the
    // cause; it is cleared first so that an error that leaves none is not given a stale one.
    errno = 0;
    lxw_error error = workbook_close(workbook_.release());
    const int close_errno = errno;
    // The file the library creates is always the temporary that later replaces the workbook.
    if (error == LXW_ERROR_CREATING_XLSX_FILE) {
        error = LXW_ERROR_CREATING_TMPFILE;
    }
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
