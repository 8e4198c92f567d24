/*
 * Runs the current executable again with a test filter, blocks until it ends and returns the text
 * it left in a temporary file. The file's name travels through an environment variable, which the
 * filtered test has to read. Once the child has been waited for, the file is removed whether it
 * succeeded or not.
 */
#include "testing/child_test_process.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern char** environ;

std::string runTestInChildProcess(const std::string& testName, const std::string& fileVariable) {
    // The process id keeps parallel test programs apart, the counter the calls within one: the
    // names end in _0, _1 and so on.
    static std::atomic<int> calls{0};
    const std::string file =
        (std::filesystem::temp_directory_path() /
         ("child_test_" + std::to_string(::getpid()) + "_" + std::to_string(calls++)))
            .string();
    // Placed first, so a lookup from the start meets it before an inherited entry of the same
    // name.
    std::vector<std::string> env = {fileVariable + "=" + file};
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    // Built only when `env` is complete, as growing it could move the strings these pointers lead
    // into.
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    // On Linux this link names the running binary, whatever the working directory.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=" + testName;
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
        ADD_FAILURE() << "could not start " << self;
        return {};
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the child process running " << testName << " failed";
        std::filesystem::remove(file);
        return {};
    }
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    return text;
}
