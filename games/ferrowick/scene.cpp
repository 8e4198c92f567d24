/*
 * Builds the Ferrowick scene in code and describes it to the shell as a GameModule. buildScene
 * puts the start panel, three choice panels and the game-over panel under one canvas, then adds
 * the gameplay, control and booter objects. Button presses are bound by method name, so each
 * string given to a listener must match a method its target lists in ENGINE_MESSAGES. Panel names
 * are shared strings too: ChoiceUI, GameOverUI and FerrowickControl use them to show and hide
 * panels.
 */
#include "engine/core/scene.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/vector_image.h"
#include "framework/core/boot/scene_booter.h"
#include "framework/presentation/localization/localized_texts.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/presentation/panels/ui_panel_button_settings.h"
#include "framework/services/autotest/autotest_task.h"
#include "games/ferrowick/choice_ui.h"
#include "games/ferrowick/ferrowick.h"
#include "games/ferrowick/ferrowick_control.h"
#include "games/ferrowick/game_over_ui.h"
#include "shell/scenes/scene_building.h"

using engine::Color;
using engine::GameObject;
using engine::Scene;
using engine::Vector2;
using engine::Vector3;

namespace Ferrowick {

namespace {

using SceneBuilding::box;

// The rest of the look (tuning values).
constexpr Vector2 kChoiceSize{760.0f, 200.0f};
// The height also sets the spacing of the game-over list, since GameOverUI places entries two
// heights apart: 100 here means steps of 200.
constexpr Vector2 kEntrySize{760.0f, 100.0f};
constexpr Color kEntryBody{0.34f, 0.24f, 0.42f, 1.0f};
constexpr Color kLabelColour{0.10f, 0.08f, 0.14f, 1.0f};

// A button drawn with the button image showing the localised text of `key`, its press
// bound by name to `operation` of `target`.
GameObject* button(GameObject* parent, std::string name, std::string key, Vector2 position,
                   engine::Component* target, const char* operation) {
    GameObject* object = box(parent, std::move(name), {700.0f, 140.0f}, position);
    auto* shape = object->addComponent<engine::VectorImage>();
    shape->setImageName(std::string(SceneBuilding::kButtonImage));
    shape->setColor(SceneBuilding::kButtonColor);
    object->addComponent<engine::Button>()->onClick().addListener(
        engine::Ref<engine::Component>(target), operation);
    SceneBuilding::localizedLabel(object, "Label", std::move(key), 52)
        ->setColor(SceneBuilding::kButtonLabelColor);
    return object;
}

// What sets one choice button apart. Without a picture, tint and scale go unused.
struct Choice {
    const char* name;
    const char* key;
    const char* picture;  // none for a choice shown by its text alone
    Color tint;
    float scale;
};

// A choice button: a plain body, its label and, when it has one, its picture on the left.
// The body is an Image so that the button's first vector image is its picture.
void choiceButton(GameObject* panel, const Choice& choice, Vector2 position) {
    GameObject* object = box(panel, choice.name, kChoiceSize, position);
    object->addComponent<engine::Image>()->setColor(kChoiceBody);
    // The press goes to this component and not straight to ChoiceUI, so that its
    // one-press-per-enabling check comes first.
    auto* pick = object->addComponent<ChoiceTemplate>();
    object->addComponent<engine::Button>()->onClick().addListener(
        engine::Ref<engine::Component>(pick), "MadeAChoice");
    GameObject* caption = box(object, "Caption", {480.0f, 180.0f}, {110.0f, 0.0f});
    SceneBuilding::localizedLabel(caption, "Label", choice.key, 60)->setColor(kLabelColour);
    if (choice.picture != nullptr) {
        GameObject* picture = box(object, "Picture", {150.0f, 150.0f}, {-260.0f, 0.0f});
        auto* image = picture->addComponent<engine::VectorImage>();
        image->setImageName(choice.picture);
        image->setColor(choice.tint);
        // Keeps the picture out of pointer hits, leaving a press on it to the button's body.
        image->setRaycastTarget(false);
        // ChoiceUI::choiceFrom records this local scale and the game-over entry applies it to its
        // own, smaller picture: 0.8 shows 120 of 150 units here and 64 of 80 there.
        picture->transform()->setLocalScale(Vector3(choice.scale, choice.scale, 1.0f));
    }
}

// Buttons are stacked downwards from y = 360 in steps of 280, so three stand at 360, 80 and -200.
// Each is 200 high, which leaves gaps of 80. The panel does not grow with the list.
void choicePanel(GameObject* ui, const char* name, const char* titleKey,
                 const std::vector<Choice>& choices) {
    GameObject* panel = SceneBuilding::panel(ui, name, titleKey, kBackground);
    float y = 360.0f;
    for (const Choice& choice : choices) {
        choiceButton(panel, choice, {0.0f, y});
        y -= 280.0f;
    }
    panel->addComponent<AutotestRandomPick>();
}

void buildStartPanel(GameObject* ui, const std::vector<std::string>& sequence) {
    GameObject* panel = SceneBuilding::panel(ui, "StartPanel", "ferrowick_title", kBackground);
    // The shared pause button opens the options (and the way back to the picker).
    panel->addComponent<UIPanelButtonSettings>()->showOptions = true;
    // The sequence lives on the start panel; the buttons on the other panels look it up by type
    // when enabled, so no reference is wired to them here.
    auto* chooser = panel->addComponent<ChoiceUI>();
    chooser->choicePanels = sequence;
    SceneBuilding::localizedLabel(box(panel, "Hint", {900.0f, 300.0f}, {0.0f, 200.0f}), "Text",
                                  "ferrowick_hint", 56);
    button(panel, "StartButton", "ferrowick_begin", {0.0f, -300.0f}, chooser, "BeginChoosing");
    panel->addComponent<AutotestRandomPick>();
}

void buildGameOverPanel(GameObject* ui) {
    GameObject* panel =
        SceneBuilding::panel(ui, "GameOverPanel", "ferrowick_your_choices", kBackground);
    auto* over = panel->addComponent<GameOverUI>();
    // Entries are placed relative to this holder and grow upwards from it: three picks sit at
    // offsets 0, 200 and 400, the newest lowest.
    GameObject* holder = box(panel, "Choices", {800.0f, 100.0f}, {0.0f, -420.0f});
    // The entry copied for each pick: inactive itself, so it never shows.
    GameObject* entry = box(holder, "ChoiceEntry", kEntrySize, {0.0f, 0.0f});
    entry->addComponent<engine::Image>()->setColor(kEntryBody);
    GameObject* caption = box(entry, "Caption", {560.0f, 100.0f}, {80.0f, 0.0f});
    // A plain label, not a localised one: GameOverUI writes in the text recorded from the pressed
    // button, which is already the displayed wording and not a key.
    engine::Text* text = SceneBuilding::label(caption, "Text", "", 52);
    text->gameObject()->addComponent<LocalizedUIFont>()->myText = text;
    GameObject* picture = box(entry, "Picture", {80.0f, 80.0f}, {-320.0f, 0.0f});
    picture->addComponent<engine::VectorImage>()->setRaycastTarget(false);
    entry->setActive(false);
    // GameOverUI needs both references; with either one null it lists nothing.
    over->choicesHolder = holder;
    over->choicesTemplate = entry;
    button(panel, "RestartButton", "ferrowick_restart", {0.0f, -700.0f}, over, "RestartGame");
    panel->addComponent<AutotestRandomPick>();
}

void buildScene(Scene& scene) {
    GameObject* ui = SceneBuilding::rootCanvas(scene, "GameUI", 0);
    ui->addComponent<SubMenuController>();

    const Color white = Color::white;
    // The order of play. Each name must equal that of a choice panel built below, because ChoiceUI
    // shows panels by these names and accepts a pick only from under the current one. ColoursPanel
    // has to stay first, as BeginChoosing shows it by that literal name.
    buildStartPanel(ui, {"ColoursPanel", "ShapesPanel", "MoodPanel"});
    // The three colours share one circle picture and differ by tint, which the record keeps so
    // that the list can show them apart.
    choicePanel(
        ui, "ColoursPanel", "ferrowick_colours",
        {{"RedChoice", "ferrowick_red", "ferrowick_circle", {0.90f, 0.22f, 0.20f, 1.0f}, 1.0f},
         {"GreenChoice", "ferrowick_green", "ferrowick_circle", {0.25f, 0.78f, 0.35f, 1.0f}, 1.0f},
         {"BlueChoice", "ferrowick_blue", "ferrowick_circle", {0.22f, 0.45f, 0.92f, 1.0f}, 1.0f}});
    // The same string serves as text key and as picture name here; the two fields are used
    // separately, so either can change alone.
    choicePanel(ui, "ShapesPanel", "ferrowick_shapes",
                {{"CircleChoice", "ferrowick_circle", "ferrowick_circle", white, 0.8f},
                 {"SquareChoice", "ferrowick_square", "ferrowick_square", white, 0.8f},
                 {"TriangleChoice", "ferrowick_triangle", "ferrowick_triangle", white, 1.0f}});
    // Moods have no picture: their entries show the text alone.
    choicePanel(ui, "MoodPanel", "ferrowick_moods",
                {{"CalmChoice", "ferrowick_calm", nullptr, white, 1.0f},
                 {"BoldChoice", "ferrowick_bold", nullptr, white, 1.0f},
                 {"CuriousChoice", "ferrowick_curious", nullptr, white, 1.0f}});
    buildGameOverPanel(ui);

    GameObject* gameplay = scene.createObject("Gameplay");
    gameplay->addComponent<FerrowickGameplay>();

    // FerrowickControl must sit on the object given to the booter as gameStartObject, since that
    // is where "playtimeShouldBegin" is sent.
    GameObject* control = scene.createObject("GameControl");
    control->addComponent<FerrowickControl>();

    auto* booter = scene.createObject("SceneBooter")->addComponent<SceneBooter>();
    booter->bootChain = {ui};
    booter->gameStartObject = control;
}

}  // namespace

GameModule module() {
    GameModule game;
    game.name = "Ferrowick";
    // Stores the builder without calling it; the scene's name here and in pickerScenes comes from
    // the same constant, so the two agree.
    game.scenes.push_back({std::string(kScene), buildScene});
    game.pickerScenes = {std::string(kScene)};
    game.localizationFolder = "games/ferrowick/localization";
    return game;
}

}  // namespace Ferrowick
