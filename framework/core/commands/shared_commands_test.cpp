/*
 * Runs command lines through the shared dispatcher and reads the outcome from the environment
 * store, the captured console, the dispatcher's last command and a "log" command that the fixtures
 * register. One fixture covers commands that need no scene; the other adds a
 * ConfigurationController with a small script text, so that "run" has scripts to find. Lines are
 * executed at once, so expectations can follow directly. Fields are split at tabs and lines are
 * lower-cased before handlers see them, which is why expected values are in lower case, apart from
 * links.
 */
#include "framework/core/commands/shared_commands.h"

#include <gtest/gtest.h>

#include <charconv>

#include "engine/core/console.h"
#include "engine/core/random.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/commands/command_tester.h"
#include "framework/core/commands/configuration_controller.h"
#include "framework/core/commands/randomness.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"

namespace {

using EC = EnvironmentController;

class SharedCommandsTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        SharedCommands::registerSharedCommands();
        CommandDispatch::dispatcher().registerFunction(
            "log", [this](Command& c) { log.emplace_back(c.joinedArgs(1)); });
        // A fixed seed makes the random draws the same in each run of a test.
        engine::Random::seed(1234);
    }

    static void run(std::string_view line) { CommandDispatch::execute(line); }
    // Refers to the dispatcher's current command, which the next executed line replaces. After a
    // batch, or after an "if" that queued a branch, this is the line processed last, not the one
    // passed in.
    static const Command& last() { return CommandDispatch::dispatcher().theCommand(); }
    // Gives the same "(none)" for an absent key and for a key stored without a value. Tests that
    // must tell the two apart look into the global layer instead.
    static std::string value(std::string_view key) {
        return EC::stringForKey(key).value_or("(none)");
    }

    std::vector<std::string> log;
};

// Each line is checked three ways: it succeeds, the value is found by the lower-case key, and that
// key sits in the global layer. For example, "sethealth", "Boss" and "40" must give "enemy health
// boss" with 40.
TEST_F(SharedCommandsTest, SettersWriteTheGlobalLayerInLowerCase) {
    struct Case {
        std::string line;
        std::string key;
        std::string expected;
    };
    const Case cases[] = {
        {"setEnv\tBig Key\tSome Value", "big key", "some value"},
        {"SETGLOBAL\tg\t1", "g", "1"},
        {"setconfig\tc\t2", "c", "2"},
        {"setconfigStringArray\tnames\tA|B", "names", "a|b"},
        {"setConfigIntArray\tints\t1|2", "ints", "1|2"},
        {"setConfigFloatArray\tfloats\t0.5|2", "floats", "0.5|2"},
        {"sethealth\tBoss\t40", "enemy health boss", "40"},
        {"setdamage\tlaser\t3", "bullet damage laser", "3"},
        {"setinterval\tlaser\t0.2", "bullet interval laser", "0.2"},
        {"setdelay\tlaser\t1", "bullet delay laser", "1"},
        {"setvolume\tmusic\t0.8", "sound volume music", "0.8"},
        {"setsound\tjump\tSFX_Jump", "sound key jump", "sfx_jump"},
    };
    EC::globalEnvironment();  // the first layer, then an inner one: writes still go to the global
                              // layer
    EC::push();
    for (const Case& c : cases) {
        run(c.line);
        EXPECT_TRUE(last().success()) << c.line;
        EXPECT_EQ(value(c.key), c.expected) << c.line;
        EXPECT_EQ(EC::globalEnvironment().count(c.key), 1u) << c.line;
    }
    // The layer pushed before the loop is still empty, so none of the setters wrote to the
    // innermost layer.
    EXPECT_EQ(EC::environment().size(), 0u);
}

// The second line takes the value away but not the key. The count of 1 proves that the entry is
// still there, which the empty lookup alone could not show.
TEST_F(SharedCommandsTest, SetterWithoutValueStoresAKeyWithoutValue) {
    run("setEnv\tk\tv");
    run("setEnv\tk");
    EXPECT_FALSE(EC::stringForKey("k").has_value());
    ASSERT_EQ(EC::globalEnvironment().count("k"), 1u);
    EXPECT_FALSE(EC::globalEnvironment().at("k").has_value());
}

