#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

namespace bordereau {

/// A failure the user can act on. The message is the French sentence shown to them, naming
/// the file, row and member where there is one. Every error of the program derives from it,
/// so that the window and the command line catch this one type.
class UserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A text or value that does not read as a number. The one failure the program
/// itself recovers from (a TVA text that fails counts as 0; the edit dialog says so).
class NumberError : public UserError {
public:
    using UserError::UserError;
};

/// Any failure to read, validate or write project data or a file.
class ProjectError : public UserError {
public:
    using UserError::UserError;
};

/// A file that cannot be opened, read or written; the message already names it.
class FileError : public ProjectError {
public:
    FileError(std::filesystem::path path, const std::string& message)
        : ProjectError(message), path_(std::move(path)) {}

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace bordereau
