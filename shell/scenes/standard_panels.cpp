#include "shell/scenes/standard_panels.h"

#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/math/vector2.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/vector_image.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/localization/localized_texts.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/presentation/motion/camera_shake.h"
#include "framework/presentation/options/options_panel.h"
#include "framework/presentation/options/tactile_controller.h"
#include "framework/presentation/options/toggle_buttons.h"
#include "framework/presentation/panels/close_button.h"
#include "framework/presentation/panels/please_wait_panel.h"
#include "framework/presentation/panels/ui_panel_button_settings.h"
#include "framework/presentation/panels/utility_error_panel.h"
#include "framework/presentation/safearea/screen_safe_controller.h"
#include "framework/services/autotest/autotest_task.h"
#include "shell/scenes/scene_building.h"

using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using SceneBuilding::child;
using SceneBuilding::place;
using SceneBuilding::rootCanvas;

namespace {

constexpr engine::Color kClear{0.0f, 0.0f, 0.0f, 0.0f};
constexpr engine::Color kWaitShade{0.0f, 0.0f, 0.0f, 0.75f};
constexpr engine::Color kTextColour{0.95f, 0.95f, 0.95f, 1.0f};
// Above the games' canvases (0) and the shared buttons (10), below the loading screen.
constexpr int kUtilityCanvasOrder = 20;

engine::RectTransform* stretch(GameObject* object) {
    auto* rect = object->addComponent<engine::RectTransform>();
    rect->setAnchorMin(Vector2(0.0f, 0.0f));
    rect->setAnchorMax(Vector2(1.0f, 1.0f));
    rect->setSizeDelta(Vector2(0.0f, 0.0f));
    return rect;
}

// A text element filled from the key in the current language.
engine::Text* localizedLabel(GameObject* parent, std::string name, std::string key, int size,
                             engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter) {
    engine::Text* text = SceneBuilding::label(parent, std::move(name), "", size);
    text->setColor(kTextColour);
    text->setAlignment(alignment);
    text->gameObject()->addComponent<LocalizedUIText>()->key = std::move(key);
    return text;
}

GameObject* vectorImage(GameObject* parent, std::string name, std::string image) {
    GameObject* object = child(parent, std::move(name));
    stretch(object);
    object->addComponent<engine::VectorImage>()->setImageName(std::move(image));
    return object;
}

// A pressable area (a clear raycast target) that calls `operation` of `target`.
engine::Button* pressable(GameObject* object, engine::Component* target, const char* operation) {
    object->addComponent<engine::Image>()->setColor(kClear);
    auto* button = object->addComponent<engine::Button>();
    button->onClick().addListener(Ref<engine::Component>(target), operation);
    return button;
}

// One toggle row of the options panel: the label on the left, the switch on the right.
template <class Toggle>
GameObject* toggleRow(GameObject* panel, const char* name, const char* key, float y,
                      Ref<GameObject> Toggle::*onIcon, Ref<GameObject> Toggle::*offIcon) {
    GameObject* row = child(panel, name);
    place(row, Vector2(0.5f, 0.5f), Vector2(0.0f, y), Vector2(840.0f, 160.0f));
    GameObject* label = child(row, "Label");
    auto* labelRect = label->addComponent<engine::RectTransform>();
    labelRect->setAnchorMin(Vector2(0.0f, 0.0f));
    labelRect->setAnchorMax(Vector2(0.65f, 1.0f));
    labelRect->setSizeDelta(Vector2(0.0f, 0.0f));
    localizedLabel(label, "Text", key, 64, engine::TextAnchor::MiddleLeft);
    GameObject* switchObject = child(row, "Switch");
    place(switchObject, Vector2(1.0f, 0.5f), Vector2(-120.0f, 0.0f), Vector2(240.0f, 120.0f));
    auto* toggle = switchObject->addComponent<Toggle>();
    toggle->*onIcon = vectorImage(switchObject, "On", "toggle_on");
    toggle->*offIcon = vectorImage(switchObject, "Off", "toggle_off");
    pressable(switchObject, toggle, "buttonWasPressed");
    return row;
}

void buildOptionsPanel(GameObject* ui) {
    GameObject* options =
        SceneBuilding::panel(ui, OptionsPanel::kPanelName, "", StandardPanels::kOptionsBackground);
    // Stacked over the panel it was opened from. No entrance animator: the in-game
    // opening stops the scaled clock first, and an entrance on it would never end.
    options->getComponent<PanelMover>()->panelIsModal = true;
    GameObject* title = options->transform()->find("TitleBar/Title")->gameObject();
    title->getComponent<engine::Text>()->setColor(kTextColour);
    title->addComponent<LocalizedUIText>()->key = "options_title";
    options->addComponent<UIPanelButtonSettings>();  // its own close button only

    auto* panel = options->addComponent<OptionsPanel>();
    panel->soundToggleButton = toggleRow<SoundButton>(
        options, "Sound", "sound", 360.0f, &SoundButton::soundIsOn, &SoundButton::soundIsOff);
    panel->musicToggleButton = toggleRow<MusicButton>(
        options, "Music", "music", 160.0f, &MusicButton::musicIsOn, &MusicButton::musicIsOff);
    panel->vibrateButton =
        toggleRow<VibrateButton>(options, "Vibration", "vibration", -40.0f,
                                 &VibrateButton::vibrateIsOn, &VibrateButton::vibrateIsOff);
    panel->screenShakeButton =
        toggleRow<ShakeButton>(options, "Shake", "screen_shake", -240.0f, &ShakeButton::shakeIsOn,
                               &ShakeButton::shakeIsOff);

    // Shown in the in-game form only: ends the round being played.
    GameObject* quit = child(options, "QuitGame");
    place(quit, Vector2(0.5f, 0.0f), Vector2(0.0f, 480.0f), Vector2(600.0f, 150.0f));
    vectorImage(quit, "Background", "button")
        ->getComponent<engine::VectorImage>()
        ->setColor(SceneBuilding::kButtonColor);
    localizedLabel(quit, "Label", "button_quit", 64)->setColor(SceneBuilding::kButtonLabelColor);
    pressable(quit, panel, "quitWasPressed");
    panel->quitGameButton = quit;

    GameObject* close = child(options, "CloseOptions");
    place(close, Vector2(0.5f, 0.0f), Vector2(0.0f, 300.0f), Vector2(600.0f, 150.0f));
    vectorImage(close, "Background", "button")
        ->getComponent<engine::VectorImage>()
        ->setColor(SceneBuilding::kButtonColor);
    localizedLabel(close, "Label", "button_close", 64)->setColor(SceneBuilding::kButtonLabelColor);
    pressable(close, panel, "closeWasPressed");
    // The bot flips the switches and, now and then, closes the panel.
    options->addComponent<AutotestRandomPick>();
}

void buildWaitPanel(GameObject* ui) {
    GameObject* wait = child(ui, PleaseWaitPanel::kPanelName);
    stretch(wait);
    wait->addComponent<engine::Image>()->setColor(kWaitShade);
    wait->addComponent<PanelMover>()->panelIsModal = true;
    localizedLabel(wait, "Text", "please_wait", 72);
    wait->addComponent<AutotestJustWait>();
}

void buildErrorPanel(GameObject* ui) {
    GameObject* error = child(ui, UtilityErrorPanel::kPanelName);
    stretch(error);
    error->addComponent<engine::Image>()->setColor(kWaitShade);
    error->addComponent<PanelMover>()->panelIsModal = true;
    auto* panel = error->addComponent<UtilityErrorPanel>();
    GameObject* box = child(error, "Box");
    place(box, Vector2(0.5f, 0.5f), Vector2(0.0f, 0.0f), Vector2(900.0f, 500.0f));
    vectorImage(box, "Background", "panel")
        ->getComponent<engine::VectorImage>()
        ->setColor(StandardPanels::kOptionsBackground);
    engine::Text* description = SceneBuilding::label(box, "Description", "", 56);
    description->setColor(kTextColour);
    panel->description = description;
    // The whole panel takes the tap away.
    auto* button = error->addComponent<engine::Button>();
    button->onClick().addListener(Ref<engine::Component>(panel), "panelDidTap");
    // The bot taps the message away.
    error->addComponent<AutotestTapSelf>();
}

// The shared close and options buttons, in the corners of the safe root.
void buildSharedButtons(engine::Scene& scene, MenuController* menu) {
    GameObject* canvas = rootCanvas(scene, "SharedButtonsCanvas", 10);
    GameObject* safe = child(canvas, "SafeArea");
    stretch(safe);
    menu->screenSafeController = safe->addComponent<ScreenSafeController>();
    GameObject* holder = child(safe, "SharedButtons");
    stretch(holder);
    auto* buttons = holder->addComponent<CloseButton>();
    const float size = StandardPanels::kCornerButtonSize;
    const float inset = StandardPanels::kCornerButtonMargin + size * 0.5f;

    GameObject* close = child(holder, "CloseButton");
    place(close, Vector2(0.0f, 1.0f), Vector2(inset, -inset), Vector2(size, size));
    vectorImage(close, "Icon", "icon_close");
    pressable(close, buttons, "closeButtonWasPressed");
    close->setActive(false);
    buttons->closeButton = close;

    GameObject* pause = child(holder, "OptionsButton");
    place(pause, Vector2(1.0f, 1.0f), Vector2(-inset, -inset), Vector2(size, size));
    vectorImage(pause, "Icon", "icon_pause");
    pressable(pause, buttons, "optionsButtonWasPressed");
    pause->setActive(false);
    buttons->pauseButton = pause;

    GameObject* back = child(holder, "BackButton");
    place(back, Vector2(0.0f, 1.0f), Vector2(inset, -inset), Vector2(size, size));
    vectorImage(back, "Icon", "icon_back");
    pressable(back, buttons, "goBackWasPressed");
    back->setActive(false);
    buttons->backButton = back;
}

}  // namespace

