/*
 * Checks that saving a project replaces the target as a whole or leaves its old bytes, with no
 * temporary left in the folder either way. The tests go through save_project first, then directly
 * through AtomicFile, write_file_atomically and write_all. Failures are provoked for real, by
 * absent folders, a lowered file size limit, or permissions met by a child process that runs as an
 * ordinary user. Each is then judged by the error message, the bytes on disk and the listing of
 * the folder.
 */
#include "as_nobody.h"
#include "model/atomic_file.h"
#include "model/price_row.h"
#include "model/project.h"
#include "model/project_file.h"
#include "project_errors.h"
#include "temp_dir.h"
#include "test_files.h"
#include "json/errors.h"
#include "json/system_text.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bordereau {
namespace {

using test::project_error_message;
using test::read_file;
using test::TempDir;

// Different row counts give different JSON, which is how the tests tell an old file from a new
// one. The names and units hold letters outside ASCII, so the encoding is exercised too.
Project sample_project(int rows) {
    Project p = startup_project();
    for (int i = 0; i < rows; ++i) {
        p.rows.push_back(
            make_row("Ma\u00e7onnerie " + std::to_string(i), "m\u00b2", 1.5 * i, 12.25));
    }
    return p;
}

TEST(AtomicSave, WritesTheProjectFileAndLeavesNothingElse) {
    TempDir dir;
    const auto path = dir / "projet.json";
    const Project p = sample_project(3);
    save_project(path, p);
    EXPECT_EQ(project_json(p, "\n"), read_file(path));
    EXPECT_EQ(std::vector<std::string>{"projet.json"}, dir.entries());

    // Shorter than the first project, so that a tail of the longer text would show if the file
    // were overwritten in place.
    const Project q = sample_project(1);
    save_project(path, q);
    EXPECT_EQ(project_json(q, "\n"), read_file(path));
    EXPECT_EQ(std::vector<std::string>{"projet.json"}, dir.entries());
    // Reading the file back and writing it out again must give the same text, so nothing is lost
    // on the way through read_project.
    EXPECT_EQ(project_json(q, "\n"), project_json(read_project(path), "\n"));
}

TEST(AtomicSave, MissingFolderFailsWithItsPath) {
    TempDir dir;
    const auto path = dir / "absent" / "projet.json";
    const std::string message =
        project_error_message([&] { save_project(path, sample_project(1)); });
    EXPECT_NE(std::string::npos, message.find(path.string())) << message;
    // The save must not create the absent parent folder either.
    EXPECT_TRUE(dir.entries().empty());
}

TEST(AtomicSave, PathUnderARegularFileFails) {
    TempDir dir;
    test::write_file(dir / "fichier", "ancien");
    const auto path = dir / "fichier" / "projet.json";
    const std::string message =
        project_error_message([&] { save_project(path, sample_project(1)); });
    EXPECT_NE(std::string::npos, message.find(path.string())) << message;
    // The regular file that stands where a folder was needed must not be touched by the attempt.
    EXPECT_EQ("ancien", read_file(dir / "fichier"));
    EXPECT_EQ(std::vector<std::string>{"fichier"}, dir.entries());
}

TEST(AtomicSave, TargetThatIsAFolderIsLeftAsItWas) {
    TempDir dir;
    std::filesystem::create_directory(dir / "projet.json");
    // A file inside makes it visible if the save were to remove the folder and put something else
    // under its name.
    test::write_file(dir / "projet.json" / "dedans", "x");
    const std::string message =
        project_error_message([&] { save_project(dir / "projet.json", sample_project(2)); });
    EXPECT_NE(std::string::npos, message.find("projet.json")) << message;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "projet.json"));
    EXPECT_EQ("x", read_file(dir / "projet.json" / "dedans"));
    EXPECT_EQ(std::vector<std::string>{"projet.json"}, dir.entries());
}

