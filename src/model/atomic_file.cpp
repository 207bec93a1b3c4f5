#include "model/atomic_file.h"
#include "json/system_text.h"

#include "json/errors.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bordereau {

namespace {

namespace fs = std::filesystem;

// The system's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Named temporaries that a fatal signal must remove. The handler may only use
// async-signal-safe calls and lock-free atomics, so each entry holds an open folder and a
// short name for unlinkat: no allocation, and neither the current folder nor the length of
// the path matters.
struct PendingName {
    std::atomic<pid_t> owner{0}; // 0: free; -1: being filled; else the process that made it
    int folder = -1;
    std::array<char, 32> name{};
};
static_assert(std::atomic<pid_t>::is_always_lock_free);

PendingName g_pending[64];

void remove_pending_and_die(int signal_number) {
    // A child after fork() inherits the table, not the files.
    const pid_t self = getpid();
    for (PendingName& entry : g_pending) {
        if (entry.owner.load() == self) {
            unlinkat(entry.folder, entry.name.data(), 0);
        }
    }
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal_number, &default_action, nullptr);
    // The signal stays blocked while this handler runs: it is delivered again, with its
    // default action, as soon as the handler returns.
    raise(signal_number);
}

void install_handlers_once() {
    static const bool installed = [] {
        for (const int signal_number : kHandledSignals) {
            struct sigaction current {};
            // A handler the program set itself, or an ignored signal, stays as it is: the
            // program then ends through its own path, which runs the destructors.
            if (sigaction(signal_number, nullptr, &current) != 0 ||
                (current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) {
                continue;
            }
            struct sigaction ours {};
            ours.sa_handler = remove_pending_and_die;
            sigfillset(&ours.sa_mask);
            sigaction(signal_number, &ours, nullptr);
        }
        return true;
    }();
    (void)installed;
}

// Blocks the handled signals in this thread while a name is made and registered, renamed
// or removed and unregistered, so the handler never sees one step without the other.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (const int signal_number : kHandledSignals) {
            sigaddset(&set, signal_number);
        }
        pthread_sigmask(SIG_BLOCK, &set, &saved_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t saved_{};
};

// Returns the entry, or -1 when the table is full: the destructor still removes the file,
// only a signal would leave it behind.
int register_pending(int folder, const std::string& name) {
    install_handlers_once();
    for (int i = 0; i < static_cast<int>(std::size(g_pending)); ++i) {
        pid_t free_entry = 0;
        if (!g_pending[i].owner.compare_exchange_strong(free_entry, -1)) {
            continue;
        }
        g_pending[i].folder = folder;
        std::memcpy(g_pending[i].name.data(), name.c_str(), name.size() + 1);
        g_pending[i].owner.store(getpid());
        return i;
    }
    return -1;
}

void unregister_pending(int entry) {
    if (entry >= 0) {
        g_pending[entry].owner.store(0);
    }
}

std::string random_suffix() {
    static constexpr char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device device;
    std::uniform_int_distribution<int> pick(0, sizeof kChars - 2);
    std::string suffix(8, '0');
    for (char& c : suffix) {
        c = kChars[pick(device)];
    }
    return suffix;
}

// Makes a fresh hidden name in `folder` with `make` (0, or -1 with errno set), registered for
// removal on a fatal signal; the caller holds the signals. Returns "" with errno set on failure.
// A short name of its own, so that the longest target names still leave room for it.
template <typename Make> std::string make_hidden_name(int folder, int& entry, Make make) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".bordereau-" + random_suffix() + ".tmp";
        entry = register_pending(folder, name);
        if (make(name.c_str()) == 0) {
            return name;
        }
        const int error = errno;
        unregister_pending(entry);
        entry = -1;
        if (error != EEXIST) {
            errno = error;
            return {};
        }
    }
    errno = EEXIST;
    return {};
}

// The file an ordinary write to `path` reaches: symbolic links followed, a relative one from
// its own folder. A name that does not exist yet is the file to create.
fs::path follow_links(const fs::path& path, int& error) {
    fs::path current = path;
    for (int followed = 0; followed <= kMaxLinks; ++followed) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0) {
            error = errno == ENOENT ? 0 : errno;
            return current;
        }
        if (!S_ISLNK(info.st_mode)) {
            error = 0;
            return current;
        }
        std::error_code ec;
        const fs::path destination = fs::read_symlink(current, ec);
        if (ec) {
            error = ec.value();
            return current;
        }
        current = destination.is_absolute() ? destination : current.parent_path() / destination;
    }
    error = ELOOP;
    return current;
}

} // namespace

