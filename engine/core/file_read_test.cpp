#include "engine/core/file_read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Whatever stands at the path, the reader answers at once: a pipe with no writer, a
// folder and a file above the limit are refused with the reason, nothing is read past
// the limit, and a missing file is told apart from an unreadable one.
TEST(FileReadTest, OnlyRegularFilesWithinTheLimitAreRead) {
    const fs::path folder =
        fs::temp_directory_path() / ("file_read_test_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "folder");
    std::ofstream(folder / "ten", std::ios::binary) << "0123456789";
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);

    const engine::FileRead ten = engine::readRegularFile(folder / "ten", 10);
    ASSERT_TRUE(ten.bytes);
    EXPECT_EQ(*ten.bytes, "0123456789");
    EXPECT_TRUE(ten.error.empty());

    const struct {
        const char* name;
        std::size_t limit;
        bool missing;
        const char* error;
    } refused[] = {{"missing", 100, true, ""},
                   {"ten", 9, false, "it is larger than 9 bytes"},
                   {"folder", 100, false, "it is not a regular file"},
                   {"pipe", 100, false, "it is not a regular file"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const engine::FileRead read = engine::readRegularFile(folder / c.name, c.limit);
        EXPECT_FALSE(read.bytes);
        EXPECT_EQ(read.missing, c.missing);
        EXPECT_EQ(read.error, c.error);
    }
    fs::remove_all(folder);
}
