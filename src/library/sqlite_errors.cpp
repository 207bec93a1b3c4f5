#include "library/sqlite_errors.h"

#include "json/system_text.h"

namespace bordereau::library {

namespace {

// SQLite's primary result codes.
constexpr int kSqlitePermission = 3;
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteNoMemory = 7;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteIoError = 10;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteFull = 13;
constexpr int kSqliteCannotOpen = 14;
constexpr int kSqliteNotADatabase = 26;

} // namespace

std::string read_only_library(const std::filesystem::path& file) {
    return "La bibliothèque de prix " + quoted_path(file) +
           " est en lecture seule (fichier ou dossier protégé en écriture) : on peut y "
           "chercher, mais elle ne peut rien apprendre ; rien n'a été modifié.";
}

std::string sqlite_failure(const std::filesystem::path& file, int code) {
    const std::string library = "La bibliothèque de prix " + quoted_path(file);
    switch (code & 0xff) {
    case kSqliteBusy:
    case kSqliteLocked:
        return library + " est occupée par un autre programme depuis trop longtemps ; rien n'a "
                         "été modifié, réessayez.";
    case kSqliteReadOnly:
        return read_only_library(file);
    case kSqlitePermission:
    case kSqliteCannotOpen:
        return library + " ne peut pas être ouverte : le fichier ou son dossier est "
                         "inaccessible.";
    case kSqliteFull:
        return library + " ne peut plus grandir : le disque est plein ; rien n'a été modifié.";
    case kSqliteIoError:
        return library + " n'a pas pu être lue ou écrite : erreur du disque ; rien n'a été "
                         "modifié.";
    case kSqliteNoMemory:
        return library + " n'a pas pu être lue : mémoire insuffisante.";
    case kSqliteCorrupt:
    case kSqliteNotADatabase:
        return library + " est endommagée.";
    default:
        // Qt's own failures, such as a row it cannot fetch, come without a code.
        return library + " n'a pas pu être lue ou écrite" +
               (code == 0 ? std::string(".") : " (erreur SQLite " + std::to_string(code) + ").");
    }
}

} // namespace bordereau::library
