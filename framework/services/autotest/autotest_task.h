#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "framework/core/loot/loot_drop_table.h"
#include "framework/services/autotest/autotest_mode.h"

// One named action of a panel's task, as scripts and logs name it.
struct AutotestAction {
    std::string key;
    std::string keyToLowered;
    std::function<void()> actionToTake;

    AutotestAction(std::string actionKey, std::function<void()> action);
    void performAction() const;
};

// An action of a task, named for logs: "<task object>-><action key>".
struct AutotestActionSignature {
    std::string actionKey;
    std::string taskControllerName;

    std::string description() const;
};

// How the bot plays one panel: a component on the panel's object (so its object name is
// the panel's name). In free play the bot lets it queue its next actions and waits; a test
// script asks for its named actions and runs one.
class AutotestTask : public engine::Behaviour {
    ENGINE_COMPONENT(, AutotestTask)

  public:
    std::vector<AutotestAction> actions;

    AutotestTask() { actions.reserve(8); }
    AutotestTask(const AutotestTask& other) : engine::Behaviour(other) { actions.reserve(8); }

    virtual void queueTasks() {}
    virtual void fillActionList() {}

    // The task's actions, built afresh.
    std::vector<AutotestAction>& actionsAvailable();
    // Sets the bot's countdown to the length of a press and presses the button (nothing is
    // pressed when it is absent).
    static void pressButton(engine::Button* button);
    static void pressButtonWithName(std::string_view buttonName);
    // A button named "close", else one named "closebutton".
    static void pressClose();

  protected:
    // Queues an action of this task: it runs only while the task still exists.
    void queueOwn(void (AutotestTask::*operation)());
    void queueWait();
    void queueLongWait();
    void pressOwn();
};

// Waits, then closes the panel: by its own button (pressOwnPanelToClose) or a close button.
class AutotestJustClose : public AutotestTask {
    ENGINE_COMPONENT(, AutotestJustClose)

  public:
    bool pressOwnPanelToClose = false;

    void queueTasks() override;
    void fillActionList() override;
    void pressPanel();

  private:
    void closeIt();
};

// Two long waits: for panels that move on by themselves.
class AutotestJustWait : public AutotestTask {
    ENGINE_COMPONENT(, AutotestJustWait)

  public:
    void queueTasks() override;
    void fillActionList() override;
};

// Presses a button drawn by weight from a loot table of button names.
class AutotestLootButton : public AutotestTask {
    ENGINE_COMPONENT(, AutotestLootButton)

  public:
    std::vector<LootEntry> lootTableEntries;
    std::optional<LootDropTable> lootTable;

    void queueTasks() override;
    void fillActionList() override;
    void fillTable();
    void pickButton();
};

// Presses one of the panel's active buttons at random, leaving out the excluded names.
class AutotestRandomPick : public AutotestTask {
    ENGINE_COMPONENT(, AutotestRandomPick)

  public:
    std::vector<std::string> exclusionList;
    std::string iterationPrefix = "none";
    int lastActionIndex = -1;

    void queueTasks() override;
    void fillActionList() override;
    bool excludeButton(const engine::Button* button) const;
    void pickButton();
    // Over the actions of the last actionsAvailable: those whose key begins with the prefix.
    void nextActionThatMatchesPrefix();
    void randomActionThatMatchesPrefix();

  private:
    std::vector<engine::Button*> pickListButtons();
    std::vector<const AutotestAction*> pickListActions() const;
};

// Presses the button named like the panel.
class AutotestTapSelf : public AutotestTask {
    ENGINE_COMPONENT(, AutotestTapSelf)

  public:
    void queueTasks() override;
    void fillActionList() override;
    void pickButton() { pressOwn(); }
};

// A marker beside a task: in scripted free play, reaching this panel switches the bot's
// mode to changeTo (and a switch to scripted lets the script go on).
class AutotestPanelModeChanger : public engine::Behaviour {
    ENGINE_COMPONENT(, AutotestPanelModeChanger)

  public:
    AutotestMode changeTo = AutotestMode::scripted;
};
