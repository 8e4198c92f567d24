// Fuzzes command lines that nest: each input line runs through the shared commands, where
// "if" and "addCommand" queue the rest of their line again, so long inputs reach deep
// chains. Each input must finish quickly however it nests.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/console.h"
#include "engine/core/random.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/commands/shared_commands.h"
#include "framework/core/config/environment_controller.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        engine::Console::setLevel(engine::LogLevel::None);
        SharedCommands::registerSharedCommands();
        return true;
    }();
    (void)ready;
    EnvironmentController::reset();
    engine::Random::seed(7);
    CommandDispatch::splitAndExecute(std::string_view(reinterpret_cast<const char*>(data), size));
    while (CommandDispatch::dispatcher().nextCommand()) {
    }
    return 0;
}
