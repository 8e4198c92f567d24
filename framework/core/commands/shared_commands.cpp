/*
 * Implements the built-in script commands as functions that the dispatcher calls with a parsed
 * command. Field 0 is the command name and arguments start at field 1, so a count below 2 means no
 * argument. Handlers write environment values, post notifications or hand further lines back to
 * the dispatcher. Lines put in a freshly pushed queue run before the rest of the caller's queue,
 * while lines added without one go to the end of the running queue.
 */
#include "framework/core/commands/shared_commands.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/value.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/commands/configuration_controller.h"
#include "framework/core/commands/randomness.h"
#include "framework/core/config/command_text.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/util/logic_evaluator.h"

namespace {

LogicEvaluator& evaluator() {
    static LogicEvaluator shared;
    return shared;
}

// The error is set first because the log line reads it back, by then with the raw line added, as
// in "syntax error :: setEnv".
void syntaxError(Command& command) {
    command.setError("syntax error");
    ZDebug::LogWarning("[SharedCommands] " + command.error());
}

// An absent value stores the key without a value instead of leaving the old one. Both parameters
// are text and the value comes first, so swapped arguments would still compile.
void store(std::optional<std::string_view> value, std::string_view key) {
    EnvironmentController::addEnvironmentValueForKey(value, key);
}

// The shortest text that reads back as the same single-precision number.
std::string floatText(float value) {
    char buffer[32];
    // to_chars writes no closing zero, so the text is cut at the end pointer it returns.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void runScript(Command& command) {
    if (command.argCount() < 2) {
        syntaxError(command);
        return;
    }
    const std::string name(*command[1]);
    static const std::vector<std::string> kNoLines;
    ConfigurationController* configuration = ConfigurationController::instance();
    const std::vector<std::string>& lines =
        configuration ? configuration->scriptWithName(name) : kNoLines;
    // A missing controller, an unknown name and a script without lines all end here, before
    // arguments are stored.
    if (lines.empty()) {
        ZDebug::LogError("[SharedCommands] cannot find script: " + name);
        command.setError("cannot find script: " + name);
        return;
    }
    CommandDispatch& dispatch = CommandDispatch::dispatcher();
    // A script that is already running in this chain of calls would run for ever.
    const std::vector<std::string> chain = dispatch.runningScripts();
    // Only scripts still under way count: one that has finished may run again, while ping > pong >
    // ping is stopped here.
    if (std::find(chain.begin(), chain.end(), name) != chain.end()) {
        std::string path;
        for (const auto& script : chain) path += (path.empty() ? "" : " > ") + script;
        ZDebug::LogError("[SharedCommands] the script " + name + " is already running (" + path +
                         "); not running it again");
        command.setError("script already running: " + name);
        return;
    }
    // The queue carries the script's name, so a nested run can find it in the chain. It has to be
    // pushed before the lines are added, or they would land in the caller's queue.
    dispatch.pushScriptQueue(name);
    // Queued ahead of the script's own lines so that they see the new arguments: "run inner first
    // second" leads to "setArgs first second". Without arguments, the argv values of an earlier
    // call stay.
    if (command.argCount() > 2) dispatch.addCommand("setArgs\t" + command.joinedArgs(2));
    dispatch.addCommands(lines);
}

void addCommand(Command& command) {
    if (command.argCount() < 2) {
        syntaxError(command);
        return;
    }
    CommandDispatch::dispatcher().addCommand(command.joinedArgs(1));
}

void evaluate(Command& command) {
    if (command.argCount() < 3) {
        syntaxError(command);
        return;
    }
    const int value = SharedCommands::evaluateString(*command[1]);
    store(std::to_string(value), *command[2]);
}

void setArgs(Command& command) {
    // Field 1 goes to argv0 and field 2 to argv1; slots beyond the given fields are not cleared.
    for (int i = 1; i < command.argCount(); ++i) store(*command[i], "argv" + std::to_string(i - 1));
}

void setExternalURL(Command& command) {
    // Brings back the script's letter case before the fields are read, since links can depend on
    // it.
    command.recapitalize();
    if (command.argCount() < 2) {
        syntaxError(command);
        return;
    }
    // Starts as an empty text, which is what other marketplaces store. A listed marketplace whose
    // field is missing replaces it with no value, so the key then reads as unset.
    std::optional<std::string_view> value = std::string_view();
    switch (EnvironmentController::marketplace()) {
        case EnvironmentMarketplace::iOS:
            value = command[2];
            break;
        case EnvironmentMarketplace::tvOS:
            value = command[3];
            break;
        case EnvironmentMarketplace::GooglePlay:
            value = command[4];
            break;
        case EnvironmentMarketplace::Amazon:
            value = command[5];
            break;
        default:
            break;
    }
    store(value, *command[1]);
}

void setEnv(Command& command) {
    if (command.argCount() < 2) {
        syntaxError(command);
        return;
    }
    store(command[2], *command[1]);
}

// A setter that stores under prefix + name.
CommandDispatch::Handler prefixedSetter(std::string prefix) {
    // The closure owns its prefix, which ends in a blank: "enemy health " and "boss" give the key
    // "enemy health boss".
    return [prefix = std::move(prefix)](Command& command) {
        if (command.argCount() < 2) {
            syntaxError(command);
            return;
        }
        store(command[2], prefix + std::string(*command[1]));
    };
}

void postNotification(Command& command) {
    if (command.argCount() < 2) {
        syntaxError(command);
        return;
    }
    const std::string name(*command[1]);
    if (const auto payload = command[2]) {
        NotificationServer::instance().postNotification(name, engine::Value(std::string(*payload)));
    } else {
        NotificationServer::instance().postNotification(name);
    }
}

// Collects the fields of one branch and queues them as a new line. The first "else" ends the true
// part, so it belongs to the outermost "if"; a false condition can lead into another "if" placed
// after it.
void branch(Command& command) {
    if (command.argCount() < 3) {
        syntaxError(command);
        return;
    }
    const int value = SharedCommands::evaluateString(*command[1]);
    std::vector<std::string> fields;
    if (value != 0) {
        for (int i = 2; i < command.argCount(); ++i) {
            const std::string lower = CommandText::lower(*command[i]);
            if (lower == "else") break;
            if (lower == "then") continue;
            fields.emplace_back(*command[i]);
        }
    } else {
        int i = 2;
        while (i < command.argCount() && CommandText::lower(*command[i]) != "else") ++i;
        // Steps over the "else". Without one, i already equals the field count and nothing is
        // collected.
        for (++i; i < command.argCount(); ++i) fields.emplace_back(CommandText::trim(*command[i]));
    }
    if (fields.empty()) return;
    CommandDispatch& dispatch = CommandDispatch::dispatcher();
    dispatch.pushCommandQueue();
    dispatch.addCommand(Command::joinArgs(fields));
}

void roll(Command& command) {
    if (command.argCount() != 3) {
        syntaxError(command);
        return;
    }
    const std::string key(*command[2]);
    const auto total = Randomness::rollWithDice(*command[1], key);
    // rollWithDice stores the single dice under numbered keys such as dmg_0, so only the total is
    // left to store here. A refused roll comes back empty.
    if (!total) {
        command.setError("syntax error");
        ZDebug::LogWarning("[SharedCommands] cannot roll '" + std::string(*command[1]) +
                           "': a die needs at least one side "
                           "and a roll at most " +
                           std::to_string(Randomness::kMaxDice) +
                           " dice :: " + command.rawCommand());
        return;
    }
    store(std::to_string(*total), key);
}

void randomRange(Command& command) {
    if (command.argCount() < 4) {
        syntaxError(command);
        return;
    }
    const float value = engine::Random::range(command.floatForArg(1), command.floatForArg(2));
    store(floatText(value), *command[3]);
}

}  // namespace

