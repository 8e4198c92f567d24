/*
 * Turns what a panel's task can do into button presses made by the bot. A task is used in two
 * ways: queueTasks puts pauses and one of its own operations on the bot's queue, while
 * actionsAvailable rebuilds a list of named actions that can be looked up and run one at a time.
 * The presses made here go through pressButton, which sets the bot's interval before handing over
 * the button. Work that runs later holds its task or button by Ref, because the panel may be gone
 * by then.
 */
#include "framework/services/autotest/autotest_task.h"

#include <string>
#include <utility>

#include "engine/core/ascii.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "framework/core/log/zdebug.h"
#include "framework/services/autotest/autotest_controller.h"

namespace {
// Taken from the controller's own constant, so the interval set at a press follows the length of
// the press.
constexpr float kPressCountdown = AutotestController::kPressUp;

// The shared empty string gives the returned reference something lasting to point to when the
// component has no game object.
const std::string& objectName(const engine::Component& component) {
    static const std::string none;
    return component.gameObject() != nullptr ? component.gameObject()->name() : none;
}
}  // namespace

// The lowered key is made from the member key, since the parameter has already been moved from.
// Members are initialised in declaration order, so key has to be declared before keyToLowered.
AutotestAction::AutotestAction(std::string actionKey, std::function<void()> action)
    : key(std::move(actionKey)),
      keyToLowered(engine::ascii::toLower(key)),
      actionToTake(std::move(action)) {}

void AutotestAction::performAction() const {
    // Calling an empty std::function throws, so an action without a body is passed over.
    if (actionToTake) actionToTake();
}

std::string AutotestActionSignature::description() const {
    return taskControllerName + "->" + actionKey;
}

// --- the base

std::vector<AutotestAction>& AutotestTask::actionsAvailable() {
    // The kinds only append in fillActionList, so without this clear each call would double the
    // list. The result refers to the member itself: the next call invalidates pointers and
    // references into it.
    actions.clear();
    fillActionList();
    return actions;
}

void AutotestTask::pressButton(engine::Button* button) {
    // The interval is reset even when no button was found, so a failed pick still takes up its
    // turn.
    AutotestController::resetActionInterval(kPressCountdown);
    if (AutotestController* bot = AutotestController::find()) bot->pressFingerDownOnButton(button);
}

void AutotestTask::pressButtonWithName(std::string_view buttonName) {
    AutotestController* bot = AutotestController::find();
    pressButton(bot != nullptr ? bot->getButton(buttonName) : nullptr);
}

void AutotestTask::pressClose() {
    AutotestController* bot = AutotestController::find();
    if (bot == nullptr) return;
    engine::Button* close = bot->getButton("close");
    // The second name is tried only if the first finds nothing; if both fail, a null button is
    // passed on.
    if (close == nullptr) close = bot->getButton("closebutton");
    pressButton(close);
}

// The queued work runs after this call returns, so it keeps a Ref and does nothing if the task has
// been destroyed meanwhile.
void AutotestTask::queueOwn(void (AutotestTask::*operation)()) {
    AutotestController* bot = AutotestController::find();
    if (bot == nullptr) return;
    bot->queueTask([task = engine::Ref<AutotestTask>(this), operation] {
        if (AutotestTask* t = task.get()) (t->*operation)();
    });
}

void AutotestTask::queueWait() {
    if (AutotestController* bot = AutotestController::find()) bot->queueWait();
}

void AutotestTask::queueLongWait() {
    if (AutotestController* bot = AutotestController::find()) bot->queueLongWait();
}

void AutotestTask::pressOwn() {
    // The press goes by name through the bot's lookup, so the object's name has to be one that the
    // lookup can find.
    pressButtonWithName(objectName(*this));
}

// --- the kinds

void AutotestJustClose::queueTasks() {
    queueWait();
    // The cast makes a derived member fit the base signature. Calling it is valid only on an
    // object of that derived type, which holds because the queued task is this one.
    queueOwn(static_cast<void (AutotestTask::*)()>(&AutotestJustClose::closeIt));
}

