/*
 * Checks which log calls reach the console at each level and what text they carry. The tests set
 * ZDebug's static level and format, make calls while a ConsoleCapture is alive, and compare the
 * captured lines. A table pairs the colour functions with their hex codes, and a helper built on
 * it makes one call of every kind for the level tests. The engine harness comes in where scene
 * time, a context object or a component is needed. A new colour function is covered once it has a
 * row in the table.
 */
#include "framework/core/log/zdebug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "framework/core/log/set_zdebug.h"
#include "testing/engine_fixture.h"

namespace {

using engine::ConsoleCapture;
using engine::LogType;
using Level = ZDebug::LogLevel;

// Logging state is process-wide: every test leaves it as a fresh process has it.
class ZDebugTest : public ::testing::Test {
  protected:
    // Both settings have to be reset, since neither setter touches the other's slots.
    void TearDown() override {
        ZDebug::SetLogLevel(Level::None);
        ZDebug::SetLogFormat(ZDebug::LogFormat::Standard);
    }
};

using ColorCall = void (*)(const ZDebug::Message&, const engine::Object*);
struct ColorCase {
    ColorCall call;
    const char* hex;
};
// The expected codes are written out again here, so a changed colour in ZDebug fails a test.
const std::vector<ColorCase>& colorCases() {
    static const std::vector<ColorCase> cases = {
        {&ZDebug::LogRed, "ff4747"},       {&ZDebug::LogOrange, "ff7247"},
        {&ZDebug::LogYellow, "ffff47"},    {&ZDebug::LogGreen, "46eb5d"},
        {&ZDebug::LogLtBlue, "66feff"},    {&ZDebug::LogBlue, "0099c1"},
        {&ZDebug::LogPurple, "b366ff"},    {&ZDebug::LogPink, "ff80fb"},
        {&ZDebug::LogWhite, "ffffff"},     {&ZDebug::LogBlack, "000000"},
        {&ZDebug::LogSeaFoam, "00ff80"},   {&ZDebug::LogSalmon, "ff6666"},
        {&ZDebug::LogChatreuse, "afff00"}, {&ZDebug::LogCarnation, "ff6fcf"},
        {&ZDebug::LogFern, "408000"},
    };
    return cases;
}

// Every kind of call once; returns what reached the console.
std::vector<ConsoleCapture::Line> logEveryKind() {
    ConsoleCapture capture;
    // PlainLinesKeepTheirSeverityAndText reads the first three lines by position, so these three
    // calls must stay first and in this order.
    ZDebug::Log("info");
    ZDebug::LogWarning("warning");
    ZDebug::LogError("error");
    // Default arguments are lost through a function pointer, so the null context is passed by
    // hand.
    for (const auto& c : colorCases()) c.call("colour", nullptr);
    return capture.lines();
}

// Sets no level itself and relies on the slots' initial values or on an earlier test's TearDown.
TEST_F(ZDebugTest, SilentBeforeAnyLevelIsSet) {
    EXPECT_TRUE(logEveryKind().empty());
}

TEST_F(ZDebugTest, LevelChoosesWhichKindsPrint) {
    struct Case {
        // An int so that 7 and -1, which are no LogLevel, can be tried; they must behave like
        // None.
        int level;
        bool info, colour, warning, error;
    };
    const Case cases[] = {
        {0, true, true, true, true},     {1, false, false, true, true},
        {2, false, false, false, true},  {3, false, false, false, false},
        {7, false, false, false, false}, {-1, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // Start from All each time so that a level must silence slots, not merely not open them.
        ZDebug::SetLogLevel(Level::All);
        ZDebug::SetLogLevel(static_cast<Level>(c.level));
        std::size_t info = 0, colour = 0, warning = 0, error = 0;
        // Colour lines also have type Info. The plain line is matched by its whole text, while a
        // colour line is found by the word "colour", which the tag's own "color" does not contain.
        for (const auto& line : logEveryKind()) {
            if (line.type == LogType::Warning)
                ++warning;
            else if (line.type == LogType::Error)
                ++error;
            else if (line.text == "info")
                ++info;
            else if (line.text.find("colour") != std::string::npos)
                ++colour;
        }
        EXPECT_EQ(info, c.info ? 1u : 0u);
        EXPECT_EQ(colour, c.colour ? colorCases().size() : 0u);
        EXPECT_EQ(warning, c.warning ? 1u : 0u);
        EXPECT_EQ(error, c.error ? 1u : 0u);
    }
}

TEST_F(ZDebugTest, PlainLinesKeepTheirSeverityAndText) {
    ZDebug::SetLogLevel(Level::All);
    const auto lines = logEveryKind();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].type, LogType::Info);
    EXPECT_EQ(lines[0].text, "info");
    EXPECT_EQ(lines[1].type, LogType::Warning);
    EXPECT_EQ(lines[1].text, "warning");
    EXPECT_EQ(lines[2].type, LogType::Error);
    EXPECT_EQ(lines[2].text, "error");
}

TEST_F(ZDebugTest, ColourCallsWrapTheLineInTheirColourTag) {
    ZDebug::SetLogLevel(Level::All);
    for (const auto& c : colorCases()) {
        ConsoleCapture capture;
        c.call("x y", nullptr);
        ASSERT_EQ(capture.lines().size(), 1u) << c.hex;
        EXPECT_EQ(capture.lines()[0].type, LogType::Info);
        EXPECT_EQ(capture.lines()[0].text, std::string("<color=#") + c.hex + ">x y</color>");
    }
}