namespace StandardPanels {

void build(engine::Scene& scene, GameObject* ui, MenuController* menu) {
    // Vibration on this desktop. Whether the options panel offers the vibration and shake
    // toggles is each game's choice (its per-game storage): the start-up menu has no game,
    // so it offers sound and music.
    GameObject* settings = scene.createObject("MenuSettings");
    settings->addComponent<TactileController>();

    // The shake toggle follows the camera shake: its setting, and whether one is active.
    ShakeButton::isShakeOn = &CameraShake::isShakeOn;
    ShakeButton::toggleShake = &CameraShake::toggleShake;
    ShakeButton::activeShakeExists = [] {
        CameraShake* shake = engine::findObjectOfType<CameraShake>();
        return shake != nullptr && shake->isActiveAndEnabled();
    };
    // The menu's camera behind the overlay panels, with a shake, so the start-up menu can
    // switch the shake as a game scene's menu would. It draws no world of its own.
    GameObject* camera = scene.createObject("MenuCamera");
    auto* cam = camera->addComponent<engine::Camera>();
    cam->setClearFlags(engine::CameraClearFlags::SolidColor);
    cam->setBackgroundColor(engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    camera->addComponent<CameraShake>();

    buildOptionsPanel(ui);
    // The wait and error panels answer requests made from inside a game (a rewarded video),
    // so they have a canvas of their own above every game's canvas and the shared buttons.
    GameObject* overlay = rootCanvas(scene, "UtilityCanvas", kUtilityCanvasOrder);
    buildErrorPanel(overlay);
    buildWaitPanel(overlay);
    if (PanelHelper* registry = menu->panelHelper.get())
        registry->overlayRoots.emplace_back(overlay);
    buildSharedButtons(scene, menu);
}

}  // namespace StandardPanels