void SharedCommands::registerSharedCommands() {
    CommandDispatch& d = CommandDispatch::dispatcher();
    d.registerFunction("run", runScript);
    d.registerFunction("addCommand", addCommand);
    d.registerFunction("evaluate", evaluate);
    d.registerFunction("setArgs", setArgs);
    d.registerFunction("setExternalURL", setExternalURL);
    d.registerFunction("setEnv", setEnv);
    // These names share setEnv's handler, so an array such as 1|2 is stored as plain text and its
    // type is not checked here.
    d.registerFunction("setGlobal", setEnv);
    d.registerFunction("setconfig", setEnv);
    d.registerFunction("setconfigStringArray", setEnv);
    d.registerFunction("setConfigIntArray", setEnv);
    d.registerFunction("setConfigFloatArray", setEnv);
    d.registerFunction("sethealth", prefixedSetter("enemy health "));
    d.registerFunction("setdamage", prefixedSetter("bullet damage "));
    d.registerFunction("setinterval", prefixedSetter("bullet interval "));
    d.registerFunction("setdelay", prefixedSetter("bullet delay "));
    d.registerFunction("setvolume", prefixedSetter("sound volume "));
    d.registerFunction("setsound", prefixedSetter("sound key "));
    d.registerFunction("postNotification", postNotification);
    d.registerFunction("echo", [](Command&) {});
    d.registerFunction("if", branch);
    d.registerFunction("roll", roll);
    d.registerFunction("randomRange", randomRange);
}

int SharedCommands::evaluateString(std::string_view raw) {
    return evaluator().evaluateString(raw, [](const std::string& name) {
        // "yes" and "no" are decided before the store is asked, so keys of those names cannot
        // change them.
        if (name == "yes") return 1;
        if (name == "no") return 0;
        const int value = EnvironmentController::intForKey(CommandText::lower(name));
        // The floor applies to the setting, not to the result: with lives at -2, the expression
        // lives + 1 gives 1.
        return value < 0 ? 0 : value;
    });
}