void AutotestJustClose::closeIt() {
    if (pressOwnPanelToClose)
        pressOwn();
    else
        pressClose();
}

void AutotestJustClose::pressPanel() {
    pressOwn();
}

void AutotestJustClose::fillActionList() {
    engine::Ref<AutotestJustClose> self(this);
    if (pressOwnPanelToClose) {
        // The key carries the object's name in brackets, as in [Go], the form a script line uses
        // for a button. The name in the key is fixed when the list is built, while the press reads
        // the name again.
        actions.emplace_back("[" + objectName(*this) + "]", [self] {
            if (AutotestJustClose* t = self.get()) t->pressOwn();
        });
    } else {
        actions.emplace_back("[CloseButton]", [] { pressClose(); });
    }
}

void AutotestJustWait::queueTasks() {
    queueLongWait();
    queueLongWait();
}

void AutotestJustWait::fillActionList() {
    engine::Ref<AutotestJustWait> self(this);
    // The action only adds to the bot's queue and returns at once; the waiting happens when the
    // queue is worked through.
    actions.emplace_back("wait...", [self] {
        if (AutotestJustWait* t = self.get()) t->queueTasks();
    });
}

void AutotestLootButton::queueTasks() {
    queueWait();
    queueOwn(static_cast<void (AutotestTask::*)()>(&AutotestLootButton::pickButton));
    queueWait();
}

void AutotestLootButton::fillTable() {
    // The table is replaced before filling, so entries cannot pile up. It is built on first use
    // and then kept, so later changes to lootTableEntries have no effect unless this runs again.
    lootTable.emplace();
    for (const LootEntry& entry : lootTableEntries) lootTable->addEntry(entry);
}

void AutotestLootButton::pickButton() {
    if (!lootTable) fillTable();
    pressButtonWithName(lootTable->dropLoot(true));
}

void AutotestLootButton::fillActionList() {
    engine::Ref<AutotestLootButton> self(this);
    actions.emplace_back("Pick Button from Loot Table", [self] {
        if (AutotestLootButton* t = self.get()) t->pickButton();
    });
    if (!lootTable) fillTable();
    // The keys come from the table, not from the buttons on screen, so an action can be listed for
    // a button that is absent. Each lambda copies its key because it outlives the loop.
    for (const std::string& key : lootTable->allEntries())
        actions.emplace_back("[" + key + "]", [key] { pressButtonWithName(key); });
}

void AutotestRandomPick::queueTasks() {
    queueWait();
    queueOwn(static_cast<void (AutotestTask::*)()>(&AutotestRandomPick::pickButton));
    queueWait();
}

// Names are compared without regard to case, so Back in the exclusion list also keeps out back. A
// button without an object has no name to compare and is left out.
bool AutotestRandomPick::excludeButton(const engine::Button* button) const {
    if (button == nullptr || button->gameObject() == nullptr) return true;
    for (const std::string& name : exclusionList) {
        if (engine::ascii::equalsIgnoreCase(name, button->gameObject()->name())) return true;
    }
    return false;
}

std::vector<engine::Button*> AutotestRandomPick::pickListButtons() {
    std::vector<engine::Button*> buttons;
    for (engine::Button* button : AutotestController::currentlyAvailableButtons(gameObject())) {
        if (!excludeButton(button)) buttons.push_back(button);
    }
    return buttons;
}

void AutotestRandomPick::pickButton() {
    const std::vector<engine::Button*> buttons = pickListButtons();
    engine::Button* picked = nullptr;
    // The index is valid because the integer range leaves out its upper bound: three buttons give
    // 0 to 2. An empty list skips the draw and passes on a null button.
    if (!buttons.empty())
        picked = buttons[static_cast<std::size_t>(
            engine::Random::range(0, static_cast<int>(buttons.size())))];
    pressButton(picked);
}

