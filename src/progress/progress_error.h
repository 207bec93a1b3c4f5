#pragma once

#include "json/errors.h"

namespace bordereau {

/// A project whose progress statements cannot be worked out: the message names the row,
/// member or statement at fault.
class ProgressError : public UserError {
public:
    using UserError::UserError;
};

} // namespace bordereau
