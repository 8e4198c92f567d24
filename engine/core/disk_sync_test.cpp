#include "engine/core/disk_sync.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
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
        DiskSync::waitForAll();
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

// Until the writer has finished every hand-over, the spares it makes with each included
// (waitForAll would remove them).
void waitForTheWriter() {
    while (DiskSync::pending() != 0) std::this_thread::yield();
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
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
    // The spare files went with the wait: nothing of the writer's is left open or in the
    // folder.
    EXPECT_EQ(DiskSync::takeSpareFile(folder_.string()).fd, -1);
    for (const std::string& name : namesIn(folder_))
        EXPECT_FALSE(DiskSync::isSpareFileName(name)) << name;
    // Every number handed over is closed now (the test opened nothing since).
    for (int fd : fds) EXPECT_FALSE(isOpen(fd)) << fd;
    EXPECT_EQ(DiskSync::failures(), failuresBefore);
    for (const std::string& line : lines()) ADD_FAILURE() << line;
}

// After a sync the writer has two spare files ready in that folder, for the next saves
// there only, each handed over once: holding one byte (its page ready for the save's
// write), under names of their own that it keeps locked.
// A save writes one and swaps it with the file it replaces; after the hand-over the new
// file stands under the name, and once the writer is through, the old file and the spare
// nobody took are gone.
TEST_F(DiskSyncTest, SpareFilesAreSwappedWithTheFileTheyReplaceAndLeaveNothingBehind) {
    writeText(folder_ / "save", "old state");
    DiskSync::syncAndClose(writtenAndMoved("first", "text"), folder_.string());
    waitForTheWriter();
    EXPECT_EQ(DiskSync::takeSpareFile((folder_ / "elsewhere").string()).fd, -1);
    DiskSync::Spare spare = DiskSync::takeSpareFile(folder_.string());
    DiskSync::Spare other = DiskSync::takeSpareFile(folder_.string());
    ASSERT_GE(spare.fd, 0);
    ASSERT_GE(other.fd, 0);
    EXPECT_EQ(DiskSync::takeSpareFile(folder_.string()).fd, -1);
    EXPECT_NE(spare.path, other.path);
    for (const DiskSync::Spare* s : {&spare, &other}) {
        const std::filesystem::path path(s->path);
        EXPECT_EQ(path.parent_path(), folder_);
        EXPECT_TRUE(DiskSync::isSpareFileName(path.filename().string())) << s->path;
        struct stat st {};
        ASSERT_EQ(::fstat(s->fd, &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_size, 1);
        // Locked by the writer's open file: another process cleaning the folder keeps it.
        const int probe = ::open(s->path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(probe, 0);
        EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
        ::close(probe);
    }
    ::unlink(other.path.c_str());
    ::close(other.fd);

    ASSERT_EQ(::pwrite(spare.fd, "new state", 9, 0), 9);
    const std::string save = (folder_ / "save").string();
    ASSERT_EQ(::renameat2(AT_FDCWD, spare.path.c_str(), AT_FDCWD, save.c_str(), RENAME_EXCHANGE),
              0);
    EXPECT_EQ(readText(spare.path), "old state");
    DiskSync::syncSwapped(spare.fd, folder_.string(), save, spare.path);
    EXPECT_EQ(readText(save), "new state");
    DiskSync::waitForAll();
    EXPECT_FALSE(isOpen(spare.fd));
    EXPECT_EQ(namesIn(folder_), (std::vector<std::string>{"first", "save"}));
    EXPECT_EQ(readText(save), "new state");
    for (const std::string& line : lines()) ADD_FAILURE() << line;
}

// Spares that ended runs left behind (killed before they removed them) are removed when
// the writer next has none ready in their folder: empty ones and ones holding text alike,
// but not one that a running process holds locked, nor anything that only looks similar.
// A folder removed and made again is a new folder: its spares are made anew, and the left
// ones in it removed.
TEST_F(DiskSyncTest, SparesLeftByEndedRunsAreRemovedAndOnesInUseKept) {
    const std::string prefix(DiskSync::kSparePrefix);
    const std::filesystem::path folder = folder_ / "left";
    auto leaveBehind = [&] {
        std::filesystem::create_directories(folder);
        writeText(folder / (prefix + "999999.1"), "");
        writeText(folder / (prefix + "999999.2"), "an old save swapped out");
        writeText(folder / "disksync-spare.3", "a user's file");
        std::filesystem::create_directories(folder / (prefix + "folder"));
    };
    leaveBehind();
    writeText(folder / (prefix + "999998.1"), "being written");
    const int held = ::open((folder / (prefix + "999998.1")).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    auto handOver = [&] {
        const std::string temp = (folder / "kept.tmp").string();
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::rename(temp.c_str(), (folder / "kept").c_str()), 0);
        DiskSync::syncAndClose(fd, folder.string());
        waitForTheWriter();
    };
    // The writer's own spares, made after the clean-up.
    auto ownSpares = [&] {
        int count = 0;
        for (const std::string& name : namesIn(folder))
            count += name.starts_with(prefix + std::to_string(::getpid()) + ".");
        return count;
    };
    handOver();
    EXPECT_FALSE(std::filesystem::exists(folder / (prefix + "999999.1")));
    EXPECT_FALSE(std::filesystem::exists(folder / (prefix + "999999.2")));
    EXPECT_EQ(readText(folder / (prefix + "999998.1")), "being written");
    EXPECT_EQ(readText(folder / "disksync-spare.3"), "a user's file");
    EXPECT_TRUE(std::filesystem::is_directory(folder / (prefix + "folder")));
    EXPECT_EQ(ownSpares(), 2);
    ::close(held);

    std::filesystem::remove_all(folder);
    leaveBehind();
    handOver();
    EXPECT_FALSE(std::filesystem::exists(folder / (prefix + "999999.1")));
    EXPECT_FALSE(std::filesystem::exists(folder / (prefix + "999999.2")));
    EXPECT_EQ(ownSpares(), 2);
    const DiskSync::Spare spare = DiskSync::takeSpareFile(folder.string());
    ASSERT_GE(spare.fd, 0);
    EXPECT_TRUE(std::filesystem::exists(spare.path)) << "a spare of the removed folder";
    ::unlink(spare.path.c_str());
    ::close(spare.fd);
    DiskSync::waitForAll();
    EXPECT_EQ(ownSpares(), 0);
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