TEST_F(SharedCommandsTest, SyntaxErrorsMarkTheCommandAndAreLogged) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    // Each line has a field count its handler refuses. "roll" appears twice because it wants
    // exactly three fields, so both two and four are wrong.
    const std::string lines[] = {
        "setEnv",           "sethealth",         "run",           "if\tx",
        "roll\t2d6",        "roll\t1\t2\t3",     "evaluate\t1",   "addCommand",
        "postNotification", "randomRange\t1\t2", "setExternalURL"};
    for (const std::string& line : lines) {
        run(line);
        EXPECT_FALSE(last().success()) << line;
        // The error carries the line as it was written, with its capitals, not the lower-cased
        // form that handlers work on.
        EXPECT_EQ(last().error(), "syntax error :: " + line) << line;
        EXPECT_TRUE(
            capture.contains(engine::LogType::Warning, "[SharedCommands] syntax error :: " + line))
            << line;
    }
    // Processing goes on after a failed line.
    CommandDispatch::execute(std::vector<std::string>{"setEnv", "setEnv\tafter\tyes"});
    // The first line of the batch fails and the second still stores its value, which reads as
    // true.
    EXPECT_TRUE(EC::boolForKey("after"));
}

// Only tabs separate fields, so "b c" is one argument. The shorter second call replaces argv0 and
// leaves argv1 alone.
TEST_F(SharedCommandsTest, SetArgsStoresEachFieldUntilTheFirstMissing) {
    run("setArgs\tA\tb c");
    EXPECT_EQ(value("argv0"), "a");
    EXPECT_EQ(value("argv1"), "b c");
    run("setArgs\tz");
    EXPECT_EQ(value("argv0"), "z");
    EXPECT_EQ(value("argv1"), "b c");  // earlier values stay
}

TEST_F(SharedCommandsTest, SetExternalURLKeepsTheScriptsLetterCase) {
    // After the key come four links in a fixed order: iOS, tvOS, Google Play and Amazon. Their
    // capitals must survive, although the key is looked up in lower case.
    const std::string line =
        "setExternalURL\tStoreLink\thttps://A/ios\thttps://A/TV\thttps://A/Play\thttps://A/Amz";
    const std::pair<std::string, std::string> cases[] = {
        {"ios", "https://A/ios"},
        {"tvos", "https://A/TV"},
        {"Google", "https://A/Play"},
        {"amazon", "https://A/Amz"},
        {"steam", ""},
    };
    // The same line runs for each marketplace and picks another field. "steam" has no field of its
    // own, so it stores an empty text.
    for (const auto& [market, expected] : cases) {
        EC::addEnvironmentValueForKey(market, "marketplaceForLinking");
        run(line);
        EXPECT_EQ(value("storelink"), expected) << market;
    }
    EC::addEnvironmentValueForKey("amazon", "marketplaceForLinking");
    // Amazon's link would be field 5, but this line ends at field 2. The key therefore gets no
    // value, unlike the empty text stored for "steam".
    run("setExternalURL\tshort\tios-only");
    EXPECT_FALSE(EC::stringForKey("short").has_value());
}

// With lives at 3, lives * 2 + 1 is 7. In the second expression "no" is 0, "yes" is 1 and the
// unset name is 0, which adds up to 1.
TEST_F(SharedCommandsTest, EvaluateAndIf) {
    run("setEnv\tlives\t3");
    run("evaluate\tlives * 2 + 1\tresult");
    EXPECT_EQ(value("result"), "7");
    run("evaluate\tno + yes + missing\tflags");
    EXPECT_EQ(value("flags"), "1");

    struct Case {
        std::string line;
        std::vector<std::string> expected;
    };
    // The cases show that "then" may be left out or written in capitals, that an unset name counts
    // as false, and that blanks around a field of the false part are trimmed. A true condition
    // with nothing between "then" and "else" runs nothing, rather than falling through to the
    // false part.
    const Case cases[] = {
        {"if\tlives > 2\tthen\tlog\ttrue branch\telse\tlog\tfalse branch", {"true branch"}},
        {"if\tlives > 5\tthen\tlog\ttrue branch\telse\tlog\t false branch ", {"false branch"}},
        {"if\tmissing\tlog\ttrue\telse\tlog\tmissing reads 0", {"missing reads 0"}},
        {"if\tlives\tTHEN\tlog\tno else", {"no else"}},
        {"if\tmissing\tlog\tno else", {}},
        {"if\tlives\tthen\telse\tlog\tfalse", {}},
        {"if\tyes\tlog\tyes is 1", {"yes is 1"}},
    };
    for (const Case& c : cases) {
        log.clear();
        run(c.line);
        EXPECT_EQ(log, c.expected) << c.line;
    }
}

