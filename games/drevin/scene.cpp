/*
 * Builds the whole game scene in code and describes the game to the shell. The module hands over
 * buildScene as a callback, which makes the camera, the terrarium and three panels on one canvas,
 * then a booter that knows the canvas and the start object. Most of the behaviour is wiring:
 * scrolling goes from the scroll view through its manager to the terrarium, and the record and
 * stop buttons go through the progress fill to the recorder. Many of these links are message or
 * panel names in strings, which must match the names used elsewhere.
 */
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/camera.h"
#include "engine/render/vector_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/vector_image.h"
#include "framework/core/boot/scene_booter.h"
#include "framework/presentation/menu/game_camera.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/services/autotest/autotest_task.h"
#include "games/drevin/drevin.h"
#include "games/drevin/drevin_components.h"
#include "shell/scenes/scene_building.h"

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using SceneBuilding::box;

namespace Drevin {

namespace {

// Position and size are local to the parent, so everything placed under the glass moves with it.
// It all lies at z 0, which leaves the sorting order to decide what is in front.
GameObject* art(GameObject* parent, const char* name, const char* image, Vector2 at, Vector2 size,
                const Color& colour, int order) {
    GameObject* o = GameObject::create(name, parent->transform());
    o->transform()->setLocalPosition(Vector3(at.x, at.y, 0.0f));
    o->transform()->setLocalScale(Vector3(size.x, size.y, 1.0f));
    auto* renderer = o->addComponent<engine::VectorRenderer>();
    renderer->setImageName(image);
    renderer->color = colour;
    renderer->setSortingOrder(order);
    return o;
}

// The terrarium, 40 units high (the camera shows 20): ground, plants and the dinosaur at
// its bottom, clouds and the sun at its top.
void buildTerrarium(engine::Scene& scene) {
    // DrevinTerrariumController::instance() finds its object by this name.
    GameObject* root = scene.createObject("Terrarium");
    auto* controller = root->addComponent<DrevinTerrariumController>();
    GameObject* glass = GameObject::create("Glass", root->transform());
    // Starts where scroll position 0 would put it, so the picture agrees with the scroll view
    // before the first scroll event arrives.
    glass->transform()->setLocalPosition(Vector3(0.0f, kTerrariumMinY, 0.0f));
    auto* terrarium = glass->addComponent<DrevinTerrarium>();
    // These belong to scroll positions 0 and 1, not to lower and higher: the glass stands at y 10
    // at the start and sinks to -10 at the top of the scroll. The sun at local 15.5 then shows at
    // 5.5, inside the camera's 10 units above the middle.
    terrarium->minY = kTerrariumMinY;
    terrarium->maxY = kTerrariumMaxY;
    controller->ActiveTerrarium = terrarium;
    // Covers local y 0 to 20, the upper half. Below it, down to the ground's top edge at -16, the
    // camera's background colour is the sky.
    art(glass, "HighSky", "drevin_block", {0.0f, 10.0f}, {12.0f, 20.0f},
        Color(0.40f, 0.66f, 0.92f, 1.0f), 0);
    art(glass, "Ground", "drevin_block", {0.0f, -18.0f}, {12.0f, 4.0f}, kGround, 1);
    art(glass, "Fern", "drevin_plant", {-3.6f, -14.4f}, {3.0f, 3.0f}, Color::white, 2);
    art(glass, "Palm", "drevin_plant", {3.9f, -13.9f}, {2.6f, 4.2f}, Color::white, 2);
    // The highest order, because its right edge (0.4 + 2.5 = 2.9) reaches over the palm's left
    // edge (3.9 - 1.3 = 2.6).
    art(glass, "Dinosaur", "drevin_dino", {0.4f, -14.4f}, {5.0f, 5.0f}, Color::white, 3);
    art(glass, "Sun", "drevin_sun", {2.8f, 15.5f}, {3.0f, 3.0f}, Color::white, 1);
    art(glass, "Cloud", "drevin_cloud", {-2.4f, 11.0f}, {4.0f, 2.4f}, Color::white, 1);
    art(glass, "SmallCloud", "drevin_cloud", {2.6f, 5.0f}, {2.8f, 1.7f}, Color::white, 1);
}

// The record panel's sounds (tuning values): a rising chirp and a low growl, generated.
std::vector<engine::AudioClip::Ptr> dinosaurSounds() {
    constexpr int rate = 44100;
    std::vector<float> chirp(static_cast<std::size_t>(rate * 0.35));
    double phase = 0.0;
    for (std::size_t i = 0; i < chirp.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The pitch rises from 600 Hz to 600 + 2400 * 0.35 = 1440 Hz. The phase is summed step by
        // step because the sine of frequency times time would climb twice as fast with a changing
        // frequency.
        phase += 2.0 * 3.14159265358979 * (600.0 + 2400.0 * t) / rate;
        // The volume falls in a straight line to nothing at 0.35 s, so the clip does not end in a
        // click.
        chirp[i] = static_cast<float>(0.3 * std::sin(phase) * (1.0 - t / 0.35));
    }
    std::vector<float> growl(static_cast<std::size_t>(rate * 0.5));
    for (std::size_t i = 0; i < growl.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // A sawtooth of 90 cycles a second: the fraction of the current cycle, 0 to 1, is
        // stretched to -1 to 1.
        const double saw = std::fmod(t * 90.0, 1.0) * 2.0 - 1.0;
        // Half a sine wave over the 0.5 s shapes the volume: silent at both ends and loudest at
        // 0.25 s. It also hides the sawtooth's start at -1.
        growl[i] = static_cast<float>(0.25 * saw * std::sin(3.14159265358979 * t / 0.5));
    }
    // The order is heard: the recorder's loop begins with the second clip, so the growl comes
    // first.
    return {engine::AudioClip::create("Chirp", std::move(chirp), 1, rate),
            engine::AudioClip::create("Growl", std::move(growl), 1, rate)};
}

// The name identifies the object in the scene, while the key selects the localized label. No
// listener is attached here; callers add theirs through clicks().
GameObject* button(GameObject* parent, std::string name, std::string key, Vector2 position) {
    GameObject* object = box(parent, std::move(name), {600.0f, 150.0f}, position);
    auto* shape = object->addComponent<engine::VectorImage>();
    shape->setImageName(std::string(SceneBuilding::kButtonImage));
    shape->setColor(SceneBuilding::kButtonColor);
    object->addComponent<engine::Button>();
    SceneBuilding::localizedLabel(object, "Label", std::move(key), 56)
        ->setColor(SceneBuilding::kButtonLabelColor);
    return object;
}

// The component is not checked for, so this is only for objects made by button().
engine::Event& clicks(GameObject* button) {
    return button->getComponent<engine::Button>()->onClick();
}

// The start button captures nothing and shows the next panel by name, so "GamePanel" must stay the
// name used in buildGamePanel.
void buildStartPanel(GameObject* ui) {
    GameObject* panel = SceneBuilding::panel(ui, "StartPanel", "drevin_title", kMenuBackground);
    SceneBuilding::localizedLabel(box(panel, "HowTo", {900.0f, 400.0f}, {0.0f, 250.0f}), "Text",
                                  "drevin_how_to", 54);
    clicks(button(panel, "StartButton", "drevin_start", {0.0f, -300.0f})).addListener([] {
        MenuController::showUI("GamePanel");
    });
    panel->addComponent<AutotestRandomPick>();
}

// The game panel: a scroll view over the whole screen moves the terrarium behind it.
void buildGamePanel(GameObject* ui) {
    GameObject* panel = SceneBuilding::child(ui, "GamePanel");
    auto* rect = panel->addComponent<engine::RectTransform>();
    // Anchors at opposite corners with no extra size stretch the panel over its whole parent,
    // whatever the canvas measures.
    rect->setAnchorMin(Vector2(0.0f, 0.0f));
    rect->setAnchorMax(Vector2(1.0f, 1.0f));
    rect->setSizeDelta(Vector2(0.0f, 0.0f));
    panel->addComponent<PanelMover>();
    auto* menu = panel->addComponent<DrevinGameMenu>();

    GameObject* view = SceneBuilding::child(panel, "ScrollView");
    auto* viewRect = view->addComponent<engine::RectTransform>();
    viewRect->setAnchorMin(Vector2(0.0f, 0.0f));
    viewRect->setAnchorMax(Vector2(1.0f, 1.0f));
    viewRect->setSizeDelta(Vector2(0.0f, 0.0f));
    // Fully transparent, so the view covers the screen without hiding the terrarium.
    view->addComponent<engine::Image>()->setColor(Color(0.0f, 0.0f, 0.0f, 0.0f));
    // The content is twice the screen's height, as the terrarium is twice the camera's
    // view; it starts at the bottom, where the terrarium starts.
    GameObject* content = SceneBuilding::child(view, "Content");
    auto* contentRect = content->addComponent<engine::RectTransform>();
    // Anchors and pivot are on the bottom edge, so an anchored position of 0 lines up the bottoms
    // of content and view, which is scroll position 0.
    contentRect->setAnchorMin(Vector2(0.0f, 0.0f));
    contentRect->setAnchorMax(Vector2(1.0f, 0.0f));
    contentRect->setPivot(Vector2(0.5f, 0.0f));
    contentRect->setSizeDelta(Vector2(0.0f, 3840.0f));
    contentRect->setAnchoredPosition(Vector2(0.0f, 0.0f));
    auto* scroll = view->addComponent<engine::ScrollRect>();
    scroll->content = contentRect;
    scroll->horizontal = false;
    auto* manager = view->addComponent<DrevinScrollViewManager>();
    manager->Content = content;
    // The method is found by its name at run time. Renaming ScrollViewHasMoved means changing this
    // string and the component's message list together.
    scroll->onValueChanged().addListener(engine::Ref<engine::Component>(manager),
                                         "ScrollViewHasMoved");

    // The hint and the button belong to the panel and not to the scrolled content, so they stay in
    // place while the terrarium moves.
    SceneBuilding::localizedLabel(box(panel, "Hint", {820.0f, 120.0f}, {-90.0f, 860.0f}), "Text",
                                  "drevin_scroll_hint", 46);
    clicks(button(panel, "RecordButton", "drevin_record_sounds", {0.0f, -820.0f}))
        .addListener(engine::Ref<engine::Component>(menu), "RecordWasPressed");
    panel->addComponent<AutotestRandomPick>();
}

void buildRecordPanel(GameObject* ui) {
    GameObject* panel =
        SceneBuilding::panel(ui, "RecordPanel", "drevin_record_title", kRecordBackground);
    auto* recorder = panel->addComponent<DrevinSoundRecorder>();
    recorder->audioSource = panel->addComponent<engine::AudioSource>();
    recorder->Recordings = dinosaurSounds();
    // The id becomes part of the sound file's name, "Rexy" giving "RexySoundData", so changing it
    // leads to a different file.
    recorder->dataObject.DinoID = std::string(kDinoID);
    recorder->dataObject.DinoTemplate = "RexyTemplate";
    recorder->maxRecordDuration = 5;

    GameObject* bar = box(panel, "Progress", {800.0f, 80.0f}, {0.0f, 420.0f});
    bar->addComponent<engine::Image>()->setColor(Color(0.08f, 0.10f, 0.16f, 1.0f));
    GameObject* fillObject = box(bar, "Fill", {780.0f, 60.0f}, {0.0f, 0.0f});
    auto* fillImage = fillObject->addComponent<engine::Image>();
    fillImage->setColor(kFillColour);
    // The idle fill component leaves the image alone, and an image begins full, so without this
    // the bar would look finished before any recording.
    fillImage->setFillAmount(0.0f);
    auto* fill = panel->addComponent<FillAmountTest>();
    fill->recorder = recorder;
    fill->imageToAnimate = fillImage;
    // The recorder listens to the fill and not to the buttons. When the time runs out, the fill's
    // stop event therefore ends the recording just as the stop button does.
    fill->animationStart.addListener(engine::Ref<engine::Component>(recorder), "StartRecording");
    fill->animationStop.addListener(engine::Ref<engine::Component>(recorder), "EndRecording");

    clicks(button(panel, "RecordButton", "drevin_record", {0.0f, 200.0f}))
        .addListener(engine::Ref<engine::Component>(fill), "StartAnimation");
    clicks(button(panel, "StopButton", "drevin_stop", {0.0f, 20.0f}))
        .addListener(engine::Ref<engine::Component>(fill), "StopAnimation");
    // Deleting and going back have nothing to do with the fill, so they call the recorder
    // directly.
    clicks(button(panel, "DeleteButton", "drevin_delete", {0.0f, -160.0f}))
        .addListener(engine::Ref<engine::Component>(recorder), "DeleteRecordings");
    clicks(button(panel, "BackButton", "button_back", {0.0f, -340.0f}))
        .addListener(engine::Ref<engine::Component>(recorder), "BackToMainUI");
    // Without a microphone, starting and stopping a recording log an error by design: the
    // bot leaves them.
    panel->addComponent<AutotestRandomPick>()->exclusionList = {"RecordButton", "StopButton"};
}

}  // namespace

void buildScene(engine::Scene& scene) {
    GameObject* cameraObject = scene.createObject("GameCamera");
    cameraObject->transform()->setPosition(Vector3(0.0f, 0.0f, -10.0f));
    auto* camera = cameraObject->addComponent<engine::Camera>();
    camera->setOrthographic(true);
    // An orthographic size is half the visible height, so 10 shows 20 units, half of the
    // terrarium.
    camera->setOrthographicSize(10.0f);
    camera->setBackgroundColor(kSky);
    cameraObject->addComponent<GameCamera>()->theCamera = camera;
    buildTerrarium(scene);
    scene.createObject("DinosaurManager")->addComponent<DrevinDinosaurManager>();

    // The shell's portrait canvas: it shrinks to a wider window's height.
    GameObject* ui = SceneBuilding::rootCanvas(scene, "GameUI", 0);
    // The three panels below are all built under this one canvas object, which is also what the
    // booter is given.
    ui->addComponent<SubMenuController>();
    buildStartPanel(ui);
    buildGamePanel(ui);
    buildRecordPanel(ui);

    GameObject* control = scene.createObject("GameControl");
    control->addComponent<DrevinControl>();
    auto* booter = scene.createObject("SceneBooter")->addComponent<SceneBooter>();
    // The start object carries DrevinControl, whose initialGamePanel is "StartPanel", the name
    // buildStartPanel gives its panel.
    booter->bootChain = {ui};
    booter->gameStartObject = control;
}

// Nothing is built here: the scene function is only stored, to be called with a scene later. The
// picker entry repeats kScene and must equal the name the scene is registered under.
GameModule module() {
    GameModule game;
    game.name = "Drevin";
    game.scenes.push_back({std::string(kScene), buildScene});
    game.pickerScenes = {std::string(kScene)};
    game.localizationFolder = "games/drevin/localization";
    return game;
}

}  // namespace Drevin
