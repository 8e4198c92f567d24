// Fuzzes the configuration text reader and the command-line splitter: the script parser,
// the tool readers, the TAB lexer with its typed readers and placeholders, and the shared
// commands run on each parsed line through a bounded dispatch.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/random.h"
#include "framework/core/commands/command.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/commands/configuration_controller.h"
#include "framework/core/commands/randomness.h"
#include "framework/core/commands/shared_commands.h"
#include "framework/core/config/environment_controller.h"

namespace {

void setUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    CommandDispatch& d = CommandDispatch::dispatcher();
    SharedCommands::registerSharedCommands();
    // "run" looks up scene components, which a fuzz run has none of.
    d.registerFunction("run", [](Command& c) { (void)c.joinedArgs(1); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setUpOnce();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const auto scripts = ConfigurationController::parseConfigFile(text);
    (void)ConfigurationController::hackParse(text, "setenv", 2, true);
    (void)ConfigurationController::hackParse(text, "setenv", true, "bootstrap");
    (void)ConfigurationController::scriptNameFromLine(text);

    EnvironmentController::reset();
    EnvironmentController::addEnvironmentValueForKey(text, "fuzz");
    (void)EnvironmentController::animationCurveForKey("fuzz");
    (void)EnvironmentController::colorForKey("fuzz");
    (void)EnvironmentController::intListForKey("fuzz");
    (void)EnvironmentController::majorVersionString();
    (void)Randomness::numberOfRolls(text);
    (void)Randomness::diceSides(text);
    (void)Randomness::bonus(text);

    Command command;
    command.setCommand(text);
    for (int i = -1; i <= command.argCount(); ++i) {
        (void)command.intForArg(i);
        (void)command.floatForArg(i);
        (void)command.boolForArg(i);
        if (const auto field = command[i]) (void)Command::lexToken(*field);
    }
    (void)command.argForFlag("-x");
    (void)command.subCommand(1);
    command.recapitalize();
    (void)Command::lexToken(text);

    engine::Random::seed(7);
    CommandDispatch& d = CommandDispatch::dispatcher();
    for (const auto& [name, lines] : scripts) {
        d.pushCommandQueue();
        d.addCommands(lines);
        d.processCommandQueue(500);
        while (d.nextCommand()) {
        }
    }
    return 0;
}