// If the branch were added to the end of the running queue, "next" would be logged first.
TEST_F(SharedCommandsTest, BranchRunsBeforeTheRestOfItsQueue) {
    CommandDispatch::execute(std::vector<std::string>{"if\tyes\tlog\tbranch", "log\tnext"});
    EXPECT_EQ(log, (std::vector<std::string>{"branch", "next"}));
}

// The added line goes behind the two that are already waiting, so it is logged last. The blanks
// around "late" are gone by then.
TEST_F(SharedCommandsTest, AddCommandAppendsToTheRunningQueue) {
    CommandDispatch::execute(
        std::vector<std::string>{"addCommand\tlog\t  late  ", "log\tfirst", "log\tsecond"});
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "late"}));
}

// An unknown command does not stop the batch: the third line is still logged, and no value is
// stored along the way.
TEST_F(SharedCommandsTest, EchoAndUnknownCommandsDoNothing) {
    CommandDispatch::execute(
        std::vector<std::string>{"echo\tanything\tat all", "noSuchCommand\tx", "log\tdone"});
    EXPECT_EQ(log, (std::vector<std::string>{"done"}));
    EXPECT_TRUE(EC::globalEnvironment().empty());
}

TEST_F(SharedCommandsTest, RollStoresEachDieAndTheTotal) {
    struct Case {
        std::string dice;
        int count;
        int sides;
        int bonus;
    };
    // Blanks and a capital D are accepted. Without a count before the "d" no die is thrown, so
    // "d6+2" totals just its bonus of 2. "0d0" has no sides but is accepted too, because there is
    // no die to throw.
    const Case cases[] = {
        {"2d6+3", 2, 6, 3}, {"3d4-1", 3, 4, -1}, {" 1 D 20 ", 1, 20, 0}, {"4", 0, 0, 0},
        {"d6", 0, 6, 0},    {"d6+2", 0, 6, 2},   {"0d0", 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Randomness::numberOfRolls(c.dice), c.count) << c.dice;
        EXPECT_EQ(Randomness::diceSides(c.dice), c.sides) << c.dice;
        EXPECT_EQ(Randomness::bonus(c.dice), c.bonus) << c.dice;
        // Clears the numbered dice of the case before, which would otherwise break the check that
        // no die follows the last one.
        EC::reset();
        run("roll\t" + c.dice + "\tdmg");
        ASSERT_TRUE(last().success()) << c.dice;
        int sum = 0;
        // Dice are numbered from 0, so 3d4-1 fills dmg_0 to dmg_2 with 1 to 4 each, and its total
        // lies between 2 and 11.
        for (int i = 0; i < c.count; ++i) {
            const int die = EC::intForKey("dmg_" + std::to_string(i));
            EXPECT_GE(die, 1) << c.dice;
            EXPECT_LE(die, c.sides) << c.dice;
            sum += die;
        }
        // The first number past the count must be absent, which shows that no extra die was
        // stored.
        EXPECT_FALSE(EC::stringForKey("dmg_" + std::to_string(c.count)).has_value()) << c.dice;
        EXPECT_EQ(value("dmg"), std::to_string(sum + c.bonus)) << c.dice;
    }
}

