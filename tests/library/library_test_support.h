#pragma once

#include "library/library_location.h"
#include "library/price_library.h"
#include "model/project.h"

#include <filesystem>
#include <string>
#include <vector>

namespace bordereau::test {

/// A priced row for library_project: designation, unit and unit price.
struct PricedRow {
    std::string designation;
    std::string unite;
    double prix_unit;
};

/// The designations of `hits`, in their order.
std::vector<std::string> designations(const std::vector<library::SearchHit>& hits);

/// A project in MAD named `name`, dated `date`, with one row of quantity 1 per priced row.
Project library_project(const std::string& name, const std::string& date,
                        const std::vector<PricedRow>& rows);

/// Runs each statement on the SQLite file at `path` through a connection of its own, closed
/// at the end; fails the test on an error.
void run_sqlite(const std::filesystem::path& path, const std::vector<std::string>& statements);

/// The first column of the first row `sql` gives on the SQLite file at `path`, as text.
std::string sqlite_value(const std::filesystem::path& path, const std::string& sql);

/// The throwaway PostgreSQL cluster's socket folder when the suite runs against it (ctest sets
/// BORDEREAU_TEST_POSTGRES), else empty: the suite then runs against SQLite files.
std::string postgres_folder();

/// The URL of the database `database` on the throwaway cluster, as its role "bordereau".
std::string postgres_url(const std::string& folder, const std::string& database);

/// Runs each statement on the database `database` of the throwaway cluster in `folder`
/// through a connection of its own; fails the test on an error.
void run_postgres(const std::string& folder, const std::string& database,
                  const std::vector<std::string>& statements);

/// The first column of the first row `sql` gives on the database `database` of the throwaway
/// cluster in `folder`, as text; empty on an error.
std::string postgres_value(const std::string& folder, const std::string& database,
                           const std::string& sql);

/// Where one test's library lives: the SQLite file `name`.sqlite in `folder`, or, when the
/// suite runs against PostgreSQL, a database of its own on the throwaway cluster, made empty
/// and dropped at the end.
class LibraryPlace {
public:
    explicit LibraryPlace(const std::filesystem::path& folder,
                          const std::string& name = "bibliotheque");
    ~LibraryPlace();
    LibraryPlace(const LibraryPlace&) = delete;
    LibraryPlace& operator=(const LibraryPlace&) = delete;

    const library::LibraryLocation& location() const { return location_; }
    /// The file's path or the URL, as --bibliotheque takes it.
    std::string shown() const { return location_.shown(); }
    /// The database on the cluster, empty for a file.
    const std::string& database() const { return database_; }

private:
    library::LibraryLocation location_;
    std::string database_; // on the cluster, empty for a file
};

} // namespace bordereau::test
