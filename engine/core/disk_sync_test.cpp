#include "engine/core/disk_sync.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/console.h"

namespace {

using engine::Console;
using engine::DiskSync;

class DiskSyncTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("arcade-disk-sync-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        Console::setSink([this](engine::LogType, std::string_view text) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(text);
        });
    }
    void TearDown() override {
        Console::setSink({});
        std::filesystem::remove_all(folder_);
    }

    // A file written under a temporary name and moved under `name`, still open.
    int writtenAndMoved(const std::string& name, const std::string& text) {
        const std::string temp = (folder_ / (name + ".tmp")).string();
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        EXPECT_EQ(::rename(temp.c_str(), (folder_ / name).c_str()), 0);
        return fd;
    }
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

    std::filesystem::path folder_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

bool isOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// Many more files than may wait at once: every hand-over returns (waiting for the oldest
// when the writer is behind), and after waitForAll each file, and each replaced file
// handed over with it, was closed by the writer (also those removed from the folder in the
// meantime), nothing is left pending and nothing failed.
TEST_F(DiskSyncTest, EveryFileHandedOverIsSyncedAndClosedByTheWriter) {
    const std::uint64_t failuresBefore = DiskSync::failures();
    std::vector<int> fds;
    for (int i = 0; i < 3 * static_cast<int>(DiskSync::kMaxPending); ++i) {
        const std::string name = "file" + std::to_string(i);
        int replaced = -1;
        if (i % 2 == 1) {
            // Every other file replaces one, already out of the folder but still open.
            const std::string old = (folder_ / (name + ".old")).string();
            replaced = ::open(old.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(replaced, 0);
            ASSERT_EQ(::unlink(old.c_str()), 0);
            fds.push_back(replaced);
        }
        const int fd = writtenAndMoved(name, "text " + std::to_string(i));
        fds.push_back(fd);
        DiskSync::syncAndClose(fd, folder_.string(), replaced);
        // Some are gone again before (or while) the writer comes to them.
        if (i % 3 == 2) ::unlink((folder_ / name).c_str());
        EXPECT_LE(DiskSync::pending(), DiskSync::kMaxPending);
    }
    DiskSync::waitForAll();
    EXPECT_EQ(DiskSync::pending(), 0u);
    // The writer's spare files may have taken some of the numbers again.
    for (int spare; (spare = DiskSync::takeSpareFile(folder_.string())) >= 0;) ::close(spare);
    // Every number handed over is closed now (the test opened nothing since).
    for (int fd : fds) EXPECT_FALSE(isOpen(fd)) << fd;
    EXPECT_EQ(DiskSync::failures(), failuresBefore);
    for (const std::string& line : lines()) ADD_FAILURE() << line;
}

// After a sync the writer has unnamed files ready in that folder, for the next saves
// there only, each handed over once; they can be written and given a name.
TEST_F(DiskSyncTest, TheWriterMakesSpareUnnamedFilesForTheFolderOfTheLastSync) {
    DiskSync::syncAndClose(writtenAndMoved("first", "text"), folder_.string());
    DiskSync::waitForAll();
    EXPECT_EQ(DiskSync::takeSpareFile((folder_ / "elsewhere").string()), -1);
    const int spare = DiskSync::takeSpareFile(folder_.string());
    if (spare < 0) GTEST_SKIP() << "the file system of " << folder_ << " has no unnamed files";
    const int second = DiskSync::takeSpareFile(folder_.string());
    EXPECT_GE(second, 0);
    EXPECT_NE(second, spare);
    EXPECT_EQ(DiskSync::takeSpareFile(folder_.string()), -1);
    ::close(second);
    struct stat st {};
    ASSERT_EQ(::fstat(spare, &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_nlink, 0u);
    EXPECT_EQ(::write(spare, "spare", 5), 5);
    const std::string self = "/proc/self/fd/" + std::to_string(spare);
    const std::string named = (folder_ / "named").string();
    ASSERT_EQ(::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW), 0);
    ::close(spare);
    EXPECT_EQ(std::filesystem::file_size(named), 5u);
    for (const std::string& line : lines()) ADD_FAILURE() << line;
}

// A file that cannot be flushed (a pipe here) is reported and counted; the writer goes on
// with the next file, which is flushed and closed as usual.
TEST_F(DiskSyncTest, AFailedFlushIsReportedAndTheWriterGoesOn) {
    const std::uint64_t failuresBefore = DiskSync::failures();
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    DiskSync::syncAndClose(pipeFds[1], folder_.string());
    const int good = writtenAndMoved("after", "still saved");
    DiskSync::syncAndClose(good, folder_.string());
    DiskSync::waitForAll();
    ::close(pipeFds[0]);

    EXPECT_EQ(DiskSync::failures(), failuresBefore + 1);
    const auto logged = lines();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("[DiskSync] A saved file could not be flushed to disk"),
              std::string::npos)
        << logged[0];
    EXPECT_FALSE(isOpen(good));
}

}  // namespace
