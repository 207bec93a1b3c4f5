#pragma once

#include <stdexcept>

namespace bordereau {

/// A text or value that does not read as a number. The one failure the program
/// itself recovers from (a TVA text that fails counts as 0; the edit dialog says so).
class NumberError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Any failure to read, validate or write project data or a file. The message is a
/// French sentence for the user, naming the file, row and member where there is one.
class ProjectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace bordereau
