#pragma once

#include "export/export_error.h"

#include <xlsxwriter.h>

#include <string>
#include <string_view>

namespace bordereau {

/// A French reason for a system error number, never the system's English words:
/// "plus de place sur le disque", "fichier trop gros pour le système".
std::string system_reason(int error_number);

/// A French reason for a libxlsxwriter error code, never the library's English words;
/// `error_number` is errno as the failing call left it, for the codes of file errors.
std::string lxw_reason(lxw_error error, int error_number);

/// Throws ExportError "<where> : <reason>, impossible de l'écrire dans le classeur."
[[noreturn]] void throw_lxw(lxw_error error, std::string_view where);

/// A count in digits: 1048563.
std::string count_text(std::size_t count);

/// Throws as throw_lxw unless `error` is LXW_NO_ERROR.
inline void check_lxw(lxw_error error, std::string_view where) {
    if (error != LXW_NO_ERROR) {
        throw_lxw(error, where);
    }
}

/// As check_lxw for a cell of the price row at `index`; the place is only spelled on failure.
inline void check_lxw_row(lxw_error error, std::size_t index) {
    if (error != LXW_NO_ERROR) {
        throw_lxw(error, row_place(index));
    }
}

} // namespace bordereau
