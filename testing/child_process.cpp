/*
 * Starts a program with posix_spawn, its output going to files, and follows it by polling waitpid.
 * The constructor leaves the process id, or -1 when the start failed. hasExited collects the ended
 * child once and keeps its status, and exited_ then stops wait and the destructor from killing or
 * collecting it again. waitFor is the shared loop: it polls a condition and the child's end
 * together until the patience runs out.
 */
#include "testing/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace testsupport {

namespace {
// A file that can't be opened gives an empty text. While the child runs, the result is what it has
// written so far.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& folder, const std::string& program,
                           std::vector<std::string> args, std::chrono::seconds patience)
    : out_(folder / "stdout.txt"), err_(folder / "stderr.txt"), patience_(patience) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of `all`, which must stay unchanged until the spawn. By
    // convention the first one is the program itself.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // Tests only the start of each entry; the equals sign keeps variables whose names merely
        // begin the same way.
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0)
            env.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // After a failed spawn the id is unspecified, so it is set to the value that started() reports
    // as false.
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    // The kill can't be caught, so the wait after it ends and leaves no zombie.
    if (pid_ > 0 && !exited_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

std::string ChildProcess::out() const {
    return readFile(out_);
}

std::string ChildProcess::err() const {
    return readFile(err_);
}

void ChildProcess::signal(int sig) const {
    ::kill(pid_, sig);
}

bool ChildProcess::waitFor(const std::function<bool()>& predicate) {
    const auto until = Clock::now() + patience_;
    while (Clock::now() < until) {
        if (predicate()) return true;
        // Asks once more after the end, since the child may have written its last output between
        // the first check and its exit.
        if (hasExited()) return predicate();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool ChildProcess::hasExited() {
    if (exited_) return true;
    // With WNOHANG the call returns 0 while the child still runs, so this never blocks.
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    return exited_;
}

int ChildProcess::wait() {
    // A predicate that never holds makes the loop run until the child ends or the patience is used
    // up.
    waitFor([] { return false; });
    if (!exited_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
        exited_ = true;
        ADD_FAILURE() << "the process did not end";
    }
    return status_;
}

int ChildProcess::exitCode(int status) {
    // A child that called exit(3) gives 3; one ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
