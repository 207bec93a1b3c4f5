#include "library/library_access_mode.h"

#include <system_error>

#include <unistd.h>

namespace bordereau::library {

namespace {

bool writable(const std::filesystem::path& path) {
    using std::filesystem::perms;
    std::error_code error;
    const perms permissions = std::filesystem::status(path, error).permissions();
    return !error && ::access(path.c_str(), W_OK) == 0 &&
           (permissions & (perms::owner_write | perms::group_write | perms::others_write)) !=
               perms::none;
}

} // namespace

bool library_writable(const std::filesystem::path& file) {
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    return writable(file) && writable(folder);
}

SqliteAccess reading_access(const std::filesystem::path& file) {
    std::error_code error;
    std::filesystem::path log = file;
    log += "-wal";
    return std::filesystem::exists(log, error) || error ? SqliteAccess::ReadOnly
                                                        : SqliteAccess::Unshared;
}

} // namespace bordereau::library
