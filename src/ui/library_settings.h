#pragma once

#include <QString>

namespace bordereau {

/// Which price library the window uses, as the user's settings keep it: a file (the default
/// library when none was chosen) or, when the office shares one, a PostgreSQL server's URL,
/// never with a password. And whether saving a project teaches the library its prices.
class LibrarySettings {
public:
    /// The library's file, default_library_path() when none was chosen.
    static QString file();
    static void set_file(const QString& path);

    /// The shared library's URL, empty when the window uses its file.
    static QString server();
    /// Uses the server at `url` from now on; an empty `url` goes back to the file.
    static void set_server(const QString& url);

    /// Whether saving a project records its prices; on unless the user turned it off.
    static bool learns_on_save();
    static void set_learns_on_save(bool on);
};

} // namespace bordereau
