#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bordereau::test {

/// `piece` written `times` times in a row.
std::string repeated(std::string_view piece, std::size_t times);

} // namespace bordereau::test
