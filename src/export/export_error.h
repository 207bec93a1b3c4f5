#pragma once

#include "json/errors.h"

#include <cstddef>
#include <string>

namespace bordereau {

/// Any failure to generate a document, the workbook or the PDF. The message is a French sentence
/// for the user, naming the row or the file; the target file is then left as it was.
class ExportError : public UserError {
public:
    using UserError::UserError;
};

/// The place of a row in messages, counted from 1: "Ligne 4".
inline std::string row_place(std::size_t index) {
    return "Ligne " + std::to_string(index + 1);
}

} // namespace bordereau
