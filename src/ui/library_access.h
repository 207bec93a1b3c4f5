#pragma once

#include <QString>

#include <memory>

namespace bordereau {

namespace library {
class PriceLibrary;
}

/// The window's way to the price library: the file the user's settings name (the default
/// library when none), opened on first use and kept open, and whether saving a project
/// teaches the library its prices.
class LibraryAccess {
public:
    /// Nothing is opened yet.
    LibraryAccess();
    ~LibraryAccess();
    LibraryAccess(const LibraryAccess&) = delete;
    LibraryAccess& operator=(const LibraryAccess&) = delete;

    /// The library's file as the settings name it, default_library_path() when they do not.
    QString path() const;
    /// Opens the library at `path` and, once it is accepted, keeps it as the user's library.
    /// Throws LibraryError, the library and the settings as they were, for a file that is not
    /// a library; the file is left untouched.
    void choose(const QString& path);
    /// The library, opened on the first call. Throws LibraryError, and tries again on the
    /// next call, when it cannot be opened.
    library::PriceLibrary& library();

    /// Whether saving a project records its prices; on unless the user turned it off.
    static bool learns_on_save();
    static void set_learns_on_save(bool on);

private:
    std::unique_ptr<library::PriceLibrary> library_;
};

} // namespace bordereau