TEST_F(ZDebugTest, LevelAndFormatAreIndependent) {
    // The format is switched after the level here and before it below, so a setter that reset the
    // other's slot would show up.
    ZDebug::SetLogLevel(Level::WarningAndAbove);
    ZDebug::SetLogFormat(ZDebug::LogFormat::Timestamped);
    ZDebug::SetLogFormat(ZDebug::LogFormat::Standard);
    {
        ConsoleCapture capture;
        ZDebug::Log("dropped");
        ZDebug::LogWarning("kept");
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0].text, "kept");
    }
    ZDebug::SetLogFormat(ZDebug::LogFormat::Timestamped);
    ZDebug::SetLogLevel(Level::All);
    ConsoleCapture capture;
    ZDebug::Log("m");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].text.front(), '[');
    EXPECT_NE(capture.lines()[0].text.find("] m"), std::string::npos);
}

TEST_F(ZDebugTest, MessagesOfAnyTypeHaveAnInvariantTextForm) {
    ZDebug::SetLogLevel(Level::All);
    ConsoleCapture capture;
    // A typed null pointer takes the const char* constructor, so "Null" comes from the check made
    // while printing.
    const char* none = nullptr;
    ZDebug::Log(none);
    ZDebug::Log(std::string("text"));
    ZDebug::Log(true);
    ZDebug::Log(false);
    ZDebug::Log(-42);
    ZDebug::Log(1.5f);
    ZDebug::Log(0.3f);
    // The float form keeps seven significant digits: 1.2345678 rounds to 1.234568, with exponent
    // 07.
    ZDebug::Log(12345678.0f);
    ZDebug::Log(0.1);
    const std::vector<std::string> expected = {"Null", "text", "True",         "False", "-42",
                                               "1.5",  "0.3",  "1.234568E+07", "0.1"};
    ASSERT_EQ(capture.lines().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(capture.lines()[i].text, expected[i]);
}

// The text form of a silent call is never computed.
struct CountingMessage {
    mutable int* calls;
    std::string toString() const {
        ++*calls;
        return "counted";
    }
};

// Three silent calls leave the counter at 0 and the one that prints raises it to 1, so the text is
// also built just once for a printed line.
TEST_F(ZDebugTest, SilentCallsNeverComputeTheMessageText) {
    int calls = 0;
    CountingMessage message{&calls};
    ZDebug::SetLogLevel(Level::ErrorOnly);
    ZDebug::Log(message);
    ZDebug::LogPink(message);
    ZDebug::LogWarning(message);
    EXPECT_EQ(calls, 0);
    ConsoleCapture capture;
    ZDebug::LogError(message);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(capture.contains(LogType::Error, "counted"));
}

TEST_F(ZDebugTest, TimestampedColourLineCarriesTheSceneSecondsInsideTheTag) {
    EngineHarness harness(0.25);
    harness.runFrames(3);
    // No frame runs between this reading and the log calls, so the stamp built from it can be
    // compared exactly.
    const float seconds = engine::Time::timeSinceLevelLoad();
    ASSERT_GT(seconds, 0.0f);
    ZDebug::SetLogLevel(Level::All);
    ZDebug::SetLogFormat(ZDebug::LogFormat::Timestamped);
    ConsoleCapture capture;
    ZDebug::LogPink("x");
    ZDebug::LogError("y");
    ASSERT_EQ(capture.lines().size(), 2u);
    const std::string stamp = "[" + engine::format::generalFloat(seconds) + "] ";
    EXPECT_EQ(capture.lines()[0].text, "<color=#ff80fb>" + stamp + "x</color>");
    EXPECT_EQ(capture.lines()[1].text, stamp + "y");
}

TEST_F(ZDebugTest, ContextObjectReachesTheConsole) {
    EngineHarness harness;
    engine::GameObject* panel = harness.createObject("OptionsPanel");
    ZDebug::SetLogLevel(Level::All);
    engine::Console::setColorMode(engine::Console::ColorMode::Never);
    ::testing::internal::CaptureStderr();
    ZDebug::LogWarning("w", panel);
    ZDebug::LogGreen("g", panel);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Warning: w (OptionsPanel)"), std::string::npos) << err;
    // The object's name is expected directly after the g, with no closing colour tag between them.
    EXPECT_NE(err.find("g (OptionsPanel)"), std::string::npos) << err;
}

TEST_F(ZDebugTest, SetZDebugAppliesItsBuildTimeLevelWhenCreated) {
    EngineHarness harness;
    harness.scenes().registerScene("Boot", [](engine::Scene& scene) {
        auto* setter = scene.createObject("Logging")->addComponent<SetZDebug>();
        // Set after addComponent returns, yet the test expects it to count: awake must run only
        // once the scene's build function is done.
        setter->buildTimeLogLevel = Level::ErrorOnly;
    });
    // Starting from All makes the warning that goes missing below the component's doing.
    ZDebug::SetLogLevel(Level::All);
    harness.scenes().loadScene("Boot", engine::LoadSceneMode::Additive);
    ConsoleCapture capture;
    ZDebug::LogWarning("w");
    ZDebug::LogError("e");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].text, "e");

    // Its default level is None.
    ZDebug::SetLogLevel(Level::All);
    // Here awake has to have run by the time addComponent returns, since the next call is already
    // expected to be silent.
    harness.createObject("Default")->addComponent<SetZDebug>();
    ZDebug::LogError("dropped");
    EXPECT_EQ(capture.lines().size(), 1u);
}

}  // namespace
