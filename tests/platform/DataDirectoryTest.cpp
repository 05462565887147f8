// The data directory is made and checked before a store opens in it; a failure says why,
// in the system's words.
#include "platform/storage/DataDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::PrepareDataDirectory;

namespace {

// Runs `prepare` in a child process (so limits and a lowered user stay there) and returns
// what it said.
std::string InChild(const std::function<void()>& setUp, const fs::path& dir) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        setUp();
        const std::string why = PrepareDataDirectory(dir);
        (void)!write(fds[1], why.data(), why.size());
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return out;
}

class DataDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "datadir-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        // Reachable by the unprivileged user of the permission cases.
        fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(root_ / "locked", fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }
    fs::path root_;
};

TEST_F(DataDirectoryTest, MadeWhenMissingAndLeftCleanAfterTheCheck) {
    const fs::path dir = root_ / "a" / "b";
    EXPECT_EQ(PrepareDataDirectory(dir), "");
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_EQ(PrepareDataDirectory(dir), ""); // and again, once it exists
}

TEST_F(DataDirectoryTest, EachFailureSaysWhy) {
    std::ofstream(root_ / "file") << "x";
    fs::create_directories(root_ / "locked");
    fs::permissions(root_ / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // Permissions do not bind the superuser: the child then runs as an unprivileged user.
    auto unprivileged = [] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(1);
    };
    // A write the file system refuses, as a full disk does: here through the size limit.
    auto noRoomToWrite = [] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit none{0, 0};
        setrlimit(RLIMIT_FSIZE, &none);
    };
    struct Case {
        const char* name;
        fs::path dir;
        std::function<void()> setUp;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a regular file", root_ / "file", [] {}, (root_ / "file").string() + " is not a directory"},
        {"below a regular file", root_ / "file" / "sub", [] {},
         "cannot create " + (root_ / "file" / "sub").string() + ": Not a directory"},
        {"no permission to write", root_ / "locked", unprivileged,
         "cannot write in " + (root_ / "locked").string() + ": Permission denied"},
        {"no permission to create", root_ / "locked" / "sub", unprivileged,
         "cannot create " + (root_ / "locked" / "sub").string() + ": Permission denied"},
        {"no room to write", root_ / "full", noRoomToWrite,
         "cannot write in " + (root_ / "full").string() + ": File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InChild(c.setUp, c.dir), c.expected);
    }
}

} // namespace
