#pragma once

#include "json/errors.h"

namespace bordereau {

/// A buyer's file that cannot be filled from a project: a line of the project missing from it,
/// a line whose designation, unit or quantity changed, a price cell holding a formula, an
/// output that would replace the buyer's file. The French message names the line or the file.
class FillError : public UserError {
public:
    using UserError::UserError;
};

} // namespace bordereau
