#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace bordereau {

/// A temporary file beside `target` that replaces it in one rename on commit().
/// Until then the target is untouched; the destructor removes an uncommitted temporary.
class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::filesystem::path& target() const { return target_; }
    /// Where to write; the file exists (empty) once the constructor returns.
    const std::filesystem::path& temp_path() const { return temp_; }

    /// Renames the temporary over the target. Throws ProjectError.
    void commit();

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    bool committed_ = false;
};

/// Receives a text piece by piece.
using TextSink = std::function<void(std::string_view)>;

/// Writes what `produce` hands its sink to `path` through an AtomicFile, flushed to disk
/// before the rename. Throws ProjectError naming the path and the reason (or lets an
/// exception of `produce` through); the old file is then untouched.
void write_file_atomically(const std::filesystem::path& path,
                           const std::function<void(const TextSink&)>& produce);

void write_file_atomically(const std::filesystem::path& path, std::string_view content);

/// A path as messages show it: « /chemin/du/fichier ».
std::string quoted_path(const std::filesystem::path& path);

/// A French sentence for a system error number ("permission refusée", "disque plein").
std::string french_reason(int error_number);

} // namespace bordereau
