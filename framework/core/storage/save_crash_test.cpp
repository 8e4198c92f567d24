// A child process saves in a loop and is killed with SIGKILL at random moments; after
// every kill the next load must give a state that was saved completely, and never one
// older than a state an earlier run already loaded.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "engine/core/disk_sync.h"
#include "framework/core/storage/persistent_storage.h"
#include "framework/core/storage/storage_test_folder.h"

#ifndef SAVE_CRASH_CHILD
#define SAVE_CRASH_CHILD ""
#endif

namespace {

struct Child {
    pid_t pid = -1;
    int out = -1;
    std::string buffer;
    int lastGeneration = 0;
    int lines = 0;
    int loaded = -1;  // what the child reported it loaded; -1 before the report
    std::string outcome;

    // Reads what the child printed; waits at most timeoutMs for something new.
    void read(int timeoutMs) {
        pollfd p{out, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return;
        char chunk[4096];
        ssize_t n;
        while ((n = ::read(out, chunk, sizeof chunk)) > 0)
            buffer.append(chunk, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = buffer.find('\n')) != std::string::npos) {
            const std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            if (line.starts_with("loaded ")) {
                loaded = std::stoi(line.substr(7));
            } else if (line == "saved" || line == "failed") {
                outcome = line;
            } else {
                lastGeneration = std::stoi(line);
                ++lines;
            }
        }
    }
};

Child spawn(const std::string& folder, const char* mode = nullptr, const char* argument = nullptr) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, STDERR_FILENO);
        ::execl(SAVE_CRASH_CHILD, SAVE_CRASH_CHILD, folder.c_str(), mode, argument,
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    Child child;
    child.pid = pid;
    child.out = fds[0];
    return child;
}

// The generation of a completely saved state, or -1 for anything else.
int checkComplete(const PersistentStorage& store) {
    const int generation = store.intForKey("generation", -1);
    if (generation <= 0) return -1;
    const int count = 500 + generation % 500;
    if (static_cast<int>(store.allKeys().size()) != count + 1) return -1;
    const std::string filler(24, 'f');
    for (int i = 0; i < count; ++i) {
        const auto value = store.stringForKey("entry" + std::to_string(i));
        if (value != std::to_string(generation) + "_" + std::to_string(i) + "_" + filler) return -1;
    }
    return generation;
}

}  // namespace

TEST(SaveCrash, KilledMidSaveTheNextLoadGivesACompletelySavedState) {
    ASSERT_TRUE(::access(SAVE_CRASH_CHILD, X_OK) == 0)
        << "helper program missing: " << SAVE_CRASH_CHILD;
    StorageTestFolder folder("crash");
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> lines(1, 6);
    std::uniform_int_distribution<int> extraMicros(0, 15000);
    int previous = 0;
    constexpr int kKills = 60;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Child child = spawn(folder.path().string());
        ASSERT_GT(child.pid, 0);
        // Let it finish a few saves, then kill it at a random moment of the next ones.
        const int wanted = lines(random);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (child.lines < wanted && std::chrono::steady_clock::now() < deadline) child.read(100);
        std::this_thread::sleep_for(std::chrono::microseconds(extraMicros(random)));
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        child.read(0);
        ::close(child.out);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the helper ended by itself";
        ASSERT_GT(child.lines, 0) << "the helper saved nothing";
        ASSERT_GT(child.lastGeneration, previous);

        // Writes are atomic: a file under its final name is always a complete save; only
        // the temporary file of the interrupted write and the writer thread's spare files
        // (which no load reads) may be partial.
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("tmpATMCSave_") || engine::DiskSync::isSpareFileName(name))
                continue;
            auto file = PersistentStorage::storageFromString("0%$%");
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            EXPECT_TRUE(file->fillPrefMapAndVerify(bytes) && checkComplete(*file) != -1) << name;
        }

        auto store = PersistentStorage::storageFromSaveFile();
        bool verified = false;
        store->loadFromDisk([&](bool ok) { verified = ok; });
        ASSERT_TRUE(verified);
        const int loaded = checkComplete(*store);
        ASSERT_NE(loaded, -1) << "partial or mixed state";
        // One of the rotating files: at most four saves older than the last one reported
        // (files written within one tick of the file clock may look equally new), or the
        // one whose report the kill cut off.
        EXPECT_GE(loaded, child.lastGeneration - 4);
        EXPECT_LE(loaded, child.lastGeneration + 1);
        previous = loaded;
    }
    // The spare files the killed runs left go with the next run's first save.
    auto store = PersistentStorage::storageFromSaveFile();
    store->loadFromDisk([](bool) {});
    store->setInt("generation", previous + 1);
    store->save();
    engine::DiskSync::waitForAll();
    EXPECT_EQ(folder.spareNames(), std::vector<std::string>{});
}