TEST_F(SharedCommandsTest, RollRefusesDiceWithoutSidesAndHugeCounts) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    // The first three ask for dice without a usable side; the last two ask for more dice than
    // allowed, with 1001 just over the limit.
    for (const std::string dice : {"2d0", "2d", "2d-1", "99999999d6", "1001d6"}) {
        EC::reset();
        run("roll\t" + dice + "\tdmg");
        EXPECT_FALSE(last().success()) << dice;
        EXPECT_EQ(last().error(), "syntax error :: roll\t" + dice + "\tdmg");
        // A refused roll leaves nothing behind, neither a total nor some of its dice.
        EXPECT_TRUE(EC::globalEnvironment().empty()) << dice;
    }
    EXPECT_EQ(capture.count(engine::LogType::Warning), 5u);
    EXPECT_TRUE(capture.contains("[SharedCommands] cannot roll '2d0'"));

    // 1000 dice are the most allowed. The last one has number 999, and with two sides each the
    // total lies between 1000 and 2000.
    run("roll\t1000d2\tmany");
    EXPECT_TRUE(last().success());
    EXPECT_TRUE(EC::stringForKey("many_999").has_value());
    EXPECT_GE(EC::intForKey("many"), 1000);
    EXPECT_LE(EC::intForKey("many"), 2000);
}

TEST_F(SharedCommandsTest, RandomRangeStoresATextThatReadsBackExactly) {
    // Equal ends leave a single possible result, so the exact text can be compared.
    run("randomRange\t0.5\t0.5\tfixed");
    EXPECT_EQ(value("fixed"), "0.5");
    run("randomRange\tx\ty\tempty");  // unreadable ends read 0
    EXPECT_EQ(value("empty"), "0");
    // Repeats the draw to cover many different numbers. The whole text must parse, and the store
    // must read the same float from it as from_chars does.
    for (int i = 0; i < 200; ++i) {
        run("randomRange\t-2\t1e3\tr");
        const std::string text = value("r");
        float parsed = 0.0f;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
        ASSERT_EQ(result.ptr, text.data() + text.size()) << text;
        EXPECT_EQ(EC::floatForKey("r"), parsed) << text;
        EXPECT_GE(parsed, -2.0f);
        EXPECT_LE(parsed, 1000.0f);
    }
}

TEST_F(SharedCommandsTest, RegistersTheTwentyTwoCommands) {
    CommandDispatch& d = CommandDispatch::dispatcher();
    // SetUp has already registered the commands, so the registry is emptied first; otherwise the
    // check would pass even if this second call did nothing.
    d.clearCommandRegistry();
    SharedCommands::registerSharedCommands();
    const char* names[] = {"run",
                           "addcommand",
                           "evaluate",
                           "setargs",
                           "setexternalurl",
                           "setenv",
                           "setglobal",
                           "setconfig",
                           "setconfigstringarray",
                           "setconfigintarray",
                           "setconfigfloatarray",
                           "sethealth",
                           "setdamage",
                           "setinterval",
                           "setdelay",
                           "setvolume",
                           "setsound",
                           "postnotification",
                           "echo",
                           "if",
                           "roll",
                           "randomrange"};
    // The names are asked for in lower case although several are registered with capitals, so the
    // lookup must not depend on letter case.
    for (const char* name : names) EXPECT_TRUE(d.hasFunction(name)) << name;
}

// Chains of "if" and "addCommand" thousands deep (each level queues the rest of its line)
// stop at the nesting bound with one error line naming the command; shallow chains run.
TEST_F(SharedCommandsTest, DeepNestingStopsAtTheBoundWithAnErrorNamingTheCommand) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    struct Case {
        std::string level;
        std::string name;
    };
    for (const Case& c : {Case{"if\t1\t", "if"}, Case{"addCommand\t", "addcommand"}}) {
        SCOPED_TRACE(c.name);
        log.clear();
        std::string shallow;
        // Each level wraps the rest of the line, as in "if 1 if 1 log reached", so fifty levels
        // must unwrap one after another before the log line runs.
        for (int i = 0; i < 50; ++i) shallow += c.level;
        run(shallow + "log\treached");
        EXPECT_EQ(log, std::vector<std::string>{"reached"});

        // Created after the shallow run and anew for each case, so the single expected error can
        // only come from the deep line.
        engine::ConsoleCapture capture;
        std::string deep;
        for (int i = 0; i < 20000; ++i) deep += c.level;
        run(deep + "log\treached");
        EXPECT_EQ(log, std::vector<std::string>{"reached"});  // not reached the second time
        EXPECT_EQ(capture.count(engine::LogType::Error), 1u);
        EXPECT_TRUE(capture.contains(engine::LogType::Error,
                                     "[CommandDispatch] " + c.name + ": lines nested more than " +
                                         std::to_string(CommandDispatch::kMaxNesting)));
        // The line cut off at the bound must not stay queued, or it would run with the next case.
        EXPECT_EQ(CommandDispatch::dispatcher().queuedLineCount(), 0u);
    }
    // The level is a setting of ZDebug and not of the fixture, so it is put back by hand.
    ZDebug::SetLogLevel(ZDebug::LogLevel::None);
}

