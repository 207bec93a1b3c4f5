#pragma once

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

/// A project in MAD named `name`, dated `date`, with one row of quantity 1 per priced row.
Project library_project(const std::string& name, const std::string& date,
                        const std::vector<PricedRow>& rows);

/// Runs each statement on the SQLite file at `path` through a connection of its own, closed
/// at the end; fails the test on an error.
void run_sqlite(const std::filesystem::path& path, const std::vector<std::string>& statements);

/// The first column of the first row `sql` gives on the SQLite file at `path`, as text.
std::string sqlite_value(const std::filesystem::path& path, const std::string& sql);

} // namespace bordereau::test
