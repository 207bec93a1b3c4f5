#include "atomic_file.h"
#include "errors.h"
#include "price_row.h"
#include "project.h"
#include "project_file.h"
#include "temp_dir.h"
#include "test_files.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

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

Project sample_project(int rows) {
    Project p = startup_project();
    for (int i = 0; i < rows; ++i) {
        p.rows.push_back(make_row("Ma\u00e7onnerie " + std::to_string(i), "m\u00b2", 1.5 * i, 12.25));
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

    const Project q = sample_project(1);
    save_project(path, q);
    EXPECT_EQ(project_json(q, "\n"), read_file(path));
    EXPECT_EQ(std::vector<std::string>{"projet.json"}, dir.entries());
    EXPECT_EQ(project_json(q, "\n"), project_json(read_project(path), "\n"));
}

TEST(AtomicSave, MissingFolderFailsWithItsPath) {
    TempDir dir;
    const auto path = dir / "absent" / "projet.json";
    const std::string message = project_error_message([&] { save_project(path, sample_project(1)); });
    EXPECT_NE(std::string::npos, message.find(path.string())) << message;
    EXPECT_TRUE(dir.entries().empty());
}

TEST(AtomicSave, PathUnderARegularFileFails) {
    TempDir dir;
    test::write_file(dir / "fichier", "ancien");
    const auto path = dir / "fichier" / "projet.json";
    const std::string message = project_error_message([&] { save_project(path, sample_project(1)); });
    EXPECT_NE(std::string::npos, message.find(path.string())) << message;
    EXPECT_EQ("ancien", read_file(dir / "fichier"));
    EXPECT_EQ(std::vector<std::string>{"fichier"}, dir.entries());
}

TEST(AtomicSave, TargetThatIsAFolderIsLeftAsItWas) {
    TempDir dir;
    std::filesystem::create_directory(dir / "projet.json");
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
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_handler_);
    }
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*old_handler_)(int) = SIG_DFL;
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
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        message = project_error_message([&] { save_project(path, sample_project(5000)); });
    }
    EXPECT_NE(std::string::npos, message.find(path.string())) << message;
    EXPECT_EQ(old_text, read_file(path));
    EXPECT_EQ(std::vector<std::string>{"projet.json"}, dir.entries());
}

TEST(AtomicSave, ReadOnlyFolderKeepsTheOldFile) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    TempDir dir;
    const auto path = dir / "projet.json";
    save_project(path, sample_project(1));
    const std::string old_text = read_file(path);
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_exec);
    const std::string message = project_error_message([&] { save_project(path, sample_project(3)); });
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    EXPECT_NE(std::string::npos, message.find(path.string())) << message;
    EXPECT_EQ(old_text, read_file(path));
    EXPECT_EQ(std::vector<std::string>{"projet.json"}, dir.entries());
}

TEST(AtomicFile, TemporaryBesideTheTargetRemovedUnlessCommitted) {
    TempDir dir;
    const auto target = dir / "cible.json";
    test::write_file(target, "ancien");
    std::filesystem::path temp;
    {
        AtomicFile file(target);
        temp = file.temp_path();
        EXPECT_EQ(target, file.target());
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
        AtomicFile file(target);
        test::write_file(file.temp_path(), "nouveau");
        file.commit();
    }
    EXPECT_EQ("nouveau", read_file(target));
    EXPECT_EQ(std::vector<std::string>{"cible.json"}, dir.entries());
}

TEST(AtomicFile, WriteFileAtomicallyWritesBytesAsGiven) {
    TempDir dir;
    const std::string content("a\r\nb\nc\0d\u00e9", 10);
    write_file_atomically(dir / "f.bin", content);
    EXPECT_EQ(content, read_file(dir / "f.bin"));
    write_file_atomically(dir / "f.bin", "");
    EXPECT_EQ("", read_file(dir / "f.bin"));
    EXPECT_EQ(std::vector<std::string>{"f.bin"}, dir.entries());
}

TEST(AtomicFile, FrenchReasons) {
    EXPECT_NE(std::string::npos, french_reason(EACCES).find("permission refus\u00e9e"))
        << french_reason(EACCES);
    EXPECT_NE(std::string::npos, french_reason(ENOSPC).find("disque"))
        << french_reason(ENOSPC);
    EXPECT_NE(french_reason(ENOENT), french_reason(EACCES));
    EXPECT_FALSE(french_reason(ENOENT).empty());
}

} // namespace
} // namespace bordereau
