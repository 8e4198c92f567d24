/*
 * Drives the dispatcher with small handlers that record what ran, and compares the order, counts
 * and flags after bounded calls. Tests on the fixture use their own dispatcher, while the
 * DispatchSharedTest ones go through the process-wide one that the static forms act on, and empty
 * its registry before they end.
 */
#include "framework/core/commands/command_dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A dispatcher with a "log" command that records its first argument.
class DispatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        d.registerFunction("log", [this](Command& c) { ran.emplace_back(c[1].value_or("")); });
    }

    // For example, lines("inner", 3) gives "log" lines with the arguments inner0, inner1 and
    // inner2.
    std::vector<std::string> lines(const std::string& stem, int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.push_back("log\t" + stem + std::to_string(i));
        return out;
    }

    CommandDispatch d;
    std::vector<std::string> ran;
};

TEST_F(DispatchTest, ProcessesAtMostTheLimitPerCall) {
    d.addCommands(lines("", 120));
    const std::size_t expectedRuns[] = {50, 100, 120};
    for (const std::size_t expected : expectedRuns) {
        // The calls run 50, 50 and 20 lines; the third also finds the queue empty, which clears
        // the flag.
        d.processCommandQueue(50);
        EXPECT_EQ(ran.size(), expected);
    }
    EXPECT_FALSE(d.hasCommandsToProcess());
    EXPECT_EQ(ran.front(), "0");
    EXPECT_EQ(ran.back(), "119");
}

TEST_F(DispatchTest, StoppingExactlyOnTheLastLineStillReportsWork) {
    d.addCommands(lines("", 100));
    d.processCommandQueue(50);
    d.processCommandQueue(50);
    EXPECT_EQ(ran.size(), 100u);
    // The second call returns on its count of 50 without asking for another line, so only the
    // third, which takes none, finds the queue empty.
    EXPECT_TRUE(d.hasCommandsToProcess());
    d.processCommandQueue(50);
    EXPECT_FALSE(d.hasCommandsToProcess());
    EXPECT_EQ(d.queueBufferCount(), 0);
}

TEST_F(DispatchTest, AtLeastOneLinePerCallAndEmptyLinesCount) {
    d.addCommands({"log\ta", "log\tb"});
    d.processCommandQueue(0);
    EXPECT_EQ(ran, (std::vector<std::string>{"a"}));
    d.stopProcessing();
    // The stop flag is read after a line has run, so "log\tb" still runs despite it.
    d.processCommandQueue(100);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    d.startProcessing();

    ran.clear();
    d.addCommands({"", "", "log\tc"});
    d.processCommandQueue(2);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(d.queueBufferCount(), 2);
    d.processCommandQueue(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"c"}));
}

TEST_F(DispatchTest, PushedQueuesRunBeforeTheRestOfTheirCaller) {
    d.registerFunction("call", [this](Command& c) {
        // The new queue sits above the one holding "after", so its three lines run first.
        d.pushCommandQueue();
        d.addCommands(lines(std::string(*c[1]), 3));
    });
    d.addCommands({"log\tbefore", "call\tinner", "log\tafter"});
    d.processCommandQueue(100);
    EXPECT_EQ(ran, (std::vector<std::string>{"before", "inner0", "inner1", "inner2", "after"}));
    EXPECT_EQ(d.queueDepth(), 1u);  // emptied queues are discarded, the bottom one stays
    d.popCommandQueue();
    EXPECT_EQ(d.queueDepth(), 1u);
}

TEST_F(DispatchTest, NextCommandServesTopQueueFirst) {
    d.addCommand("bottom");
    d.pushCommand("top");
    d.pushCommandQueue();  // an empty queue above is skipped
    EXPECT_EQ(d.nextCommand(), "top");
    EXPECT_EQ(d.nextCommand(), "bottom");
    EXPECT_FALSE(d.nextCommand().has_value());
}

TEST_F(DispatchTest, RegistryIsCaseInsensitiveAndReplaces) {
    std::vector<std::string> which;
    d.registerFunction("MixedCase", [&](Command&) { which.push_back("first"); });
    d.registerFunction("mixedcase", [&](Command&) { which.push_back("second"); });
    d.addCommands({"MIXEDCASE", "unknownCommand\tx"});
    d.processCommandQueue(10);
    EXPECT_EQ(which, (std::vector<std::string>{"second"}));
    Command unknown("nothing");
    EXPECT_FALSE(d.executeCommand(unknown));
    d.clearCommandRegistry();
    EXPECT_FALSE(d.hasFunction("log"));
}

TEST_F(DispatchTest, HandlerMayReplaceOrClearTheRegistryWhileRunning) {
    int calls = 0;
    d.registerFunction("self", [&](Command&) {
        // The running handler outlives its own replacement here. The first line adds 1; the +10
        // handler is cleared before it can run, and the second line finds the +100 one, which
        // makes 101.
        ++calls;
        d.registerFunction("self", [&](Command&) { calls += 10; });
        d.clearCommandRegistry();
        d.registerFunction("self", [&](Command&) { calls += 100; });
    });
    d.addCommands({"self", "self"});
    d.processCommandQueue(10);
    EXPECT_EQ(calls, 101);
}

TEST(DispatchSharedTest, ReentrantCallSharesTheCounter) {
    CommandDispatch& d = CommandDispatch::dispatcher();
    std::vector<std::string> ran;
    d.registerFunction("log", [&](Command& c) { ran.emplace_back(c[1].value_or("")); });
    d.registerFunction("reenter", [&](Command&) { CommandDispatch::execute("log\tinner"); });
    d.addCommands({"log\ta", "reenter", "log\tb", "log\tc", "log\td"});
    // The outer count is 1 when "reenter" starts. The inner call resets it and runs four lines,
    // then the outer call adds one for "reenter": 5, past the limit of 3.
    d.processCommandQueue(3);
    // The inner call runs its line and then the caller's remaining lines, and the outer
    // call stops because the shared count is past its limit.
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "inner", "b", "c", "d"}));
    EXPECT_EQ(d.queueBufferCount(), 5);
    EXPECT_FALSE(d.hasCommandsToProcess());
    EXPECT_EQ(d.queuedLineCount(), 0u);
    // The handlers hold references to this test's locals and the dispatcher outlives them, so they
    // must be removed here.
    d.clearCommandRegistry();
}

TEST(DispatchSharedTest, ImmediateFormsRunEverythingAtOnce) {
    CommandDispatch& d = CommandDispatch::dispatcher();
    std::vector<std::string> ran;
    d.registerFunction("log", [&](Command& c) { ran.emplace_back(c[1].value_or("")); });
    // The empty piece between the two line feeds runs nothing.
    CommandDispatch::splitAndExecute("log\ta\nlog\tb\n\nlog\tc");
    CommandDispatch::execute(std::vector<std::string>{"log\td", "log\te"});
    // The name matches in capitals, and the argument arrives lower-cased as "f".
    CommandDispatch::execute("LOG\tF");
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    EXPECT_EQ(d.queuedLineCount(), 0u);
    d.clearCommandRegistry();
}

}  // namespace
