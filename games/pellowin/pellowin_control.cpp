/*
 * Moves the player from the first panel into the game and turns each shot's outcome into a timed
 * marker or a solver tally. Entering the game panel resets the level, and each marker schedules
 * the same reset, so one shot leads to the next. The shared solving flag picks between the marker
 * and the tally. In normal play, input stays off from an outcome until the reset.
 */
#include "games/pellowin/pellowin_control.h"

#include <string>

#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/menu/menu_controller.h"
#include "games/shared/entry_pattern.h"

namespace Pellowin {

void PellowinControl::playtimeShouldBegin() {
    SmallGames::beginPlaytime(initialGamePanel);
}

engine::GameObject* PellowinControl::levelTemplate(int index) const {
    if (levels.empty()) {
        ZDebug::LogError("[PellowinControl] No level templates");
        return nullptr;
    }
    if (index < 0) index = 0;
    // The empty check has to come before this: with no levels last would be -1, and index 0 would
    // be clamped to -1 and cast to a huge size_t.
    const auto last = static_cast<int>(levels.size()) - 1;
    return levels[static_cast<std::size_t>(index > last ? last : index)].get();
}

void StartPellowinPanel::startGameWasPressed() {
    MenuController::showUI("gamePanel");
}

void GamePanel::awake() {
    NotificationServer& bus = NotificationServer::instance();
    bus.addObserver(gameObject(), "ObjectiveDidCompleteNotification",
                    [this] { objectiveDidComplete(); });
    bus.addObserver(gameObject(), "ObjectiveDidFailNotification", [this] { objectiveDidFail(); });
}

void GamePanel::onDestroy() {
    NotificationServer& bus = NotificationServer::instance();
    bus.removeObserver(gameObject(), "ObjectiveDidCompleteNotification");
    bus.removeObserver(gameObject(), "ObjectiveDidFailNotification");
}

void GamePanel::panelDidMoveIn() {
    resetLevel();
}

void GamePanel::objectiveDidComplete() {
    showOutcome(true);
}

void GamePanel::objectiveDidFail() {
    showOutcome(false);
}

void GamePanel::showOutcome(bool won) {
    if (PellowinControl::isSolving) {
        // A reference, so the increment changes the class-wide counter itself and not a local
        // copy.
        int& count = won ? PellowinControl::solveCount : PellowinControl::failCount;
        ++count;
        if (engine::GameObject* status = solveStatus.get()) status->setActive(true);
        if (engine::Text* label = (won ? solves : fails).get())
            label->setText(std::to_string(count));
        // Returning here leaves input on and schedules no reset, which would otherwise put the
        // level back while solver balls are still flying.
        return;
    }
    if (DragInput* input = dragInput.get()) input->stopInput();
    // Both markers are set on each outcome, so a win also hides a fail marker that is still up,
    // and the reverse.
    if (engine::GameObject* win = winObject.get()) win->setActive(won);
    if (engine::GameObject* fail = failObject.get()) fail->setActive(!won);
    // The call goes by name, so renaming resetLevel means changing this string too.
    invoke("resetLevel", kResetDelay);
}

void GamePanel::resetLevel() {
    if (DragInput* input = dragInput.get()) input->startInput();
    if (engine::GameObject* win = winObject.get()) win->setActive(false);
    if (engine::GameObject* fail = failObject.get()) fail->setActive(false);
    if (engine::GameObject* status = solveStatus.get()) status->setActive(false);
    // The level is reached by notification alone, so the panel holds no reference to it.
    NotificationServer::instance().postNotification("LevelShouldResetNotification");
}

}  // namespace Pellowin