// Lowers the file size limit so that writing more than `bytes` fails with EFBIG, as a
// full disk would fail it half-way; restores the limit and the signal on destruction.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process. Once it is ignored, the write returns EFBIG
        // instead, so this must come before the limit is lowered.
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        // Only the soft limit changes; with the hard limit left alone, a process without
        // privileges can raise it again on destruction.
        lowered.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        // Undone in the reverse order, so that the signal is still ignored for as long as the low
        // limit holds.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_handler_);
    }
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*old_handler_)(int) = SIG_DFL;
    // Stays false if the limit could not be lowered; the test must check it, or the save would
    // simply succeed.
    bool ok_ = false;
};

TEST(AtomicSave, WriteFailingHalfWayKeepsTheOldFile) {
    TempDir dir;
    const auto path = dir / "projet.json";
    const Project old_project = sample_project(2);
    save_project(path, old_project);
    const std::string old_text = read_file(path);
    std::string message;
    {
        // The limit binds the whole process, test output sent to a file included, so the block
        // ends it before the checks run.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        // Even at one byte a row, 5000 rows go past 4096 bytes, so the failure comes after part of
        // the text may have been written.
        message = project_error_message([&] { save_project(path, sample_project(5000)); });
    }
    EXPECT_NE(std::string::npos, message.find(path.string())) << message;
    EXPECT_EQ(old_text, read_file(path));
    EXPECT_EQ(std::vector<std::string>{"projet.json"}, dir.entries());
}

// Saves `project` to `path` in a child process running as an ordinary user (the tests
// may run as root, whom permissions do not bind). True when the save was refused with a
// message naming the path.
bool refused_to_ordinary_user(const std::filesystem::path& path, const Project& project) {
    const test::NobodyRun run = test::run_as_nobody([&] { save_project(path, project); });
    // A child that could not run counts as no refusal, and so does a save that succeeded, since
    // its empty error text cannot hold the path.
    return run.ran && run.error.find(path.string()) != std::string::npos;
}

TEST(AtomicSave, ReadOnlyFolderKeepsTheOldFile) {
    TempDir dir;
    const auto path = dir / "projet.json";
    save_project(path, sample_project(1));
    const std::string old_text = read_file(path);
    namespace fs = std::filesystem;
    // Other users may enter and list the folder but not write to it, so the child can reach the
    // file but cannot create a temporary beside it.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    const bool refused = refused_to_ordinary_user(path, sample_project(3));
    // Write permission comes back before the checks, since without it an ordinary owner could not
    // remove what the folder holds.
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_TRUE(refused);
    EXPECT_EQ(old_text, read_file(path));
    EXPECT_EQ(std::vector<std::string>{"projet.json"}, dir.entries());
}

// A rename could replace a read-only file in a writable folder; a save must not.
TEST(AtomicSave, ReadOnlyFileIsNotReplaced) {
    TempDir dir;
    const auto path = dir / "projet.json";
    save_project(path, sample_project(1));
    const std::string old_text = read_file(path);
    namespace fs = std::filesystem;
    // With the folder open to everyone, the mode of the file itself is the only thing left that
    // can cause the refusal.
    fs::permissions(dir.path(), fs::perms::all);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(refused_to_ordinary_user(path, sample_project(3)));
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(old_text, read_file(path));
    EXPECT_EQ(std::vector<std::string>{"projet.json"}, dir.entries());
}

TEST(AtomicSave, ThroughASymbolicLinkTheFileItPointsToIsReplaced) {
    TempDir dir;
    const auto real = dir / "projet.json";
    const auto link = dir / "raccourci.json";
    save_project(real, sample_project(1));
    // The link holds a bare name, which is resolved from the folder of the link and not from the
    // current one.
    std::filesystem::create_symlink(real.filename(), link);
    const Project p = sample_project(2);
    save_project(link, p);
    // A rename onto the link's own name would turn it into a regular file and leave projet.json
    // with its old text.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(project_json(p, "\n"), read_file(real));
    EXPECT_EQ((std::vector<std::string>{"projet.json", "raccourci.json"}), dir.entries());
}

TEST(AtomicSave, LongestFileNamesSave) {
    TempDir dir;
    // A temporary named by adding to this name would pass the limit, so its name has to be made
    // some other way.
    const auto path = dir / (std::string(250, 'a') + ".json"); // 255 bytes, the usual limit
    const Project p = sample_project(1);
    save_project(path, p);
    EXPECT_EQ(project_json(p, "\n"), read_file(path));
}