// Searches the list as last built and does not rebuild it, so the pointers hold only until actions
// changes. Button keys begin with a bracket: a prefix for buttons named Row1 and Row2 has to be
// [row, not row.
std::vector<const AutotestAction*> AutotestRandomPick::pickListActions() const {
    const std::string prefix = engine::ascii::toLower(iterationPrefix);
    std::vector<const AutotestAction*> matches;
    for (const AutotestAction& action : actions) {
        if (action.keyToLowered.starts_with(prefix)) matches.push_back(&action);
    }
    return matches;
}

void AutotestRandomPick::nextActionThatMatchesPrefix() {
    const std::vector<const AutotestAction*> matches = pickListActions();
    if (matches.empty()) return;
    std::size_t pick = 0;
    if (matches.size() > 1) {
        // The index moves on before it is used: from 0 with three matches the picks are 1, 2, then
        // 0. The range check also covers a list that has shrunk since the last call. A single
        // match leaves the index alone.
        ++lastActionIndex;
        if (lastActionIndex < 0 || lastActionIndex >= static_cast<int>(matches.size()))
            lastActionIndex = 0;
        pick = static_cast<std::size_t>(lastActionIndex);
    }
    // Copied first: the action may rebuild the list it came from.
    const std::function<void()> action = matches[pick]->actionToTake;
    if (action) action();
}

void AutotestRandomPick::randomActionThatMatchesPrefix() {
    const std::vector<const AutotestAction*> matches = pickListActions();
    const std::string prefix = engine::ascii::toLower(iterationPrefix);
    for (const AutotestAction* match : matches)
        ZDebug::LogWhite("these match: " + match->keyToLowered + " " + prefix);
    // Logged before the empty check, so a prefix that matches nothing still leaves a count of 0 in
    // the log.
    ZDebug::LogWhite(fmt::format("FOUND ACTIONS: {}", matches.size()));
    if (matches.empty()) return;
    const std::function<void()> action = matches[static_cast<std::size_t>(engine::Random::range(
                                                     0, static_cast<int>(matches.size())))]
                                             ->actionToTake;
    if (action) action();
}

// The three general picks come first, then one action per button available at this moment. The
// prefix picks choose from this same list, so they see only buttons present when it was built.
void AutotestRandomPick::fillActionList() {
    engine::Ref<AutotestRandomPick> self(this);
    actions.emplace_back("Pick Random Button", [self] {
        if (AutotestRandomPick* t = self.get()) t->pickButton();
    });
    actions.emplace_back("Next Prefix Button", [self] {
        if (AutotestRandomPick* t = self.get()) t->nextActionThatMatchesPrefix();
    });
    actions.emplace_back("Random Prefix Button", [self] {
        if (AutotestRandomPick* t = self.get()) t->randomActionThatMatchesPrefix();
    });
    for (engine::Button* button : AutotestController::currentlyAvailableButtons(gameObject())) {
        // The same exclusion applies as for random picks, so an excluded button cannot be reached
        // by name through this list either.
        if (excludeButton(button)) continue;
        actions.emplace_back("[" + button->gameObject()->name() + "]",
                             [ref = engine::Ref<engine::Button>(button)] {
                                 // A button gone since the list was built is pressed as none.
                                 pressButton(ref.get());
                             });
    }
}

void AutotestTapSelf::queueTasks() {
    // The pause ahead of the operation and the one after it keep it apart from whatever the bot
    // has queued on either side.
    queueWait();
    queueOwn(static_cast<void (AutotestTask::*)()>(&AutotestTapSelf::pickButton));
    queueWait();
}

void AutotestTapSelf::fillActionList() {
    engine::Ref<AutotestTapSelf> self(this);
    // The key is fixed text and does not contain the object's name, so it stays the same on
    // whichever object the task sits.
    actions.emplace_back("tap self", [self] {
        if (AutotestTapSelf* t = self.get()) t->pickButton();
    });
}
