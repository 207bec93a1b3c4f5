#pragma once

#include "library/sql_connection.h"

namespace bordereau::library {

/// Makes the library's tables in the server's database when it has none, all or none, while
/// another program doing the same at that moment waits for it. Throws LibraryError, naming
/// the server, for a database holding another program's tables or a library of a newer
/// version, which are left untouched.
void bring_server_up_to_date(SqlConnection& sql);

/// Whether the connection's role may write the library: the server takes writes and the
/// role may add observations and articles.
bool server_writable(SqlConnection& sql);

} // namespace bordereau::library