TEST(AtomicSave, NameWithANulByteIsRefused) {
    TempDir dir;
    // The null is added as a single char because a literal would end there. System calls stop at
    // it as well, and would take this name for "projet".
    const std::string name = std::string("projet") + '\0' + "x.json";
    const std::string message =
        project_error_message([&] { save_project(dir / name, sample_project(1)); });
    EXPECT_NE(std::string::npos, message.find("caractère nul")) << message;
    EXPECT_TRUE(dir.entries().empty());
}

TEST(AtomicFile, TemporaryBesideTheTargetRemovedUnlessCommitted) {
    TempDir dir;
    const auto target = dir / "cible.json";
    test::write_file(target, "ancien");
    std::filesystem::path temp;
    {
        // The scope ends without commit, so the destructor alone has to remove the temporary.
        AtomicFile file(target, Temporary::named);
        temp = file.temp_path();
        EXPECT_EQ(target, file.target());
        // A rename works only within one file system, hence a temporary in the same folder as the
        // target.
        EXPECT_EQ(dir.path(), temp.parent_path());
        EXPECT_NE(target, temp);
        EXPECT_TRUE(std::filesystem::is_regular_file(temp));
        EXPECT_EQ(0u, std::filesystem::file_size(temp));
        test::write_file(temp, "nouveau");
    }
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_EQ("ancien", read_file(target));
    EXPECT_EQ(std::vector<std::string>{"cible.json"}, dir.entries());
    {
        AtomicFile file(target, Temporary::named);
        test::write_file(file.temp_path(), "nouveau");
        // After commit the temporary bears the target's name, and the destructor must leave it
        // there.
        file.commit();
    }
    EXPECT_EQ("nouveau", read_file(target));
    EXPECT_EQ(std::vector<std::string>{"cible.json"}, dir.entries());
}

TEST(AtomicFile, WriteFileAtomicallyWritesBytesAsGiven) {
    TempDir dir;
    // The length is spelled out because the literal holds a null: eight single bytes, then two for
    // the accented letter in UTF-8.
    const std::string content("a\r\nb\nc\0d\u00e9", 10);
    write_file_atomically(dir / "f.bin", content);
    EXPECT_EQ(content, read_file(dir / "f.bin"));
    // Empty content is still a write: the file must end up empty, not keep its former bytes.
    write_file_atomically(dir / "f.bin", "");
    EXPECT_EQ("", read_file(dir / "f.bin"));
    EXPECT_EQ(std::vector<std::string>{"f.bin"}, dir.entries());
}

TEST(AtomicFile, WriteAllWritesEveryByteOrGivesTheReason) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Less than a pipe holds, so that nothing needs to read while it is written.
    const std::string bytes = "début" + std::string(5000, 'x') + "fin";
    EXPECT_EQ(write_all(ends[1], bytes), 0);
    ::close(ends[1]);
    // One byte more than was sent, so that a surplus byte from write_all would be read and fail
    // the comparison.
    std::string read_back(bytes.size() + 1, '\0');
    std::size_t got = 0;
    // A read may return less than it was asked for, so the loop goes on until 0, which a pipe
    // gives once its write end is closed.
    for (ssize_t n; (n = ::read(ends[0], read_back.data() + got, read_back.size() - got)) > 0;) {
        got += static_cast<std::size_t>(n);
    }
    ::close(ends[0]);
    EXPECT_EQ(read_back.substr(0, got), bytes);

    // On Linux each write to this device fails with ENOSPC, a full disk without having to fill
    // one.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    // The error number is the return value itself, with 0 for success.
    EXPECT_EQ(write_all(full, "x"), ENOSPC);
    ::close(full);
}

TEST(AtomicFile, FrenchReasons) {
    EXPECT_NE(std::string::npos, french_reason(EACCES).find("permission refus\u00e9e"))
        << french_reason(EACCES);
    EXPECT_NE(std::string::npos, french_reason(ENOSPC).find("disque")) << french_reason(ENOSPC);
    EXPECT_NE(french_reason(ENOENT), french_reason(EACCES));
    EXPECT_FALSE(french_reason(ENOENT).empty());
}

} // namespace
} // namespace bordereau
