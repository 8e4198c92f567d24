#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

// The command line's autotest runs. Autoplay: once the bot has booted, the pool's check for
// objects returned twice is turned on and the bot is started (free play, as a test machine
// without a machine file starts it); after the given minutes of unscaled game time the
// application quits, and the run passes when neither the engine nor the framework logged an
// error line. Script: the named test script runs; the application quits when it has passed
// or failed, without waiting on the failure panel. Main thread only, except the log sink.
class AutotestRun {
  public:
    enum class Kind { None, Autoplay, Script };

    // Seconds of unscaled game time that the bot has to boot in.
    static constexpr double kBootTimeout = 120.0;

    AutotestRun(Kind kind, double minutes, std::string script);
    ~AutotestRun();
    AutotestRun(const AutotestRun&) = delete;
    AutotestRun& operator=(const AutotestRun&) = delete;

    bool active() const { return kind_ != Kind::None; }
    // Before each frame: starts the bot once it has booted, quits when the run is over.
    void beforeFrame();
    // After the run: prints the outcome and answers the exit status (0 passed, 1 failed).
    int finish();

  private:
    struct Errors {
        std::mutex mutex;
        std::vector<std::string> lines;
    };

    void start();
    void fail(std::string reason);

    Kind kind_;
    double seconds_;
    std::string script_;
    bool started_ = false;
    bool finished_ = false;
    bool passed_ = false;
    double startedAt_ = 0.0;
    std::string failure_;
    std::shared_ptr<Errors> errors_ = std::make_shared<Errors>();
};