AtomicFile::AtomicFile(std::filesystem::path target, Temporary kind) : given_(std::move(target)) {
    if (given_.native().find('\0') != std::filesystem::path::string_type::npos) {
        // (The name itself cannot be shown: the message would end at the nul.)
        throw ProjectError("Un nom de fichier ne peut pas contenir de caractère nul.");
    }
    if (given_.empty()) {
        throw ProjectError("Impossible d'écrire un fichier : aucun nom de fichier n'est donné.");
    }
    try {
        // Through a symbolic link, the file it points to is written (created when the link
        // dangles), as an ordinary write would; the link stays.
        int error = 0;
        const fs::path resolved = follow_links(given_, error);
        if (error != 0) {
            fail("d'écrire", error);
        }
        target_ = resolved;
        struct stat old {};
        target_existed_ = ::stat(target_.c_str(), &old) == 0;
        if (!target_existed_ && errno != ENOENT) {
            fail("d'écrire", errno);
        }
        // A name ending in a separator names a folder, whether it exists or not.
        if ((target_existed_ && S_ISDIR(old.st_mode)) || target_.filename().empty()) {
            fail(target_existed_ ? "de remplacer" : "d'écrire", EISDIR);
        }
        if (target_existed_ && !S_ISREG(old.st_mode)) {
            // A FIFO or a device has no bytes to keep and cannot be replaced without losing
            // what it is: it receives them the ordinary way, from a temporary kept aside.
            in_place_fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (in_place_fd_ < 0) {
                fail("d'écrire", errno);
            }
            std::error_code ec;
            fs::path aside = fs::temp_directory_path(ec);
            open_temporary(ec ? fs::path("/tmp") : aside, kind);
            return;
        }
        // Replacing by a rename must not reach files that an ordinary write could not.
        if (target_existed_ && ::access(target_.c_str(), W_OK) != 0) {
            fail("d'écrire", errno);
        }
        fs::path folder = target_.parent_path();
        open_temporary(folder.empty() ? fs::path(".") : folder, kind);
        if (target_existed_) {
            final_mode_ = old.st_mode & 07777;
            keep_owner(old.st_uid, old.st_gid);
        }
    } catch (...) {
        release();
        throw;
    }
}

AtomicFile::~AtomicFile() {
    release();
}

