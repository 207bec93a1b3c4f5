#include "xlsx_workbook.h"

#include "atomic_file.h"
#include "export_error.h"
#include "lxw_check.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace bordereau {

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
    // workbook_close frees the workbook whatever its result.
    const lxw_error error = workbook_close(workbook_.release());
    if (error != LXW_NO_ERROR) {
        throw ExportError("Impossible d'écrire le classeur " + quoted_path(shown_path) + " : " +
                          lxw_reason(error) + ".");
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
                          french_reason(sync_error) + ".");
    }
}

} // namespace bordereau
