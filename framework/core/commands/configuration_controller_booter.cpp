/*
 * Loads the configuration and runs its boot script in batches spread over frames, then reports
 * back through the stored completion. bootstrap() keeps the callback and starts a routine, which
 * waits a frame before loading, before starting the script and before each look at the queue.
 */
#include "framework/core/commands/configuration_controller_booter.h"

#include <utility>

#include "framework/core/commands/command_dispatch.h"
#include "framework/core/commands/configuration_controller.h"
#include "framework/core/log/zdebug.h"

void ConfigurationControllerBooter::bootstrap(Completion completion) {
    complete_ = std::move(completion);
    ZDebug::LogBlue("[CONFIGBOOTER] running config boot script...");
    startRoutine(configurationStep());
}

engine::Routine ConfigurationControllerBooter::configurationStep() {
    co_await engine::nextFrame();
    // Without a controller the step cannot complete (the read logged the missing class).
    ConfigurationController* configuration = ConfigurationController::instance();
    if (!configuration) co_return;
    configuration->loadConfiguration();
    co_await engine::nextFrame();
    CommandDispatch::bootstrapScripts(queueMax);
    while (true) {
        co_await engine::nextFrame();
        // Checked before running a batch, so completion comes in a later frame than the last
        // batch.
        if (!CommandDispatch::dispatcher().hasCommandsToProcess()) break;
        CommandDispatch::go(queueMax);
    }
    // The member is emptied before the call, so a completion that calls bootstrap() again does not
    // have its new callback overwritten.
    Completion done = std::exchange(complete_, nullptr);
    if (done) done();
}
