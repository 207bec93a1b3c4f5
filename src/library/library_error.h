#pragma once

#include "json/errors.h"

namespace bordereau::library {

/// A price library that cannot be opened, read or written, or a library line that cannot be
/// read; the message is French and names the file.
class LibraryError : public UserError {
public:
    using UserError::UserError;
};

} // namespace bordereau::library