// An immediate run that stops at its line limit drops what it left queued, so nothing
// runs later in someone else's processing call.
TEST_F(SharedCommandsTest, AnImmediateRunStoppedAtItsLimitLeavesNothingQueued) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    // Ten lines more than one immediate run handles, so exactly ten are left over and the error
    // names that number.
    std::vector<std::string> lines(CommandDispatch::kImmediateLimit + 10, "echo");
    CommandDispatch::execute(lines);
    EXPECT_EQ(CommandDispatch::dispatcher().queuedLineCount(), 0u);
    EXPECT_TRUE(capture.contains(engine::LogType::Error, "dropped 10 queued lines"));
    ZDebug::SetLogLevel(ZDebug::LogLevel::None);
}

// Serves the scene tests below, whose fixture has no last() of its own. Inside the first fixture's
// tests the member of the same name is found instead.
const Command& last() {
    return CommandDispatch::dispatcher().theCommand();
}

// Commands that reach scene components: "run" reads the configuration controller's
// scripts, "postNotification" posts on the bus.
class SceneCommandsTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        SharedCommands::registerSharedCommands();
        controller = createObject("configuration")->addComponent<ConfigurationController>();
        controller->localConfig = engine::TextAsset("config",
                                                    "::bootstrap\n"
                                                    "log\tstart\n"
                                                    "run\tinner\tFirst\tSecond\n"
                                                    "log\tafter inner\n"
                                                    "run\tshow args\n"
                                                    "::inner\n"
                                                    "log\tinner ${argv0} ${argv1}\n"
                                                    "run\tdeeper\n"
                                                    "::deeper\n"
                                                    "log\tdeeper\n"
                                                    "::show args\n"
                                                    "log\targs still ${argv0}\n");
        // The text must be set before this call, which turns it into scripts; a line starting with
        // "::" opens a new one.
        controller->loadConfiguration();
        // Unlike the first fixture's version, this one passes the text through lexToken, so
        // ${argv0} is logged as the value it has when the line runs.
        CommandDispatch::dispatcher().registerFunction(
            "log", [this](Command& c) { log.emplace_back(Command::lexToken(c.joinedArgs(1))); });
    }

    ConfigurationController* controller = nullptr;
    std::vector<std::string> log;
};

// "inner" and the "deeper" it calls both finish before "after inner" is logged, like nested
// function calls. "show args" is run without arguments and still sees "first", because argv values
// are ordinary global settings that outlast the script.
TEST_F(SceneCommandsTest, RunNestsScriptsLikeCallsAndPassesArguments) {
    CommandDispatch::run("bootstrap", 1000);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "inner first second", "deeper", "after inner",
                                             "args still first"}));
    EXPECT_FALSE(CommandDispatch::dispatcher().hasCommandsToProcess());
}

TEST_F(SceneCommandsTest, RunOfAnUnknownScriptIsReportedAndRunsNothing) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    CommandDispatch::execute(std::vector<std::string>{"run\tMissing\tx", "log\tnext"});
    EXPECT_EQ(log, (std::vector<std::string>{"next"}));
    EXPECT_TRUE(
        capture.contains(engine::LogType::Error, "[SharedCommands] cannot find script: missing"));
    // The argument "x" is not stored either, since the script is looked up before its arguments
    // are queued.
    EXPECT_FALSE(EC::stringForKey("argv0").has_value());
    // Run once more by itself because last() would otherwise give the "log" line that ended the
    // batch.
    CommandDispatch::execute("run\tmissing");
    EXPECT_EQ(last().error(), "cannot find script: missing :: run\tmissing");
}

