/*
 * Carries start-up from the boot events to the first screen. The work before boot makes the loot
 * commands and the menu available; the work after it is put off by a frame and then runs in a
 * fixed order, from reading the singletons to opening a menu. Environment values decide whether
 * that is the picker or a scene, and a scene goes through the same pickScene() that a picker
 * button uses.
 */
#include "shell/flow/game_flow_controller.h"

#include <optional>
#include <string>

#include "engine/core/console.h"
#include "engine/input/input.h"
#include "framework/core/boot/boot_loading_panel.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/loot/loot_drop_table_controller.h"
#include "framework/core/time/application_pause_controller.h"
#include "framework/core/time/segment_controller.h"
#include "framework/core/util/singleton_behaviour.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/options/options_panel.h"
#include "shell/flow/game_picker_panel.h"

void GameFlowController::preBoot() {
    ZDebug::LogGreen("[GameFlowController] Pre boot");
    // Has to precede any script line that uses a loot command. Entries added earlier do not
    // survive it.
    LootDropTableController::registerConfigsMethods();
    if (MenuController* menu = MenuController::instance()) menu->bootstrap();
    // One touch at a time for the whole application.
    engine::Input::setMultiTouchEnabled(false);
}

void GameFlowController::gameStartAfterLoad() {
    ZDebug::LogGreen("[GameFlowController] gameStartAfterLoad");
    AnimationHelper::playOnNextFrame(this, [this] { finalBootStep(); });
}

void GameFlowController::finalBootStep() {
    ZDebug::LogGreen("[GameFlowController] finalBootStep");
    // Comes first, so the singletons have been looked up before the steps below use them.
    doPrecaching();
    if (ApplicationPauseController* pause = ApplicationPauseController::instance())
        pause->appDidCompleteBooting();
    SegmentController::appDidBoot();
    // Only starts the closing: its animation can still be playing when the first menu appears.
    BootLoadingPanel::closeBootUI();
    startMainMenu();
}

void GameFlowController::doPrecaching() {
    SingletonRegistry::readEveryInstance();
}

void GameFlowController::startMainMenu() {
    // An absent key counts as false and leads to the picker.
    if (!EnvironmentController::boolForKey("singleGameMode")) {
        // The picker is the start-up menu: closing the options opened over it goes back to
        // it (a game's scene installs its own handler).
        OptionsPanel::closeHandler = [](bool) { MenuController::showUI("GamePickerPanel"); };
        MenuController::showUI("GamePickerPanel");
        return;
    }
    const std::string folder =
        EnvironmentController::stringForKey("singleGameModeFolder").value_or("");
    const std::string list =
        EnvironmentController::stringForKey("singleGameModeScenes").value_or("");
    std::string sceneName;
    if (list.empty()) {
        sceneName = EnvironmentController::stringForKey("productName").value_or("");
        // "Tap Tracker" becomes "TapTracker". Blanks in a scene list are kept.
        std::erase(sceneName, ' ');
        sceneName += kSceneFileExtension;
    } else {
        // "alpha,beta" gives "alpha". Without a comma find() returns npos, and substr() then takes
        // the whole list.
        sceneName = list.substr(0, list.find(','));
    }
    // Straight to the console, whatever the log level.
    engine::Console::info("[GameFlowController] Picking scene " + folder + sceneName);
    // The folder is joined as it stands, so it must bring its own slash: "games/" and "alpha" give
    // "games/alpha".
    GamePickerPanel::pickScene(folder + sceneName);
}
