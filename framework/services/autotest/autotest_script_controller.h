#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/routine.h"
#include "engine/core/text_asset.h"
#include "framework/core/commands/command_dispatch.h"

class AutotestController;

// The test-script runner beside the bot: runs named blocks of the scripts text one step at
// a time on a private dispatcher, each line naming the panel that must show and the action
// of its task to take. Reports each test's start, success and failure to the remote debug
// log, remembers the last test that passed (so a run of all tests resumes after it) and
// shows its state on the status panel. Its pauses run on the unscaled clock.
class AutotestScriptController : public engine::Behaviour {
    ENGINE_COMPONENT(, AutotestScriptController)

  public:
    static constexpr const char* kLastTestKey = "scriptBotLastTestCompleted";
    // Consecutive steps with the wait panel up before a test fails.
    static constexpr int kMaxWaitPanelSteps = 10;
    static constexpr int kMaxCommandsPerLine = 100;

    // Scene data.
    std::optional<engine::TextAsset> scripts;
    std::string host;
    std::string appNumber;
    std::string gameName;
    float waitTimeBetweenCommands = 1.5f;
    int repeatCount = 0;
    std::unordered_map<std::string, std::vector<std::string>> scriptMap;
    std::string testName;
    std::vector<std::string> runningTest;
    bool allTestMode = false;
    double startTime = 0.0;
    bool testIsActive = false;
    int lineIndex = 0;
    std::optional<std::string> error;
    bool shouldWaitForNextCommand = false;
    int startIndex = 0;
    CommandDispatch scriptCommands;
    bool hasFilledCommandTable = false;

    // Called when a test ends with success (true) or failure (false, with the error): the
    // hook of tools that run one test and report it.
    std::function<void(bool passed, const std::string& error)> onTestFinished;

    AutotestScriptController() = default;
    AutotestScriptController(const AutotestScriptController& other);

    void runTest(std::string_view scriptName);
    const std::vector<std::string>& scriptWithName(std::string_view scriptName);
    std::vector<std::string> availableTests();
    std::optional<std::string> nextTestScript();
    void runAllTests();
    void testSuccess();
    void testFail(const std::string& failure);
    double secondsSinceTestStart() const;
    void processNextLine();
    std::string currentPanelName();
    bool isOnRightPanel(std::string_view panelName);
    void testThing();

  private:
    void parseScripts();
    void fillCommandTable();
    void startRunner();
    engine::Routine runner();
    void tryAction(Command& command, bool optional);
    std::string remoteTag() const;
    std::string duration() const;
    AutotestController* bot() const;

    // Block names in file order.
    std::vector<std::string> blockOrder_;
    bool runEnded_ = false;
    engine::RoutineHandle runner_;
};