// A script that runs itself, directly or through others, is refused with an error line
// naming it and the chain; the rest goes on, and running it again later is fine.
TEST_F(SceneCommandsTest, AScriptAlreadyRunningInTheChainIsRefused) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    controller->localConfig = engine::TextAsset("config",
                                                "::bootstrap\n"
                                                "run\tloop\n"
                                                "log\tafter loop\n"
                                                "run\tping\n"
                                                "run\tonce\n"
                                                "run\tonce\n"
                                                "::loop\n"
                                                "log\tloop\n"
                                                "run\tloop\n"
                                                "::ping\n"
                                                "log\tping\n"
                                                "if\t1\trun\tpong\n"
                                                "::pong\n"
                                                "log\tpong\n"
                                                "run\tping\n"
                                                "::once\n"
                                                "log\tonce\n");
    controller->loadConfiguration();
    engine::ConsoleCapture capture;
    CommandDispatch::run("bootstrap", 1000);
    // "loop" logs once, its call to itself is refused and bootstrap goes on. "ping" reaches "pong"
    // through an "if", and the call back to "ping" is still caught. "once" runs twice because its
    // first run has ended when the second starts.
    EXPECT_EQ(log,
              (std::vector<std::string>{"loop", "after loop", "ping", "pong", "once", "once"}));
    EXPECT_TRUE(
        capture.contains(engine::LogType::Error,
                         "[SharedCommands] the script loop is already running (bootstrap > loop)"));
    // The "if" between ping and pong does not show in the chain, which lists scripts only.
    EXPECT_TRUE(capture.contains(
        engine::LogType::Error,
        "[SharedCommands] the script ping is already running (bootstrap > ping > pong)"));
    // One error for each refused call and no more, so the two runs of "once" raise none.
    EXPECT_EQ(capture.count(engine::LogType::Error), 2u);
    EXPECT_FALSE(CommandDispatch::dispatcher().hasCommandsToProcess());
    EXPECT_EQ(CommandDispatch::dispatcher().queuedLineCount(), 0u);
    ZDebug::SetLogLevel(ZDebug::LogLevel::None);
}

TEST_F(SceneCommandsTest, PostNotificationWithAndWithoutPayload) {
    std::vector<std::string> received;
    // The action refers to a local list, which works here because both posts happen before the
    // test returns.
    NotificationServer::instance().addObserver(
        controller->gameObject(), "GameWillBeginNotification",
        NotificationServer::Action([&](const engine::Value& payload) {
            received.push_back(payload.isNone() ? "(none)" : payload.as<std::string>());
        }));
    CommandDispatch::execute("postNotification\tGameWillBeginNotification\tSome Text");
    CommandDispatch::execute("postNotification\tgamewillbeginnotification");
    // The second line has no payload field, so the observer gets an empty value, and its
    // lower-case name still reaches the same observer. The first payload arrives lower-cased like
    // other command text.
    EXPECT_EQ(received, (std::vector<std::string>{"some text", "(none)"}));
}

TEST_F(SceneCommandsTest, CommandTesterRunsBootstrapWholeWhenItStarts) {
    // Emptied so that finding "run" at the end proves the tester registered the shared commands
    // itself.
    CommandDispatch::dispatcher().clearCommandRegistry();
    createObject("tester")->addComponent<CommandTester>();
    CommandDispatch::dispatcher().registerFunction(
        "log", [this](Command& c) { log.emplace_back(c.joinedArgs(1)); });
    // Adding the component runs nothing yet, which leaves time to register "log" before the first
    // frame.
    EXPECT_TRUE(log.empty());
    runFrames(1);
    // Bootstrap logs five lines here, counting those of the scripts it calls, so a single frame
    // must have run it to its end.
    EXPECT_EQ(log.size(), 5u);
    EXPECT_TRUE(CommandDispatch::dispatcher().hasFunction("run"));
}

TEST_F(SceneCommandsTest, EditorScriptReloadsTheTextAndRunsItWhole) {
    CommandDispatch::dispatcher().clearCommandRegistry();
    // The text is replaced without a call to loadConfiguration, and the registry is empty. Finding
    // the value afterwards shows that runEditorScript reads the new text and makes the commands
    // available itself, and that "TOOLS" finds the script "tools".
    controller->localConfig = engine::TextAsset("config", "::tools\nsetEnv\tfrom editor\tyes\n");
    controller->runEditorScript("TOOLS");
    EXPECT_TRUE(EC::boolForKey("from editor"));
}

}  // namespace
