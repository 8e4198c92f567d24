#include "shell/flow/game_picker_panel.h"

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/options/options_panel.h"

void GamePickerPanel::pickScene(const std::string& sceneName) {
    MenuController::popUI();
    // The picker's handler for closing the options goes back to the picker; in a game the
    // options close to the game's own panels.
    OptionsPanel::closeHandler = nullptr;
    AnimationHelper* host = AnimationHelper::instance();
    if (host == nullptr) return;  // the missing singleton was logged
    host->startRoutine(loadAsyncScene(sceneName));
}

void GamePickerPanel::panelWillMoveIn() {
    const std::optional<std::string> list =
        EnvironmentController::stringForKey("gameSceneNameList");
    ZDebug::LogBlack(list.value_or("null"));
    if (!list) return;
    // A later move-in relabels the buttons already made and adds only the missing ones, so
    // that each scene has one button however often the picker comes back.
    std::size_t begin = 0;
    std::size_t index = 0;
    while (true) {
        const std::size_t comma = list->find(',', begin);
        const std::string name =
            list->substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
        if (index < buttons.size()) {
            if (SceneLoadButton* button = buttons[index].get()) button->setScene(name);
        } else {
            addButton(name);
        }
        ++index;
        if (comma == std::string::npos) break;
        begin = comma + 1;
    }
    // Buttons of entries that left the list.
    while (buttons.size() > index) {
        if (SceneLoadButton* button = buttons.back().get()) {
            if (button != firstButton.get()) engine::destroy(button->gameObject());
        }
        buttons.pop_back();
    }
}

void GamePickerPanel::addButton(const std::string& sceneName) {
    SceneLoadButton* templateButton = firstButton.get();
    if (templateButton == nullptr) {
        ZDebug::LogError("[GamePickerPanel] No first button to show scene '" + sceneName + "'",
                         this);
        return;
    }
    if (buttons.empty()) {
        templateButton->setScene(sceneName);
        buttons.emplace_back(templateButton);
        return;
    }
    engine::Transform* parent = templateButton->transform()->parent();
    SceneLoadButton* copy = engine::instantiate(templateButton, parent);
    if (copy == nullptr) {
        ZDebug::LogError(
            "[GamePickerPanel] Could not copy the first button for scene '" + sceneName + "'",
            this);
        return;
    }
    // Each further button stands below the one before, a quarter of its height apart.
    engine::Vector3 position = templateButton->transform()->localPosition();
    if (auto* rect = templateButton->getComponent<engine::RectTransform>()) {
        position.y -= rect->rect().height * 1.25f * static_cast<float>(buttons.size());
    }
    copy->transform()->setLocalPosition(position);
    copy->transform()->setLocalScale(templateButton->transform()->localScale());
    copy->setScene(sceneName);
    buttons.emplace_back(copy);
}

void GamePickerPanel::sceneButtonWasPressed(const engine::Value& sceneName) {
    pickScene(sceneName.as<std::string>());
}

engine::Routine GamePickerPanel::loadAsyncScene(std::string sceneName) {
    engine::SceneManager* scenes = engine::SceneManager::current();
    if (scenes == nullptr) co_return;
    // An unknown name is logged by the scene manager and answered with no operation.
    std::shared_ptr<engine::AsyncOperation> load =
        scenes->loadSceneAsync(sceneName, engine::LoadSceneMode::Additive);
    while (load && !load->isDone()) co_await engine::nextFrame();
    engine::Scene* scene = scenes->getSceneByName(sceneName);
    if (scene != nullptr && scene->isLoaded()) {
        scenes->setActiveScene(scene);
    } else {
        ZDebug::LogError(
            "[GamePickerPanel] loadAsyncScene() failed to find the following scene to activate it: "
            "'" +
            sceneName + "'");
    }
}
