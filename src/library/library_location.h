#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bordereau::library {

/// The PostgreSQL channel a library on a server is notified on after every write that
/// commits (learning or importing): a window listening there shows what others learned.
inline constexpr char kLibraryChannel[] = "bordereau_bibliotheque";

/// Where a price library lives: a SQLite file, or a PostgreSQL database given by a libpq URL
/// (postgresql://UTILISATEUR@HÔTE:PORT/BASE?paramètre=valeur, or postgres://…; the host may
/// be a Unix socket folder, percent-encoded or as ?host=/dossier). A URL never carries a
/// password: it would be shown and kept in the settings, so one is refused, and libpq finds
/// it in PGPASSWORD or ~/.pgpass.
class LibraryLocation {
public:
    /// The SQLite file at `file`.
    LibraryLocation(std::filesystem::path file); // NOLINT(google-explicit-constructor)

    /// A URL starting with postgresql:// or postgres:// (any case) names a server; any other
    /// text is a file path. Throws LibraryError, in French, for a URL that cannot be read or
    /// carries a password.
    static LibraryLocation parse(std::string_view text);

    bool is_server() const { return server_; }

    /// The file's path, or the URL as given (which holds no password): what messages name.
    std::string shown() const;

    /// The SQLite file; empty for a server.
    const std::filesystem::path& file() const { return file_; }

    /// The server's connection parameters, empty when libpq's default applies.
    const std::string& host() const { return host_; }
    int port() const { return port_; } ///< -1 for libpq's default
    const std::string& user() const { return user_; }
    const std::string& database() const { return database_; }
    /// The URL's other parameters (sslmode=require…), in order, passed to libpq as they are.
    const std::vector<std::pair<std::string, std::string>>& options() const { return options_; }

private:
    LibraryLocation() = default;

    bool server_ = false;
    std::filesystem::path file_;
    std::string url_;
    std::string host_;
    int port_ = -1;
    std::string user_;
    std::string database_;
    std::vector<std::pair<std::string, std::string>> options_;
};

} // namespace bordereau::library
