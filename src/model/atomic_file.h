#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace bordereau {

/// How an AtomicFile makes its temporary file.
enum class Temporary {
    /// Unnamed until commit where the file system allows it, else named.
    unnamed_where_supported,
    /// A hidden named file, removed on SIGINT, SIGTERM and SIGHUP.
    named,
};

/// Writes `target` whole on commit(), through its links: a regular or new file is replaced in one
/// step, keeping owner, group and mode; a FIFO, a device or a file of another owner is written
/// into.
class AtomicFile {
public:
    /// Throws ProjectError.
    explicit AtomicFile(std::filesystem::path target,
                        Temporary kind = Temporary::unnamed_where_supported);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// The file written: the given path with its symbolic links followed.
    const std::filesystem::path& target() const { return target_; }
    /// Where to write; the file exists (empty) once the constructor returns.
    const std::filesystem::path& temp_path() const { return temp_path_; }
    /// The temporary file, open for reading and writing.
    int descriptor() const { return temp_fd_; }

    /// Flushes the temporary to disk and puts its bytes in place. Throws ProjectError.
    void commit();

private:
    [[noreturn]] void fail(const char* action, int error_number) const;
    void open_temporary(const std::filesystem::path& folder, Temporary kind);
    void keep_owner(uid_t uid, gid_t gid);
    void link_into_place();
    void copy_into_place();
    void release();

    std::filesystem::path given_;
    std::filesystem::path target_;
    std::filesystem::path temp_path_;
    int folder_fd_ = -1;
    int temp_fd_ = -1;
    std::string temp_name_; // empty while the temporary has no name
    int pending_slot_ = -1;
    int in_place_fd_ = -1; // the target opened for writing, when bytes go in place
    bool target_existed_ = false;
    mode_t final_mode_ = 0;
};

/// Writes every byte of `bytes` to `descriptor`, going on after an interrupted or partial
/// write. Returns 0, or the errno of the failure (EIO when a write took nothing unexplained).
int write_all(int descriptor, std::string_view bytes);

/// Receives a text piece by piece.
using TextSink = std::function<void(std::string_view)>;

/// Writes what `produce` hands its sink to `path` through an AtomicFile, flushed to disk
/// before the commit. Throws ProjectError naming the path and the reason (or lets an
/// exception of `produce` through); the old file is then untouched.
void write_file_atomically(const std::filesystem::path& path,
                           const std::function<void(const TextSink&)>& produce,
                           Temporary kind = Temporary::unnamed_where_supported);

void write_file_atomically(const std::filesystem::path& path, std::string_view content,
                           Temporary kind = Temporary::unnamed_where_supported);

} // namespace bordereau
