#pragma once

#include "json/errors.h"

namespace bordereau {

/// A build-up ("sous_detail") or selling coefficient that cannot be read or counted; the
/// French message names the row and the resource line.
class BuildUpError : public UserError {
public:
    using UserError::UserError;
};

} // namespace bordereau
