/*
 * Checks the console's output paths: the sink, the captures that stand in for it, and the text
 * written to stderr. Level, colour mode and sink are shared by the whole process, so the fixture
 * sets the colour mode before each test and resets all three after it. Most tests log a few lines
 * and compare the captured stderr or the recorded lines with exact text. The last two log from
 * several threads at once, with stderr silenced through the level.
 */
#include "engine/core/console.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/object.h"

namespace engine {
namespace {

class ConsoleTest : public ::testing::Test {
  protected:
    // Without colour the expected stderr strings hold no escape codes, whatever stderr is
    // connected to. A test that wants them switches the mode itself.
    void SetUp() override { Console::setColorMode(Console::ColorMode::Never); }
    void TearDown() override {
        Console::setColorMode(Console::ColorMode::Auto);
        Console::setLevel(LogLevel::All);
        // A test's sink may refer to its local variables, as the one filling `outer` does, so it
        // must not stay installed once the test has returned.
        Console::setSink({});
    }

    template <typename F>
    static std::string stderrOf(F&& f) {
        ::testing::internal::CaptureStderr();
        f();
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST_F(ConsoleTest, SinkGetsRawTextAndCaptureRestoresThePreviousSink) {
    std::vector<std::string> outer;
    Console::setSink([&](LogType, std::string_view text) { outer.emplace_back(text); });
    {
        ConsoleCapture capture;
        Console::info("<color=#66CCFF>[BOOT]</color> step");
        Console::warning("careful");
        Console::error("broken");
        // Fatal on a mismatch, because the lines below index the first three entries.
        ASSERT_EQ(capture.lines().size(), 3u);
        EXPECT_EQ(capture.lines()[0].type, LogType::Info);
        EXPECT_EQ(capture.lines()[0].text, "<color=#66CCFF>[BOOT]</color> step");
        EXPECT_EQ(capture.lines()[1].type, LogType::Warning);
        EXPECT_EQ(capture.lines()[2].type, LogType::Error);
        EXPECT_TRUE(capture.contains(LogType::Error, "brok"));
        EXPECT_FALSE(capture.contains(LogType::Info, "brok"));
        EXPECT_EQ(capture.count(LogType::Warning), 1u);
    }
    // The capture passed lines on to the sink it replaced, and put it back.
    Console::info("after");
    EXPECT_EQ(outer, (std::vector<std::string>{"<color=#66CCFF>[BOOT]</color> step", "careful",
                                               "broken", "after"}));
}

TEST_F(ConsoleTest, StderrLinesStripMarkupAndMarkSeverity) {
    const std::string out = stderrOf([] {
        Console::info("<color=#66CCFF>[BOOT]</color> <b>step</b> <i>one</i>");
        Console::warning("<color=yellow>low</color> memory");
        Console::error("a < b and c > d");
    });
    // Known tags go and the text between them stays, while the bare < and > of the error line come
    // through untouched.
    EXPECT_EQ(out, "[BOOT] step one\nWarning: low memory\nError: a < b and c > d\n");
}

TEST_F(ConsoleTest, LevelFiltersStderrButNotTheSink) {
    ConsoleCapture capture;
    Console::setLevel(LogLevel::Error);
    const std::string out = stderrOf([] {
        Console::info("i");
        Console::warning("w");
        Console::error("e");
    });
    EXPECT_EQ(out, "Error: e\n");
    EXPECT_EQ(capture.lines().size(), 3u);
    Console::setLevel(LogLevel::None);
    // None silences errors too, the one type that still passed at level Error.
    EXPECT_EQ(stderrOf([] { Console::error("e"); }), "");

    const struct {
        const char* text;
        bool ok;
        LogLevel level;
    } cases[] = {{"all", true, LogLevel::All},      {"WARNING", true, LogLevel::Warning},
                 {"error", true, LogLevel::Error},  {"none", true, LogLevel::None},
                 {"verbose", false, LogLevel::All}, {"", false, LogLevel::All}};
    for (const auto& c : cases) {
        // Starts at All, which is also what the refused names expect, so a failed parse has to
        // leave All here.
        LogLevel level = LogLevel::All;
        EXPECT_EQ(Console::parseLevel(c.text, level), c.ok) << c.text;
        EXPECT_EQ(level, c.level) << c.text;
    }
}

TEST_F(ConsoleTest, MarkupConversionTable) {
    // Each pair of hex digits becomes one decimal channel: 66CCFF gives 102;204;255. In the
    // eight-digit row the last pair, 80, leaves no trace in the output. The closing \x1b[0m
    // appears only in rows where a tag was converted.
    const struct {
        const char* markup;
        const char* stripped;
        const char* ansi;
    } cases[] = {
        {"plain", "plain", "plain"},
        {"<color=red>x</color>", "x", "\x1b[38;2;255;0;0mx\x1b[39m\x1b[0m"},
        {"<color=#66CCFF>x</color>", "x", "\x1b[38;2;102;204;255mx\x1b[39m\x1b[0m"},
        {"<color=#FF66FF80>x</color>", "x", "\x1b[38;2;255;102;255mx\x1b[39m\x1b[0m"},
        {"<COLOR=Grey>x</color>", "x", "\x1b[38;2;128;128;128mx\x1b[39m\x1b[0m"},
        // Nested colours: closing the inner one returns to the outer one.
        {"<color=red>a<color=#00FF00>b</color>c</color>", "abc",
         "\x1b[38;2;255;0;0ma\x1b[38;2;0;255;0mb\x1b[38;2;255;0;0mc\x1b[39m\x1b[0m"},
        {"<b>B</b><i>I</i>", "BI", "\x1b[1mB\x1b[22m\x1b[3mI\x1b[23m\x1b[0m"},
        // Not markup: kept as written.
        {"<color=nosuch>x", "<color=nosuch>x", "<color=nosuch>x"},
        {"<color=#12>x", "<color=#12>x", "<color=#12>x"},
        {"1 < 2 <3> <br>", "1 < 2 <3> <br>", "1 < 2 <3> <br>"},
        {"unclosed <b", "unclosed <b", "unclosed <b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Console::stripMarkup(c.markup), c.stripped) << c.markup;
        EXPECT_EQ(Console::toAnsi(c.markup), c.ansi) << c.markup;
    }
}

TEST_F(ConsoleTest, ColourTerminalGetsAnsiPrefixes) {
    Console::setColorMode(Console::ColorMode::Always);
    const std::string out = stderrOf([] {
        Console::warning("<color=red>hot</color>");
        Console::error("bad");
    });
    // The error label is bold as well as red, so it ends with the full reset 0, where the
    // warning's ends with 39, the default colour. "bad" has no markup and so gets no reset after
    // it.
    EXPECT_EQ(out,
              "\x1b[33mWarning:\x1b[39m \x1b[38;2;255;0;0mhot\x1b[39m\x1b[0m\n"
              "\x1b[1;31mError:\x1b[0m bad\n");
}

struct NamedThing : Object {
    std::string label = "Player";
    const std::string& name() const override { return label; }
};

TEST_F(ConsoleTest, ContextObjectNameFollowsTheLine) {
    NamedThing thing;
    ConsoleCapture capture;
    const std::string out = stderrOf([&] { Console::warning("hit", &thing); });
    EXPECT_EQ(out, "Warning: hit (Player)\n");
    ASSERT_EQ(capture.lines().size(), 1u);
    // The name is added for stderr only; the captured text stays as it was passed in.
    EXPECT_EQ(capture.lines()[0].text, "hit");
}

TEST_F(ConsoleTest, LinesFromManyThreadsAllArrive) {
    Console::setLevel(LogLevel::None);
    ConsoleCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 250; ++i) Console::info("thread " + std::to_string(t));
        });
    for (auto& th : threads) th.join();
    // 4 threads with 250 lines each, counted after the joins so that no line is still on its way.
    EXPECT_EQ(capture.count(LogType::Info), 1000u);
}

// Captures made, read and dropped on the main thread while workers log: a capture never
// sees a line after it is gone, and reading one while lines arrive is safe (the sanitizer
// build checks the memory side of this).
TEST_F(ConsoleTest, CapturesComeAndGoWhileWorkersLog) {
    Console::setLevel(LogLevel::None);
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&stop] {
            while (!stop.load()) Console::info("worker line");
        });
    std::size_t seen = 0;
    for (int round = 0; round < 300; ++round) {
        auto capture = std::make_unique<ConsoleCapture>();
        while (!capture->contains("worker line")) std::this_thread::yield();
        seen += capture->count(LogType::Info);
        const auto lines = capture->lines();
        // Not a fatal check: returning here would destroy threads that are still joinable, which
        // ends the process.
        EXPECT_FALSE(lines.empty());
        capture.reset();
    }
    // Must come before the joins, since the workers loop until they see it.
    stop = true;
    for (auto& th : threads) th.join();
    // Each of the 300 rounds waited for at least one line before counting.
    EXPECT_GE(seen, 300u);
}

}  // namespace
}  // namespace engine
