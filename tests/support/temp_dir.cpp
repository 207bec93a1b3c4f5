/*
 * Gives a test its own folder for the lifetime of one object.
 */
#include "temp_dir.h"

#include "test_files.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace bordereau::test {

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "bordereau-test-XXXXXX").string();
    // mkdtemp() replaces the X's in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overloads keep file system errors from throwing out of the destructor.
    std::error_code ignored;
    // A test may have left a read-only folder behind; make it removable first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Done before the increment that descends into the entry, so a folder its owner could not
        // read can be entered.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::entries() const {
    return folder_names(path_);
}

} // namespace bordereau::test
