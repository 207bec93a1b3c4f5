#include "library/library_file.h"

#include "library/library_error.h"
#include "library/sql_connection.h"
#include "json/system_text.h"

#include <array>
#include <cstring>
#include <fstream>
#include <system_error>

namespace bordereau::library {

namespace {

constexpr std::size_t kHeaderSize = 100;
constexpr char kSqliteMagic[] = "SQLite format 3";

std::uint32_t big_endian(const std::array<unsigned char, kHeaderSize>& header, std::size_t offset,
                         std::size_t bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        value = (value << 8) | header[offset + i];
    return value;
}

LibraryError untouched(const std::filesystem::path& path, const std::string& why) {
    return LibraryError(quoted_path(path) + ' ' + why + " ; le fichier n'a pas été modifié.");
}

// The page count a header vouches for is valid only when the change counter matches the
// "version valid for" field; older writers left it stale.
void check_header(const std::filesystem::path& path, std::uintmax_t size) {
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, kHeaderSize> header{};
    if (!in || !in.read(reinterpret_cast<char*>(header.data()), kHeaderSize) ||
        std::memcmp(header.data(), kSqliteMagic, sizeof kSqliteMagic) != 0)
        throw untouched(path, "n'est pas une bibliothèque de prix (ce n'est pas un fichier "
                              "SQLite)");
    const std::uint32_t page_size_field = big_endian(header, 16, 2);
    const std::uint64_t page_size = page_size_field == 1 ? 65536 : page_size_field;
    const std::uint64_t pages = big_endian(header, 28, 4);
    const bool pages_valid = pages != 0 && big_endian(header, 24, 4) == big_endian(header, 92, 4);
    if (page_size < 512 || (pages_valid && size < pages * page_size))
        throw untouched(path, "est une bibliothèque de prix endommagée (fichier tronqué)");
}

} // namespace

LibraryFileState check_library_file(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return LibraryFileState::Absent;
    if (error)
        throw LibraryError("Impossible de lire la bibliothèque de prix " + quoted_path(path) +
                           " (" + error.message() + ").");
    if (status.type() != std::filesystem::file_type::regular)
        throw untouched(path, "n'est pas un fichier ordinaire et ne peut pas servir de "
                              "bibliothèque de prix");
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size == 0)
        return LibraryFileState::Absent;
    check_header(path, size);

    // Read only: a foreign database must not even be switched to another journal mode.
    SqlConnection connection(path, reading_access(path), 30000);
    const auto refuse_damaged = [&path] {
        return untouched(path, "est une bibliothèque de prix endommagée");
    };
    // The driver's own words for a page it cannot read say less than ours.
    const auto read = [&](const char* sql) {
        try {
            return connection.value(QString::fromLatin1(sql));
        } catch (const LibraryError&) {
            throw refuse_damaged();
        }
    };
    if (read("PRAGMA application_id").toInt() != kLibraryApplicationId)
        throw untouched(path, "est une base SQLite d'un autre programme, pas une bibliothèque "
                              "de prix");
    const int version = read("PRAGMA user_version").toInt();
    if (version > kLibraryVersion)
        throw untouched(path, "vient d'une version plus récente de Bordereau (format " +
                                  std::to_string(version) + ", celle-ci lit jusqu'au " +
                                  std::to_string(kLibraryVersion) + ")");
    const int tables = read("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name "
                            "IN ('article', 'source', 'observation', 'article_texte')")
                           .toInt();
    if (tables != 4 || version < 1)
        throw refuse_damaged();
    return LibraryFileState::Library;
}

void check_library_pages(SqlConnection& connection) {
    const auto damaged = [&connection] {
        return untouched(connection.file(), "est une bibliothèque de prix endommagée");
    };
    QVariant result;
    try {
        result = connection.value(QStringLiteral("PRAGMA quick_check"));
    } catch (const LibraryError&) {
        throw damaged();
    }
    if (result.toString() != QStringLiteral("ok"))
        throw damaged();
}

} // namespace bordereau::library