// Kills at any moment of a run, its load included: a kill can leave a complete state in
// the temporary file of a write cut off before its rename. Every load, the child's and
// the checking one, must give a complete state at least as new as the previous load.
TEST(SaveCrash, KilledAtAnyMomentNoLoadIsOlderThanTheLoadBeforeIt) {
    ASSERT_TRUE(::access(SAVE_CRASH_CHILD, X_OK) == 0)
        << "helper program missing: " << SAVE_CRASH_CHILD;
    StorageTestFolder folder("crashorder");
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> lines(0, 3);
    std::uniform_int_distribution<int> extraMicros(0, 6000);
    int previous = 0;
    constexpr int kKills = 200;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Child child = spawn(folder.path().string(), "continue");
        ASSERT_GT(child.pid, 0);
        // Zero lines wanted: the kill may fall in the child's load or first save.
        const int wanted = lines(random);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        if (wanted > 0)
            while (child.lines < wanted && std::chrono::steady_clock::now() < deadline)
                child.read(100);
        std::this_thread::sleep_for(std::chrono::microseconds(extraMicros(random)));
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        child.read(0);
        ::close(child.out);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the helper ended by itself";
        if (child.loaded >= 0) {
            ASSERT_GE(child.loaded, previous) << "the child continued from an older state";
        }

        auto store = PersistentStorage::storageFromSaveFile();
        bool verified = false;
        store->loadFromDisk([&](bool ok) { verified = ok; });
        if (previous == 0 && !verified) continue;  // killed before the very first save
        ASSERT_TRUE(verified);
        const int loaded = checkComplete(*store);
        ASSERT_NE(loaded, -1) << "partial or mixed state";
        ASSERT_GE(loaded, previous) << "a load went back to an older state";
        ASSERT_GE(loaded, child.lastGeneration) << "a reported save was lost";
        previous = loaded;
    }
    EXPECT_GT(previous, kKills / 2);
}

// A run continues from a complete state found in a temporary file; its first save fails
// at a file-size limit. The state it continued from must still load afterwards.
TEST(SaveCrash, ASaveFailingAtAFileSizeLimitKeepsTheStateItContinuedFrom) {
    ASSERT_TRUE(::access(SAVE_CRASH_CHILD, X_OK) == 0)
        << "helper program missing: " << SAVE_CRASH_CHILD;
    StorageTestFolder folder("fsize");
    auto stateOf = [](int generation) {
        auto store = PersistentStorage::storageFromString("");
        store->setInt("generation", generation);
        const int count = 500 + generation % 500;
        const std::string filler(24, 'f');
        for (int i = 0; i < count; ++i)
            store->setString("entry" + std::to_string(i),
                             std::to_string(generation) + "_" + std::to_string(i) + "_" + filler);
        return std::string(store->scrambledSaveText());
    };
    auto write = [](const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    };
    write(folder.file("core.dmp.2.3"), stateOf(7));
    StorageTestFolder::setAge(folder.file("core.dmp.2.3"), 1);
    write(folder.file("tmpATMCSave_core.dmp.2.1"), stateOf(8));
    StorageTestFolder::setAge(folder.file("tmpATMCSave_core.dmp.2.1"), 5);

    Child child = spawn(folder.path().string(), "limited", "4096");
    ASSERT_GT(child.pid, 0);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    child.read(1000);
    ::close(child.out);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(child.loaded, 8);
    EXPECT_EQ(child.outcome, "failed") << "the limit did not stop the save";

    auto store = PersistentStorage::storageFromSaveFile();
    bool verified = false;
    store->loadFromDisk([&](bool ok) { verified = ok; });
    ASSERT_TRUE(verified);
    EXPECT_EQ(checkComplete(*store), 8);
}
