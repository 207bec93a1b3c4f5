#pragma once

#include "json/errors.h"

namespace bordereau {

/// A spreadsheet that cannot be imported: an old binary workbook, an encrypted or damaged file,
/// a file too large or hostile to read, no sheet or no heading row. The French message names
/// the file.
class ImportError : public UserError {
public:
    using UserError::UserError;
};

} // namespace bordereau
