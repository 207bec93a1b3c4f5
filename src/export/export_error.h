#pragma once

#include "json/errors.h"

namespace bordereau {

/// Any failure to generate the workbook. The message is a French sentence for the user,
/// naming the row or the file; the target file is then left as it was.
class ExportError : public UserError {
public:
    using UserError::UserError;
};

} // namespace bordereau
