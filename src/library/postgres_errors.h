#pragma once

#include <string>
#include <string_view>

namespace bordereau::library {

/// What went wrong with the library on the server `shown` (its URL, which holds no password)
/// when PostgreSQL gave the SQLSTATE `code`, in French: the server's own words, English or
/// not, are never shown.
std::string postgres_failure(const std::string& shown, std::string_view code);

/// Why the library on the server `shown` could not be reached, in French, from libpq's
/// `reason` (in English, or in the server's language for what the server refused).
std::string postgres_unreachable(const std::string& shown, std::string_view reason);

/// Whether the SQLSTATE `code` says a write clashed with another one that ran at the same
/// time, and goes through when run again: a serialization failure, a deadlock, or a row
/// another writer added or removed meanwhile.
bool postgres_conflict(std::string_view code);

/// The refusal to write the library on the server `shown`, whose role may only read it.
std::string read_only_server(const std::string& shown);

} // namespace bordereau::library
