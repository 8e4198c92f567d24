#include "framework/core/storage/system_helper.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/disk_sync.h"
#include "framework/core/storage/storage_test_folder.h"

namespace fs = std::filesystem;

namespace {

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

}  // namespace

TEST(SystemHelper, PathsComeFromTheDataFolder) {
    StorageTestFolder folder("paths");
    EXPECT_EQ(SystemHelper::documentsDirectory(), folder.path().string() + "/");
    EXPECT_EQ(SystemHelper::documentFilePath("actions.txt"), folder.file("actions.txt"));
}

TEST(SystemHelper, AtomicWritesReplaceWholeFilesAndLeaveNoTemporaryFile) {
    StorageTestFolder folder("atomic");
    const std::string target = folder.file("save.txt");
    ASSERT_TRUE(SystemHelper::writeStringToFile(target, "first version, rather long", false));
    ASSERT_TRUE(SystemHelper::saveStringToFile("second", target));
    EXPECT_EQ(readBytes(target), "second");
    ASSERT_TRUE(SystemHelper::writeStringToFile(target, " + more", true));
    EXPECT_EQ(readBytes(target), "second + more");

    const std::uint8_t bytes[] = {0, 1, 2, 255};
    ASSERT_TRUE(SystemHelper::writeBytesToFile(folder.file("image.png"), bytes, false));
    EXPECT_EQ(readBytes(folder.file("image.png")), std::string("\0\1\2\xFF", 4));

    for (const auto& entry : fs::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "save.txt" || name == "image.png") << name;
    }
}

TEST(SystemHelper, FailedWritesAnswerFalseWithAnErrorLineAndKeepTheOldFile) {
    StorageTestFolder folder("failed");
    engine::ConsoleCapture capture;
    // The folder does not exist.
    EXPECT_FALSE(SystemHelper::writeStringToFile(folder.file("missing/save.txt"), "x", false));
    EXPECT_TRUE(
        capture.contains(engine::LogType::Error, "[SystemHelper] writeStringToFile error: "));
    // The target is a folder that cannot be replaced.
    fs::create_directories(folder.path() / "taken" / "inside");
    EXPECT_FALSE(SystemHelper::saveStringToFile("x", folder.file("taken")));
    EXPECT_TRUE(fs::is_directory(folder.path() / "taken" / "inside"));
    EXPECT_FALSE(fs::exists(folder.path() / "tmpATMCSave_taken"));
    const std::uint8_t bytes[] = {1};
    EXPECT_FALSE(SystemHelper::writeBytesToFile(folder.file("taken"), bytes, false));
    EXPECT_TRUE(
        capture.contains(engine::LogType::Error, "[SystemHelper] writeBytesToFile error: "));
}

// A save of the rotation puts a new file in the old one's place (the old file, still
// reachable through a second link here, keeps its text), leaves no temporary name behind,
// reports the new file's time, and makes the data folder again when it has gone. The
// first save creates its file; with the writer thread's spares ready, the second is one
// of them, swapped in.
TEST(SystemHelper, SaveRotationWritesReplaceTheOldFileWhole) {
    StorageTestFolder folder("rotationwrite");
    const std::string target = folder.file("core.dmp.2.1");
    const timespec past{1, 0};
    ASSERT_TRUE(SystemHelper::saveStringToFileNewerThan("old state", target, past));
    ASSERT_EQ(::link(target.c_str(), folder.file("other link").c_str()), 0);
    StorageTestFolder::waitForTheWriter();
    std::vector<ino_t> spares;
    for (const std::string& name : folder.spareNames()) {
        struct stat st {};
        ASSERT_EQ(::stat(folder.file(name).c_str(), &st), 0);
        spares.push_back(st.st_ino);
    }
    ASSERT_EQ(spares.size(), 2u);

    // A last-write time later than the clock: the new file is made newer still.
    const timespec future{::time(nullptr) + 86400, 5};
    timespec written{};
    ASSERT_TRUE(
        SystemHelper::saveStringToFileNewerThan("new state", target, future, nullptr, &written));
    EXPECT_EQ(readBytes(target), "new state");
    EXPECT_EQ(readBytes(folder.file("other link")), "old state");
    EXPECT_EQ(written.tv_sec, future.tv_sec);
    EXPECT_EQ(written.tv_nsec, future.tv_nsec + 1);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, written.tv_sec);
    EXPECT_EQ(st.st_mtim.tv_nsec, written.tv_nsec);
    EXPECT_NE(std::find(spares.begin(), spares.end(), st.st_ino), spares.end())
        << "the save did not write into a spare";
    engine::DiskSync::waitForAll();
    ASSERT_EQ(::stat(folder.file("other link").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u) << "the old file is still linked under another name";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"core.dmp.2.1", "other link"}));

    // Longer, shorter and empty texts over the byte a spare holds ahead.
    for (const std::string& text : {std::string(9000, 'l'), std::string("s"), std::string()}) {
        ASSERT_TRUE(SystemHelper::saveStringToFileNewerThan("x", target, past));
        StorageTestFolder::waitForTheWriter();
        ASSERT_TRUE(SystemHelper::saveStringToFileNewerThan(text, target, past));
        EXPECT_EQ(readBytes(target), text);
    }

    fs::remove_all(folder.path());
    ASSERT_TRUE(SystemHelper::saveStringToFileNewerThan("after", target, past));
    EXPECT_EQ(readBytes(target), "after");
}

