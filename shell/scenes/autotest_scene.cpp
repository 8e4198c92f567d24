/*
 * Builds the autotest bot's objects in code and wires their references, so that the bot can run
 * without a prepared scene. The build function first puts the controller, script runner, default
 * task and booter on one object, then creates a canvas for the status panel and the finger. The
 * finger's parts are stored in the controller's fields and the panel's parts in TestbotStatus,
 * which show and fill them at run time. The canvas is finally handed to the menu's panel registry,
 * if there is one.
 */
#include "shell/scenes/autotest_scene.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/core/text_asset.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/presentation/localization/localized_texts.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/services/autotest/autotest_controller.h"
#include "framework/services/autotest/autotest_script_controller.h"
#include "framework/services/autotest/autotest_task.h"
#include "framework/services/autotest/testbot_status.h"
#include "shell/scenes/scene_building.h"

using engine::GameObject;
using engine::Vector2;
using SceneBuilding::child;
using SceneBuilding::place;

namespace {

// Above the menus, the shared buttons and the utility panels (20), below the loading
// screen (100).
constexpr int kCanvasOrder = 30;
constexpr engine::Color kText{0.95f, 0.95f, 0.95f, 1.0f};

// A plain picture that lets presses through.
GameObject* mark(GameObject* parent, std::string name, Vector2 anchor, Vector2 position,
                 Vector2 size, const engine::Color& colour) {
    GameObject* object = child(parent, std::move(name));
    place(object, anchor, position, size);
    auto* image = object->addComponent<engine::Image>();
    image->setColor(colour);
    // The finger lies over the very button it presses, and the strips lie on a panel that reacts
    // to taps, so neither may catch the press itself.
    image->setRaycastTarget(false);
    return object;
}

// The finger: a pale disc raised, a smaller bright one pressing (tuning values).
void buildFinger(GameObject* canvas, AutotestController* bot) {
    // The mover has no size or picture of its own. Both discs are centred on it, so moving this
    // one object moves the finger in either state.
    GameObject* mover = child(canvas, "AutotestFinger");
    place(mover, Vector2(0.5f, 0.5f), Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f));
    bot->fingerMover = mover;
    bot->fingerUp = mark(mover, "FingerUp", Vector2(0.5f, 0.5f), Vector2(0.0f, 0.0f),
                         Vector2(110.0f, 110.0f), AutotestScene::kFingerUp);
    bot->fingerDown = mark(mover, "FingerDown", Vector2(0.5f, 0.5f), Vector2(0.0f, 0.0f),
                           Vector2(80.0f, 80.0f), AutotestScene::kFingerDown);
    // The finger starts raised, and hidden as a whole through its mover. Activating the mover
    // alone therefore shows only the raised disc.
    bot->fingerDown->setActive(false);
    mover->setActive(false);
}

