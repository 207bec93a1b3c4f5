#pragma once

#include <stdexcept>

namespace bordereau {

/// Any failure to generate the workbook. The message is a French sentence for the user,
/// naming the row or the file; the target file is then left as it was.
class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace bordereau