// A save into a spare that a file-size limit (or a full disk) cuts off answers false with
// the reason and leaves the old file in place; the spare with the partial text is gone.
TEST(SystemHelper, ASaveIntoASpareFailingAtAFileSizeLimitKeepsTheOldFile) {
    StorageTestFolder folder("sparelimit");
    const std::string target = folder.file("core.dmp.2.1");
    const timespec past{1, 0};
    ASSERT_TRUE(SystemHelper::saveStringToFileNewerThan("old state", target, past));
    StorageTestFolder::waitForTheWriter();
    ASSERT_EQ(folder.spareNames().size(), 2u);

    // A write past the limit fails with EFBIG instead of ending the process.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit limited = before;
    limited.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string error;
    const bool saved =
        SystemHelper::saveStringToFileNewerThan(std::string(5000, 'n'), target, past, &error);
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_NE(error.find("cannot write '" + target + "'"), std::string::npos) << error;
    EXPECT_EQ(readBytes(target), "old state");
    EXPECT_EQ(folder.spareNames().size(), 1u);
    engine::DiskSync::waitForAll();
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"core.dmp.2.1"});
}

TEST(SystemHelper, ReadsWholeFilesHonouringByteOrderMarks) {
    StorageTestFolder folder("read");
    struct Case {
        std::string bytes;
        std::optional<std::string> text;
    } cases[] = {
        {"plain \xC3\xA9", "plain \xC3\xA9"},
        {"\xEF\xBB\xBFwith mark", "with mark"},
        {std::string("\xFF\xFE"
                     "h\0\xE9\0",
                     6),
         "h\xC3\xA9"},
        {std::string("\xFE\xFF\0h\0\xE9", 6), "h\xC3\xA9"},
        {"", std::nullopt},
        {"\xEF\xBB\xBF", std::nullopt},
    };
    for (const auto& c : cases) {
        writeBytes(folder.file("f.txt"), c.bytes);
        EXPECT_EQ(SystemHelper::stringWithContentsOfFile(folder.file("f.txt")), c.text);
    }
}

TEST(SystemHelper, MissingOddAndUnreadablePathsReadAsNoneWithoutBlocking) {
    StorageTestFolder folder("odd");
    engine::ConsoleCapture capture;
    EXPECT_EQ(SystemHelper::stringWithContentsOfFile(folder.file("none.txt")), std::nullopt);
    EXPECT_TRUE(capture.contains("Did not find file (This message is harmless). ["));

    fs::create_directories(folder.path() / "dir");
    EXPECT_EQ(SystemHelper::stringWithContentsOfFile(folder.file("dir")), std::nullopt);
    // A pipe with no writer would block an ordinary read for ever.
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
    EXPECT_EQ(SystemHelper::stringWithContentsOfFile(folder.file("pipe")), std::nullopt);
    EXPECT_EQ(capture.count(engine::LogType::Error), 2u);
}

TEST(SystemHelper, RemoveFileAtPathDeletesFilesOnly) {
    StorageTestFolder folder("remove");
    writeBytes(folder.file("a"), "x");
    fs::create_directories(folder.path() / "d");
    SystemHelper::removeFileAtPath(folder.file("a"));
    SystemHelper::removeFileAtPath(folder.file("d"));
    SystemHelper::removeFileAtPath(folder.file("never"));
    EXPECT_FALSE(fs::exists(folder.path() / "a"));
    EXPECT_TRUE(fs::exists(folder.path() / "d"));
}
