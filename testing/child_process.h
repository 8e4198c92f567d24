#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// A child process for tests that run a program as a user would: its standard output and
// error go to files in a folder of its own, it runs without a display (headless whatever
// the test's environment), and it is killed if it outlives the object.
class ChildProcess {
  public:
    using Clock = std::chrono::steady_clock;
    // Generous: the machine may be loaded; every wait ends as soon as its event happens.
    static constexpr std::chrono::seconds kDefaultPatience{60};

    ChildProcess(const std::filesystem::path& folder, const std::string& program,
                 std::vector<std::string> args, std::chrono::seconds patience = kDefaultPatience);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    std::string out() const;
    std::string err() const;
    void signal(int sig) const;

    // Waits until the predicate holds or the process has ended; true if it holds.
    bool waitFor(const std::function<bool()>& predicate);
    bool hasExited();
    // The wait status once it has ended (bounded by the patience; killed after it, which
    // is reported as a test failure).
    int wait();

    // The exit status of a wait status; -1 when the process did not exit by itself.
    static int exitCode(int status);

  private:
    std::filesystem::path out_, err_;
    std::chrono::seconds patience_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool exited_ = false;
};

}  // namespace testsupport