void AtomicFile::release() {
    if (!temp_name_.empty()) {
        SignalsHeld held;
        unlinkat(folder_fd_, temp_name_.c_str(), 0);
        unregister_pending(pending_slot_);
        temp_name_.clear();
        pending_slot_ = -1;
    }
    for (int* fd : {&temp_fd_, &in_place_fd_, &folder_fd_}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

void AtomicFile::fail(const char* action, int error_number) const {
    std::string shown = quoted_path(given_);
    if (!target_.empty() && target_ != given_) {
        shown += " (lien vers " + quoted_path(target_) + ")";
    }
    throw FileError(given_, std::string("Impossible ") + action + " le fichier " + shown + " : " +
                                french_reason(error_number) + ".");
}

void AtomicFile::open_temporary(const std::filesystem::path& folder, Temporary kind) {
    // Every later step names the folder through this descriptor, so a rename of the folder
    // while the file is written cannot split the temporary from its target.
    folder_fd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd_ < 0) {
        fail("d'écrire", errno);
    }
#ifdef O_TMPFILE
    if (kind == Temporary::unnamed_where_supported) {
        // Without a name, nothing is left behind whatever ends the program. Writers by name
        // and the link at commit reach it through /proc; without /proc, or on a file system
        // that has no unnamed files, a named temporary does the same.
        temp_fd_ = ::openat(folder_fd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (temp_fd_ >= 0) {
            temp_path_ = "/proc/self/fd/" + std::to_string(temp_fd_);
            struct stat by_name {};
            struct stat by_fd {};
            if (::stat(temp_path_.c_str(), &by_name) == 0 && ::fstat(temp_fd_, &by_fd) == 0 &&
                by_name.st_ino == by_fd.st_ino && by_name.st_dev == by_fd.st_dev) {
                final_mode_ = by_fd.st_mode & 07777;
            } else {
                ::close(temp_fd_);
                temp_fd_ = -1;
            }
        }
    }
#endif
    if (temp_fd_ < 0) {
        SignalsHeld held;
        temp_name_ = make_hidden_name(folder_fd_, pending_slot_, [this](const char* name) {
            temp_fd_ = ::openat(folder_fd_, name, O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
            return temp_fd_ >= 0 ? 0 : -1;
        });
        if (temp_name_.empty()) {
            fail("d'écrire", errno);
        }
        temp_path_ = folder / temp_name_;
        struct stat info {};
        if (::fstat(temp_fd_, &info) != 0) {
            fail("d'écrire", errno);
        }
        final_mode_ = info.st_mode & 07777;
    }
    // A new file gets the mode an ordinary write gives it (0666 less the umask), applied at
    // commit; until then its owner may reopen it by name, whatever the umask.
    if ((final_mode_ & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR) &&
        ::fchmod(temp_fd_, final_mode_ | S_IRUSR | S_IWUSR) != 0) {
        fail("d'écrire", errno);
    }
}

void AtomicFile::keep_owner(uid_t uid, gid_t gid) {
    struct stat mine {};
    if (::fstat(temp_fd_, &mine) != 0) {
        fail("d'écrire", errno);
    }
    if ((mine.st_uid == uid && mine.st_gid == gid) || ::fchown(temp_fd_, uid, gid) == 0) {
        return;
    }
    if (errno != EPERM && errno != EINVAL) {
        fail("d'écrire", errno);
    }
    // This user cannot give a new file the old one's owner: replacing it would hand the file
    // over to this user. It is written into instead, as an ordinary write does, at commit.
    in_place_fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (in_place_fd_ < 0) {
        fail("d'écrire", errno);
    }
}

void AtomicFile::commit() {
    if (in_place_fd_ >= 0) {
        copy_into_place();
        return;
    }
    if (::fchmod(temp_fd_, final_mode_) != 0 || ::fsync(temp_fd_) != 0) {
        fail("d'écrire", errno);
    }
    link_into_place();
}

void AtomicFile::link_into_place() {
    const std::string name = target_.filename().string();
    if (!temp_name_.empty()) {
        SignalsHeld held;
        if (::renameat(folder_fd_, temp_name_.c_str(), folder_fd_, name.c_str()) != 0) {
            fail("de remplacer", errno);
        }
        unregister_pending(pending_slot_);
        pending_slot_ = -1;
        temp_name_.clear();
        return;
    }
    // An unnamed file can only be linked to a name that does not exist: a new target gets its
    // name that way, whole at once. An existing file can only be swapped for another in one
    // step by a rename (no call links over an existing name), so the unnamed file is first
    // linked to a fresh hidden name and at once renamed over the target. That name lives only
    // between the two calls, registered like a named temporary so a signal removes it too.
    if (!target_existed_) {
        if (::linkat(AT_FDCWD, temp_path_.c_str(), folder_fd_, name.c_str(), AT_SYMLINK_FOLLOW) ==
            0) {
            return;
        }
        // A file made there meanwhile is replaced, as an ordinary write would overwrite it.
        if (errno != EEXIST) {
            fail("d'écrire", errno);
        }
    }
    SignalsHeld held;
    int entry = -1;
    const std::string hidden = make_hidden_name(folder_fd_, entry, [this](const char* hidden_name) {
        return ::linkat(AT_FDCWD, temp_path_.c_str(), folder_fd_, hidden_name, AT_SYMLINK_FOLLOW);
    });
    if (hidden.empty()) {
        fail("de remplacer", errno);
    }
    const bool renamed = ::renameat(folder_fd_, hidden.c_str(), folder_fd_, name.c_str()) == 0;
    const int error = errno;
    if (!renamed) {
        ::unlinkat(folder_fd_, hidden.c_str(), 0);
    }
    unregister_pending(entry);
    if (!renamed) {
        fail("de remplacer", error);
    }
}

void AtomicFile::copy_into_place() {
    struct stat info {};
    const bool regular = ::fstat(in_place_fd_, &info) == 0 && S_ISREG(info.st_mode);
    // Truncated only now: until the whole text is ready, the file keeps its old bytes.
    if (regular && ::ftruncate(in_place_fd_, 0) != 0) {
        fail("d'écrire", errno);
    }
    std::array<char, 1 << 16> buffer{};
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(temp_fd_, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            fail("d'écrire", errno);
        }
        if (got == 0) {
            break;
        }
        const int error =
            write_all(in_place_fd_, std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        if (error != 0) {
            fail("d'écrire", error);
        }
        offset += got;
    }
    // A FIFO or a device has nothing to flush (and refuses fsync).
    if (regular && ::fsync(in_place_fd_) != 0) {
        fail("d'écrire", errno);
    }
}

int write_all(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A write of nothing that reports no error would otherwise be tried for ever.
            return written < 0 && errno != 0 ? errno : EIO;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

void write_file_atomically(const std::filesystem::path& path,
                           const std::function<void(const TextSink&)>& produce, Temporary kind) {
    AtomicFile file(path, kind);
    const auto refuse = [&path](int error) {
        throw FileError(path, "Impossible d'écrire le fichier " + quoted_path(path) + " : " +
                                  french_reason(error) + ".");
    };
    const int copy = ::fcntl(file.descriptor(), F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        refuse(errno);
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(::fdopen(copy, "wb"), &std::fclose);
    if (!out) {
        const int error = errno;
        ::close(copy);
        refuse(error);
    }
    int write_error = 0;
    produce([&](std::string_view piece) {
        if (write_error == 0 &&
            std::fwrite(piece.data(), 1, piece.size(), out.get()) != piece.size()) {
            write_error = errno ? errno : EIO;
        }
    });
    if (write_error == 0 && std::fflush(out.get()) != 0) {
        write_error = errno;
    }
    if (std::fclose(out.release()) != 0 && write_error == 0) {
        write_error = errno;
    }
    if (write_error != 0) {
        refuse(write_error);
    }
    file.commit();
}

void write_file_atomically(const std::filesystem::path& path, std::string_view content,
                           Temporary kind) {
    write_file_atomically(
        path, [content](const TextSink& sink) { sink(content); }, kind);
}

} // namespace bordereau
