#include "export/lxw_check.h"
#include "json/system_text.h"

#include "export/export_error.h"
#include "model/atomic_file.h"

#include <cerrno>
#include <charconv>
#include <iterator>

namespace bordereau {

std::string system_reason(int error_number) {
    // The library reports some failures without the system giving a cause.
    if (error_number == 0) {
        return "erreur d'entrée-sortie sans cause donnée par le système";
    }
    return french_reason(error_number);
}

std::string lxw_reason(lxw_error error, int error_number) {
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return "mémoire insuffisante";
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
        return system_reason(error_number);
    case LXW_ERROR_CREATING_TMPFILE:
        return "fichier temporaire impossible à créer (" + system_reason(error_number) + ")";
    case LXW_ERROR_READING_TMPFILE:
        return "fichier temporaire illisible (" + system_reason(error_number) + ")";
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
        return "erreur interne de la compression zip";
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
        return "archive zip trop volumineuse";
    case LXW_ERROR_ZIP_FILE_ADD:
        return "une partie du classeur n'a pas pu être ajoutée à l'archive zip";
    case LXW_ERROR_ZIP_CLOSE:
        return "l'archive zip n'a pas pu être terminée";
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return "texte de plus de 32 767 caractères, la limite d'une cellule";
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return "au-delà de la dernière ligne d'une feuille";
    case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED:
    case LXW_ERROR_INVALID_SHEETNAME_CHARACTER:
    case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE:
    case LXW_ERROR_SHEETNAME_ALREADY_USED:
        return "nom de feuille refusé";
    case LXW_ERROR_32_STRING_LENGTH_EXCEEDED:
    case LXW_ERROR_128_STRING_LENGTH_EXCEEDED:
    case LXW_ERROR_255_STRING_LENGTH_EXCEEDED:
        return "texte trop long pour ce réglage";
    case LXW_ERROR_FEATURE_NOT_SUPPORTED:
    case LXW_ERROR_NULL_PARAMETER_IGNORED:
    case LXW_ERROR_PARAMETER_VALIDATION:
    case LXW_ERROR_SHARED_STRING_INDEX_NOT_FOUND:
    case LXW_ERROR_WORKSHEET_MAX_URL_LENGTH_EXCEEDED:
    case LXW_ERROR_WORKSHEET_MAX_NUMBER_URLS_EXCEEDED:
    case LXW_ERROR_IMAGE_DIMENSIONS:
    case LXW_NO_ERROR:
    case LXW_MAX_ERRNO:
        break;
    }
    // Codes of features this program does not use: the library's English words would
    // not help the user, the number helps whoever reads the report.
    return "erreur interne de libxlsxwriter n° " + count_text(static_cast<std::size_t>(error));
}

void throw_lxw(lxw_error error, std::string_view where) {
    throw ExportError(std::string(where) + " : " + lxw_reason(error, errno) +
                      ", impossible de l'écrire dans le classeur.");
}

std::string count_text(std::size_t count) {
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), count).ptr;
    return std::string(digits, end);
}

} // namespace bordereau
