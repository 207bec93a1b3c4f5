#pragma once

#include <map>
#include <string>
#include <string_view>

namespace bordereau {

/// The zip archive `original` with the entries named in `replaced` given new contents
/// (compressed, their dates kept); every other entry is copied as it was stored, in its
/// place. Throws FillError.
std::string rewritten_archive(std::string_view original,
                              const std::map<std::string, std::string>& replaced);

} // namespace bordereau
