#pragma once

#include "json_value.h"

namespace bordereau {

/// Lets QCOMPARE print rows as JSON when they differ.
char* toString(const JsonValue& value);

} // namespace bordereau