// Builds the panel under the name by which TestbotStatus is shown, and fills that component's
// references as the parts are created. The texts start empty because they depend on the test's
// state.
void buildStatusPanel(GameObject* canvas) {
    GameObject* panel = child(canvas, TestbotStatus::kPanelName);
    auto* rect = panel->addComponent<engine::RectTransform>();
    // Anchors at opposite corners with a size delta of zero stretch the panel over its whole
    // canvas at any screen size.
    rect->setAnchorMin(Vector2(0.0f, 0.0f));
    rect->setAnchorMax(Vector2(1.0f, 1.0f));
    rect->setSizeDelta(Vector2(0.0f, 0.0f));
    panel->addComponent<engine::Image>()->setColor(AutotestScene::kShade);
    // Stacked over whatever shows, so that closing it shows that panel again.
    panel->addComponent<PanelMover>()->panelIsModal = true;
    auto* status = panel->addComponent<TestbotStatus>();
    // The bot plays around it: the panel closes by itself or waits for a person.
    panel->addComponent<AutotestJustWait>();

    // The three strips share one place and size and differ only in colour, so one at a time is
    // meant to show. All are left active here; choosing among them is up to TestbotStatus.
    status->startingStuff = mark(panel, "Starting", Vector2(0.5f, 1.0f), Vector2(0.0f, -160.0f),
                                 Vector2(900.0f, 40.0f), AutotestScene::kStarting);
    status->successStuff = mark(panel, "Success", Vector2(0.5f, 1.0f), Vector2(0.0f, -160.0f),
                                Vector2(900.0f, 40.0f), AutotestScene::kSuccess);
    status->failStuff = mark(panel, "Fail", Vector2(0.5f, 1.0f), Vector2(0.0f, -160.0f),
                             Vector2(900.0f, 40.0f), AutotestScene::kFail);

    GameObject* content = child(panel, "Content");
    place(content, Vector2(0.5f, 0.5f), Vector2(0.0f, 150.0f), Vector2(960.0f, 1100.0f));
    status->contentBlock = SceneBuilding::label(content, "Text", "", 44);
    status->contentBlock->setColor(kText);
    status->contentBlock->setAlignment(engine::TextAnchor::UpperLeft);
    GameObject* countdown = child(panel, "Countdown");
    place(countdown, Vector2(0.5f, 0.0f), Vector2(0.0f, 480.0f), Vector2(960.0f, 90.0f));
    status->countdownLabel = SceneBuilding::label(countdown, "Text", "", 44);
    status->countdownLabel->setColor(kText);

    // A tap anywhere stops the bot; the close button runs the panel's completion.
    panel->addComponent<engine::Button>()->onClick().addListener(
        engine::Ref<engine::Component>(status), "panelWasTapped");
    // The close button has a Button of its own, apart from the one on the panel, so that closing
    // and stopping the bot reach different methods of the same component.
    GameObject* close = child(panel, "CloseStatus");
    place(close, Vector2(0.5f, 0.0f), Vector2(0.0f, 300.0f), Vector2(600.0f, 150.0f));
    close->addComponent<engine::Image>()->setColor(SceneBuilding::kButtonColor);
    engine::Text* label = SceneBuilding::label(close, "Label", "", 64);
    label->setColor(SceneBuilding::kButtonLabelColor);
    // The label is created empty and gets its words through the localization key, so it can follow
    // the language.
    label->gameObject()->addComponent<LocalizedUIText>()->key = "button_close";
    close->addComponent<engine::Button>()->onClick().addListener(
        engine::Ref<engine::Component>(status), "closePanel");
}

}  // namespace

namespace AutotestScene {

// Both the menu and its panel registry may be null; the objects are built all the same, only the
// registration is left out.
GameObject* build(engine::Scene& scene, MenuController* menu) {
    GameObject* object = scene.createObject("Autotest");
    auto* bot = object->addComponent<AutotestController>();
    auto* runner = object->addComponent<AutotestScriptController>();
    runner->scripts = engine::TextAsset::load(kScriptsAsset);
    // Where no showing panel carries a task, the bot waits for one to show.
    bot->defaulTask = object->addComponent<AutotestJustWait>();
    // The booter sits on the object that is returned, which is how the caller's boot chain gets
    // hold of it.
    object->addComponent<AutotestControllerBooter>();

    GameObject* canvas = SceneBuilding::rootCanvas(scene, "AutotestCanvas", kCanvasOrder);
    // The panel is created before the finger, which makes the finger the later child of the
    // canvas. Keep this order, as it decides which of them lies on top.
    buildStatusPanel(canvas);
    buildFinger(canvas, bot);
    if (menu != nullptr) {
        // The status panel lives on this separate canvas and not among the menu's own panels, so
        // the registry is given the canvas as a further root.
        if (PanelHelper* registry = menu->panelHelper.get())
            registry->overlayRoots.emplace_back(canvas);
    }
    return object;
}

}  // namespace AutotestScene
