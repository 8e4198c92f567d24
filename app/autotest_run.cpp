/*
 * Runs one autoplay or test script inside the application's frame loop and turns its result into
 * an exit status. The constructor installs the error collector for autoplay, beforeFrame polls
 * until the bot has booted, then start hands over to the bot or its script runner. The end comes
 * from the clock, from the runner's callback or from fail, and each sets finished_ and asks the
 * application to quit. finish then weighs the outcome together with the collected error lines, so
 * it belongs after the last frame.
 */
#include "app/autotest_run.h"

#include <cstdio>
#include <string>
#include <utility>

#include "engine/core/application.h"
#include "engine/core/console.h"
#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "framework/presentation/pool/object_factory.h"
#include "framework/services/autotest/autotest_controller.h"
#include "framework/services/autotest/autotest_script_controller.h"

AutotestRun::AutotestRun(Kind kind, double minutes, std::string script)
    : kind_(kind), seconds_(minutes * 60.0), script_(std::move(script)) {
    // A script run collects no lines, so only its callback or a failure decides its verdict.
    if (kind_ != Kind::Autoplay) return;
    // Every error line of the engine and the framework, whatever the console prints.
    engine::Console::setSink([errors = errors_](engine::LogType type, std::string_view line) {
        if (type != engine::LogType::Error) return;
        // The closure shares ownership of the list, and the lock is needed because lines may be
        // logged off the main thread.
        std::lock_guard lock(errors->mutex);
        errors->lines.emplace_back(line);
    });
}

AutotestRun::~AutotestRun() {
    if (kind_ == Kind::Autoplay) engine::Console::setSink({});
}

void AutotestRun::fail(std::string reason) {
    failure_ = std::move(reason);
    finished_ = true;
    engine::Application::quit();
}

// Dereferences the bot unchecked: beforeFrame calls this only after finding one that has booted.
void AutotestRun::start() {
    AutotestController* bot = engine::findObjectOfType<AutotestController>();
    started_ = true;
    startedAt_ = engine::Time::unscaledTimeAsDouble();
    if (kind_ == Kind::Autoplay) {
        if (ObjectFactory* factory = engine::findObjectOfType<ObjectFactory>())
            factory->checkForDoubleRepooling = true;
        engine::Console::info("[Autotest] Autoplay for " + engine::format::general(seconds_) +
                              " seconds");
        bot->tryStart();
        return;
    }
    AutotestScriptController* runner = bot->scriptController();
    if (runner == nullptr) {
        fail("the bot has no script runner");
        return;
    }
    // Set before runTest, so that a test failing at once is still reported. The first result
    // stands.
    runner->onTestFinished = [this](bool passed, const std::string& error) {
        if (finished_) return;
        passed_ = passed;
        if (!passed) failure_ = "test " + script_ + " failed: " + error;
        finished_ = true;
        engine::Application::quit();
    };
    runner->host = bot->host;
    runner->appNumber = std::to_string(bot->appNumber);
    runner->gameName = bot->gameName;
    engine::Console::info("[Autotest] Running test script " + script_);
    runner->runTest(script_);
}

void AutotestRun::beforeFrame() {
    if (kind_ == Kind::None || finished_) return;
    const double now = engine::Time::unscaledTimeAsDouble();
    if (!started_) {
        AutotestController* bot = engine::findObjectOfType<AutotestController>();
        if (bot != nullptr && bot->didBoot) {
            start();
        } else if (now > kBootTimeout) {
            fail("the autotest bot did not boot (is the framework scene loaded?)");
        }
        return;
    }
    // With 10 minutes, seconds_ is 600: a bot started at 4 s stops on the first frame at 604 s or
    // later.
    if (kind_ == Kind::Autoplay && now - startedAt_ >= seconds_) {
        passed_ = true;
        finished_ = true;
        engine::Application::quit();
    }
}

int AutotestRun::finish() {
    if (kind_ == Kind::None) return 0;
    if (kind_ == Kind::Autoplay) engine::Console::setSink({});
    // A quit from elsewhere leaves neither a result nor a reason, and counts as a failure.
    if (!finished_ && failure_.empty()) failure_ = "the run was stopped before it ended";
    std::vector<std::string> errors;
    {
        std::lock_guard lock(errors_->mutex);
        errors = errors_->lines;
    }
    if (!failure_.empty()) {
        std::fprintf(stderr, "[Autotest] FAILED: %s\n", failure_.c_str());
        passed_ = false;
    }
    // Overrides a pass that beforeFrame granted for reaching the time limit.
    if (!errors.empty()) {
        std::fprintf(stderr, "[Autotest] FAILED: %zu error lines:\n", errors.size());
        for (const std::string& line : errors) std::fprintf(stderr, "  %s\n", line.c_str());
        passed_ = false;
    }
    if (passed_) std::fprintf(stderr, "[Autotest] PASSED\n");
    return passed_ ? 0 : 1;
}
