#include "lxw_check.h"

#include "atomic_file.h"
#include "export_error.h"

#include <cerrno>
#include <charconv>
#include <iterator>

namespace bordereau {

std::string lxw_reason(lxw_error error) {
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return "mémoire insuffisante";
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return french_reason(errno);
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return "texte de plus de 32 767 caractères, la limite d'une cellule";
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return "au-delà de la dernière ligne d'une feuille";
    default:
        return std::string("erreur de libxlsxwriter (") + lxw_strerror(error) + ")";
    }
}

void throw_lxw(lxw_error error, std::string_view where) {
    throw ExportError(std::string(where) + " : " + lxw_reason(error) +
                      ", impossible de l'écrire dans le classeur.");
}

std::string count_text(std::size_t count) {
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), count).ptr;
    return std::string(digits, end);
}

std::string row_place(std::size_t index) {
    return "Ligne " + count_text(index + 1);
}

} // namespace bordereau
