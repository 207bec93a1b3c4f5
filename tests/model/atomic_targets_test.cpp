/*
 * Checks how write_file_atomically treats targets that a plain rename would spoil, such as FIFOs,
 * devices, links and files of other users, and what becomes of its temporary when a signal
 * arrives. One parameterised test builds each target in a fresh folder, records its status,
 * writes, then compares type, owner, mode, bytes and listing. The signal tests run the write in a
 * child process: the child reports through a pipe once its bytes are in the temporary, and only
 * then does the parent send the signal. The last tests cover the French messages.
 */
#include "as_nobody.h"
#include "model/atomic_file.h"
#include "project_errors.h"
#include "temp_dir.h"
#include "test_files.h"
#include "json/errors.h"
#include "json/system_text.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

namespace bordereau {
namespace {

namespace fs = std::filesystem;
using test::project_error_message;
using test::read_file;
using test::TempDir;

constexpr uid_t kNobody = 65534;

// About 44,000 bytes with CRLF line ends, accented letters and a null near the end, so that
// converted line ends or a stop at the null would show. A FIFO reader also needs several reads to
// take it in.
std::string sample_bytes() {
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text += "ligne " + std::to_string(i) + " \u00e9\r\n";
    }
    // The length is given because the literal starts with a null and would otherwise count as
    // empty.
    return text + std::string("\0fin", 4);
}

// Without follow a link is described itself; with it, the file at the end of the links. Any
// failure gives nullopt, and a dangling link that is followed is one such case.
std::optional<struct stat> status_of(const fs::path& path, bool follow) {
    struct stat info {};
    if ((follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) {
        return std::nullopt;
    }
    return info;
}

// Drains a FIFO from another thread while the test writes into it.
class FifoReader {
public:
    // O_PATH takes hold of the FIFO without opening either end, so it neither blocks nor counts as
    // a reader or writer.
    explicit FifoReader(fs::path path)
        : path_(std::move(path)), fifo_(::open(path_.c_str(), O_PATH)), thread_([this] {
              // Blocks until a writer opens the other end, which is why it runs in a thread of its
              // own.
              const int fd = ::open(path_.c_str(), O_RDONLY);
              char buffer[4096];
              // Reading gives 0 once the last writer has closed, and that ends the loop.
              for (ssize_t got; fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
                  received_.append(buffer, static_cast<std::size_t>(got));
              }
              if (fd >= 0) {
                  ::close(fd);
              }
          }) {}
    ~FifoReader() {
        // Destroying a thread that can still be joined would terminate the program, so a test that
        // returns early has it joined here.
        finish();
        ::close(fifo_);
    }

    // Everything received once the writer has closed its end. A reader still waiting for a
    // writer that never came is released by opening and closing the other end here, through
    // the FIFO itself in case something replaced its name.
    const std::string& finish() {
        // Makes repeated calls harmless: the test calls this for the bytes and the destructor
        // calls it again. The text is read only after the join, so it needs no lock.
        if (thread_.joinable()) {
            const std::string fifo = "/proc/self/fd/" + std::to_string(fifo_);
            // With O_NONBLOCK this open fails at once when no reader holds the FIFO, where a plain
            // open would wait for one.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
            }
            thread_.join();
        }
        return received_;
    }

private:
    fs::path path_;
    int fifo_;
    std::string received_;
    // Declared last, so that the path and the text exist before the thread that uses them starts.
    std::thread thread_;
};

// A target the write must not turn into something else. `receiver` is where the bytes land,
// relative to the test folder: "" for a FIFO (read as it is written) or a device (nowhere).
struct HostileTarget {
    // Becomes part of the test name, so it may hold only letters and digits.
    const char* name;
    // Creates the target inside dir and returns the path to write to, which for links is the link
    // and not the file behind it.
    fs::path (*make)(const fs::path& dir);
    const char* receiver;
    const char* refusal; // a piece of the message; nullptr when the write succeeds
    bool needs_root;
    // The write runs in a child as nobody, and the file is then expected to keep its inode instead
    // of being replaced.
    bool as_ordinary_user;
};

// GoogleTest finds this function by its name and uses it to show a parameter; without it a failure
// would print the raw bytes of the struct.
void PrintTo(const HostileTarget& row, std::ostream* out) {
    *out << row.name;
}

fs::path make_fifo(const fs::path& dir) {
    ::mkfifo((dir / "tube").c_str(), 0644);
    return dir / "tube";
}

fs::path make_device(const fs::path& dir) {
    // The numbers of the null device, made here rather than touching the system's own.
    ::mknod((dir / "nul").c_str(), S_IFCHR | 0666, makedev(1, 3));
    return dir / "nul";
}

fs::path make_socket(const fs::path& dir) {
    const fs::path path = dir / "prise";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The struct is zeroed and the copy stops one byte short of its end, so the path stays
    // null-terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // Closing the descriptor leaves the socket's name in the folder, with no program listening
    // behind it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
    return path;
}

fs::path make_dangling_link(const fs::path& dir) {
    // Nothing exists under the name the link points to, so the write has to create that file and
    // keep the link.
    fs::create_symlink(dir / "cible.json", dir / "lien");
    return dir / "lien";
}

// From another folder, through two relative links: each is read from its own folder.
fs::path make_relative_dangling_links(const fs::path& dir) {
    fs::create_directory(dir / "sous");
    // From sous this leads to relais in the parent folder, and relais leads to cible.json beside
    // it. Resolving the second link from sous would put the file in the wrong folder.
    fs::create_symlink("../relais", dir / "sous" / "lien");
    fs::create_symlink("cible.json", dir / "relais");
    return dir / "sous" / "lien";
}

fs::path make_link_loop(const fs::path& dir) {
    // Each link points to the other, so following them never ends at a file; lstat can still
    // describe the first one.
    fs::create_symlink("b", dir / "a");
    fs::create_symlink("a", dir / "b");
    return dir / "a";
}

fs::path make_folder(const fs::path& dir) {
    fs::create_directory(dir / "dossier");
    return dir / "dossier";
}

fs::path make_file_of_nobody(const fs::path& dir) {
    test::write_file(dir / "cible.json", "ancien");
    // Under the usual umask a new file made by root has neither this owner nor mode 0640, so a
    // replacement has to copy both to pass.
    if (::chown((dir / "cible.json").c_str(), kNobody, kNobody) != 0 ||
        ::chmod((dir / "cible.json").c_str(), 0640) != 0) {
        // Fatal assertions need a function that returns void, so the failure is recorded and the
        // path returned all the same.
        ADD_FAILURE() << "cannot give the file to nobody";
    }
    return dir / "cible.json";
}

// A file of root's that an ordinary user may write into but not give back to root.
fs::path make_file_of_root(const fs::path& dir) {
    // Both the file and its folder are opened to everyone, so nobody could create a temporary and
    // rename it. Only the owner, which would change, stands against a replacement.
    test::write_file(dir / "cible.json", "ancien");
    ::chmod((dir / "cible.json").c_str(), 0666);
    ::chmod(dir.c_str(), 0777);
    return dir / "cible.json";
}

// A dangling link is not a refusal: as with an ordinary open for writing, the file it points to is
// created. The refused rows are the socket, the loop and the folder.
const HostileTarget kHostileTargets[] = {
    {"Fifo", make_fifo, "", nullptr, false, false},
    {"Device", make_device, "", nullptr, true, false},
    {"Socket", make_socket, "", "aucun périphérique ni programme", false, false},
    {"DanglingLink", make_dangling_link, "cible.json", nullptr, false, false},
    {"RelativeDanglingLinks", make_relative_dangling_links, "cible.json", nullptr, false, false},
    {"LinkLoop", make_link_loop, "", "boucle", false, false},
    {"Folder", make_folder, "", "c'est un dossier", false, false},
    {"FileOfAnotherUser", make_file_of_nobody, "cible.json", nullptr, true, false},
    {"OwnerThatCannotBeKept", make_file_of_root, "cible.json", nullptr, true, true},
};

// Sets TMPDIR, where FIFOs and devices get their temporary, for the scope of a test.
class TempFolderSetting {
public:
    explicit TempFolderSetting(const fs::path& folder) {
        // Copied into a string, since the setenv that follows may invalidate the pointer.
        if (const char* old = std::getenv("TMPDIR")) {
            old_ = old;
        }
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TempFolderSetting() {
        // A variable that was not set is removed again, which is not the same as leaving it set to
        // an empty text.
        if (old_) {
            ::setenv("TMPDIR", old_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

private:
    std::optional<std::string> old_;
};

// Each of the nine targets is written with both kinds of temporary, which makes eighteen tests.
class HostileTargets : public ::testing::TestWithParam<std::tuple<HostileTarget, Temporary>> {};

TEST_P(HostileTargets, WrittenAsAnOrdinaryWriteWouldOrRefused) {
    const auto& [row, kind] = GetParam();
    if (row.needs_root && ::geteuid() != 0) {
        GTEST_SKIP() << "only root can make this target (device node or file of another user)";
    }
    TempDir dir;
    const fs::path aside = dir / "a_part";
    // Opened to everyone just below, whatever the umask, so that a child running as nobody can put
    // its temporary here too.
    fs::create_directory(aside);
    ::chmod(aside.c_str(), 0777);
    const fs::path path = row.make(dir.path());
    // The path itself is examined, without following links, so that a link turned into a regular
    // file shows up as a changed type.
    const auto before = status_of(path, false);
    ASSERT_TRUE(before.has_value()) << path;
    if (S_ISCHR(before->st_mode)) {
        // A file system mounted with nodev lets root create the node but refuses to open it, so
        // opening is the real trial.
        const int fd = ::open(path.c_str(), O_WRONLY);
        if (fd < 0) {
            GTEST_SKIP() << "the temporary folder does not allow device nodes (nodev)";
        }
        ::close(fd);
    }
    // An empty receiver gives the test folder itself. It exists and is not a regular file, so no
    // new entry is expected and the owner checks at the end are skipped.
    const fs::path receiver = dir / row.receiver;
    const auto receiver_before = status_of(receiver, true);
    const std::vector<std::string> entries_before = dir.entries();
    const std::string content = sample_bytes();

    std::optional<FifoReader> reader;
    if (S_ISFIFO(before->st_mode)) {
        // Opening a FIFO for writing needs a reader at the other end, so the reader starts before
        // the write.
        reader.emplace(path);
    }
    std::string message;
    {
        // Lives only for the write; TMPDIR is back to its former state before the results are
        // examined.
        TempFolderSetting staging(aside);
        if (row.as_ordinary_user) {
            const test::NobodyRun run =
                test::run_as_nobody([&] { write_file_atomically(path, content, kind); });
            message = run.ran ? run.error : "the child failed";
        } else if (row.refusal) {
            message = project_error_message([&] { write_file_atomically(path, content, kind); });
        } else {
            // No message is collected here: an exception would leave the test body and fail it.
            write_file_atomically(path, content, kind);
        }
    }
    // Waits for the reader's thread, so the text is complete when it is compared.
    const std::string received = reader ? reader->finish() : "";

    const auto after = status_of(path, false);
    ASSERT_TRUE(after.has_value()) << path;
    // Only the type bits are compared here; permissions are checked further down, on the file that
    // received the bytes.
    EXPECT_EQ(before->st_mode & S_IFMT, after->st_mode & S_IFMT);
    EXPECT_EQ(before->st_rdev, after->st_rdev);
    // Whatever was staged under TMPDIR must be gone, after a refusal as well.
    EXPECT_TRUE(test::folder_names(aside).empty());
    if (row.refusal) {
        EXPECT_NE(std::string::npos, message.find(path.string())) << message;
        EXPECT_NE(std::string::npos, message.find(row.refusal)) << message;
        // A refused write may add nothing to the folder and remove nothing from it.
        EXPECT_EQ(entries_before, dir.entries());
        return;
    }
    EXPECT_EQ("", message);
    if (S_ISFIFO(before->st_mode)) {
        // A device swallows what it is given, so its bytes cannot be compared and it falls through
        // both branches.
        EXPECT_EQ(content, received);
    } else if (!S_ISCHR(before->st_mode)) {
        EXPECT_EQ(content, read_file(receiver));
    }
    std::vector<std::string> expected_entries = entries_before;
    if (!receiver_before) {
        expected_entries.push_back(row.receiver);
        // Listings are compared name by name, so the new file has to take its sorted place.
        std::sort(expected_entries.begin(), expected_entries.end());
    }
    EXPECT_EQ(expected_entries, dir.entries());
    if (receiver_before && S_ISREG(receiver_before->st_mode)) {
        const auto receiver_after = status_of(receiver, true);
        ASSERT_TRUE(receiver_after.has_value());
        EXPECT_EQ(receiver_before->st_uid, receiver_after->st_uid);
        EXPECT_EQ(receiver_before->st_gid, receiver_after->st_gid);
        EXPECT_EQ(receiver_before->st_mode, receiver_after->st_mode);
        // Replaced by another file when the owner could be kept; written into otherwise.
        EXPECT_EQ(row.as_ordinary_user, receiver_before->st_ino == receiver_after->st_ino);
    }
}

// Names such as FifoNamed and FolderUnnamed come from the row and the kind, which keeps them
// unique.
INSTANTIATE_TEST_SUITE_P(AtomicFile, HostileTargets,
                         ::testing::Combine(::testing::ValuesIn(kHostileTargets),
                                            ::testing::Values(Temporary::unnamed_where_supported,
                                                              Temporary::named)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Temporary::named ? "Named"
                                                                                 : "Unnamed");
                         });

TEST(AtomicFile, OnlyTheNamedTemporaryShowsInTheFolderWhileWriting) {
    for (const Temporary kind : {Temporary::unnamed_where_supported, Temporary::named}) {
        TempDir dir;
        std::vector<std::string> while_writing;
        write_file_atomically(
            dir / "f.json",
            [&](const TextSink& sink) {
                sink("texte");
                // Listed from inside the callback, while the temporary is open and the target does
                // not exist yet.
                while_writing = dir.entries();
            },
            kind);
        const bool named = kind == Temporary::named;
        // Fatal, because the code below indexes the first entry.
        ASSERT_EQ(named ? 1u : 0u, while_writing.size());
        if (named) {
            EXPECT_EQ(0u, while_writing[0].find(".bordereau-")) << while_writing[0];
        }
        EXPECT_EQ("texte", read_file(dir / "f.json"));
        EXPECT_EQ(std::vector<std::string>{"f.json"}, dir.entries());
    }
}

// A process killed half-way through a large write leaves neither its temporary nor a
// changed target: the handlers remove the named temporary, then the signal ends the process.
class KilledWhileWriting : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(KilledWhileWriting, LeavesNoTemporaryAndTheOldFile) {
    const auto [signal_number, target_exists] = GetParam();
    struct sigaction current {};
    ::sigaction(signal_number, nullptr, &current);
    // An ignored signal stays ignored across fork and exec, as when the tests run under nohup, and
    // the child would then never be ended by it.
    if (current.sa_handler == SIG_IGN) {
        GTEST_SKIP() << "the tests were started with this signal ignored";
    }
    TempDir dir;
    const fs::path target = dir / "cible.json";
    if (target_exists) {
        test::write_file(target, "ancien");
    }
    // The child writes to this pipe once its data is out. Nothing is written to the other, so the
    // child stays blocked reading it until the signal comes.
    int ready[2];
    int never[2];
    ASSERT_EQ(0, ::pipe(ready));
    ASSERT_EQ(0, ::pipe(never));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child closes the ends it does not use. If it kept the write end of the second pipe, its
    // read could not end even after the parent had gone.
    if (child == 0) {
        ::close(ready[0]);
        ::close(never[1]);
        const std::string chunk(1 << 16, 'x');
        try {
            write_file_atomically(
                target,
                [&](const TextSink& sink) {
                    for (int i = 0; i < 64; ++i) {
                        sink(chunk);
                    }
                    // Four megabytes in the temporary: tell the test, then wait to be killed.
                    (void)!::write(ready[1], "!", 1);
                    char byte;
                    (void)!::read(never[0], &byte, 1);
                    sink(chunk);
                },
                Temporary::named);
        } catch (...) {
            // _exit skips destructors, so the child's copy of TempDir does not act on the folder
            // the parent still uses.
            _exit(2);
        }
        _exit(0);
    }
    ::close(ready[1]);
    ::close(never[0]);
    char byte = 0;
    // The parent has closed its own write end, so a child that dies early gives 0 here and the
    // test fails instead of hanging.
    ASSERT_EQ(1, ::read(ready[0], &byte, 1));
    const std::vector<std::string> while_writing = dir.entries();
    // The child is blocked now, so the listing is stable: the temporary, plus the target if there
    // was one.
    EXPECT_EQ(target_exists ? 2u : 1u, while_writing.size());
    ::kill(child, signal_number);
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ::close(ready[0]);
    ::close(never[1]);
    // The process must die of the signal itself; one that cleaned up and then exited normally
    // would fail here.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(signal_number, WTERMSIG(status));
    if (target_exists) {
        EXPECT_EQ(std::vector<std::string>{"cible.json"}, dir.entries());
        EXPECT_EQ("ancien", read_file(target));
    } else {
        EXPECT_TRUE(dir.entries().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(AtomicFile, KilledWhileWriting,
                         ::testing::Values(std::make_tuple(SIGTERM, true),
                                           std::make_tuple(SIGINT, false),
                                           std::make_tuple(SIGHUP, true)));

// The type that a signal handler may write; volatile makes the waiting loop read it afresh each
// time.
volatile std::sig_atomic_t g_terminated = 0;

// The part of the test below that runs in a fresh process, where no AtomicFile has installed
// its handlers yet: the program's own SIGTERM handler comes first and must stay in charge.
[[noreturn]] void write_with_own_handler(const fs::path& target, int ready) {
    struct sigaction own {};
    own.sa_handler = [](int) { g_terminated = 1; };
    sigemptyset(&own.sa_mask);
    ::sigaction(SIGTERM, &own, nullptr);
    // SIGTERM is blocked before the write starts. Otherwise it could arrive between the test of
    // the flag and the wait, and the process would sleep on with the signal already spent.
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    // Receives the former mask and then loses SIGTERM. sigsuspend puts it in force and starts
    // waiting in a single step, so the signal can arrive only there.
    sigset_t unblocked;
    ::sigprocmask(SIG_BLOCK, &term, &unblocked);
    sigdelset(&unblocked, SIGTERM);
    try {
        write_file_atomically(
            target,
            [&](const TextSink& sink) {
                sink(std::string(1 << 20, 'x'));
                (void)!::write(ready, "!", 1);
                // sigsuspend returns after any handled signal, so the flag is tested again each
                // time.
                while (!g_terminated) {
                    ::sigsuspend(&unblocked);
                }
                // The handler only sets a flag; leaving the callback by an exception is what
                // unwinds the write and removes the temporary.
                throw std::runtime_error("arrêté");
            },
            Temporary::named);
    } catch (const std::runtime_error&) {
        // 7 marks this path, as against 0 for a write that went through and 3 for a failed exec.
        _exit(7);
    }
    _exit(0);
}

TEST(AtomicFile, HandlerThatTheProgramSetIsKept) {
    // The same test plays both parts: with the variable set it is the new process, and the call
    // below never returns.
    if (const char* target = std::getenv("BORDEREAU_TEST_OWN_HANDLER_TARGET")) {
        write_with_own_handler(target, std::atoi(std::getenv("BORDEREAU_TEST_OWN_HANDLER_FD")));
    }
    TempDir dir;
    const fs::path target = dir / "cible.json";
    test::write_file(target, "ancien");
    int ready[2];
    ASSERT_EQ(0, ::pipe(ready));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Exec gives a process without the handlers that earlier tests may have installed. The pipe's
    // descriptor stays open across it, so its number can be passed as text. The filter repeats the
    // name of this test, and the two must change together.
    if (child == 0) {
        ::close(ready[0]);
        ::setenv("BORDEREAU_TEST_OWN_HANDLER_TARGET", target.c_str(), 1);
        ::setenv("BORDEREAU_TEST_OWN_HANDLER_FD", std::to_string(ready[1]).c_str(), 1);
        ::execl("/proc/self/exe", "model_tests",
                "--gtest_filter=AtomicFile.HandlerThatTheProgramSetIsKept", nullptr);
        // Reached only if execl failed.
        _exit(3);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(1, ::read(ready[0], &byte, 1));
    // The old target and the named temporary beside it.
    EXPECT_EQ(2u, dir.entries().size());
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ::close(ready[0]);
    // Ended by its own handler's path, whose unwinding removed the temporary.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(7, WEXITSTATUS(status));
    EXPECT_EQ(std::vector<std::string>{"cible.json"}, dir.entries());
    EXPECT_EQ("ancien", read_file(target));
}

TEST(AtomicFile, ReasonsAreFrenchForEveryErrorNumber) {
    // Those a write can meet, each with words of its own.
    for (const int error :
         {ENOENT, EACCES, ENOSPC, EDQUOT,  EFBIG,  EROFS,  EISDIR, ENOTDIR, ENAMETOOLONG,
          ELOOP,  ENXIO,  ENODEV, ETXTBSY, EBUSY,  EEXIST, EXDEV,  EMLINK,  EMFILE,
          EIO,    EINTR,  EAGAIN, EPIPE,   ENOMEM, EINVAL, ESPIPE, ESTALE,  ENOTEMPTY}) {
        // Finding these words would mean that the number fell back on the general text.
        EXPECT_EQ(std::string::npos, french_reason(error).find("erreur syst\u00e8me"))
            << error << ": " << french_reason(error);
    }
    // The range runs past the numbers Linux assigns, so an unknown one must get a text too.
    for (int error = 1; error < 140; ++error) {
        const std::string reason = french_reason(error);
        EXPECT_FALSE(reason.empty()) << error;
        // The reason must not be the system library's own message passed through.
        EXPECT_NE(std::generic_category().message(error), reason) << error;
    }
    EXPECT_NE(french_reason(EBUSY), french_reason(ETXTBSY));
}

TEST(AtomicFile, PathsThatNameNoFileAreShownWhole) {
    TempDir dir;
    fs::create_directory(dir / "dossier");
    // A trailing slash leaves an empty file name, so a message built from that name alone would
    // show nothing between the quotes.
    for (const fs::path& path : {dir / "dossier/", dir / "absent/", dir / "dossier/.."}) {
        const std::string message =
            project_error_message([&] { write_file_atomically(path, "x"); });
        EXPECT_NE(std::string::npos, message.find("\u00ab " + path.string() + " \u00bb"))
            << message;
    }
    // An empty path has nothing to show, so the message has to say that there is no name.
    EXPECT_NE(std::string::npos,
              project_error_message([] { write_file_atomically("", "x"); }).find("aucun nom"));
    // The absent folder must not have been created by the attempt.
    EXPECT_EQ(std::vector<std::string>{"dossier"}, dir.entries());
}

} // namespace
} // namespace bordereau
