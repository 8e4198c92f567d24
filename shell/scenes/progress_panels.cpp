/*
 * Builds four panels under the given UI root and hands their components pointers to the parts they
 * work with. Both functions follow one pattern: a list panel with a count text and a single button
 * that serves as a switched-off template, then a description panel. They share no state and
 * neither needs the other to have run. Clicks travel as message names to a component, so those
 * strings must match the handlers' names.
 */
#include "shell/scenes/progress_panels.h"

#include <string>
#include <utility>

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/vector_image.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/presentation/panels/ui_panel_button_settings.h"
#include "framework/services/autotest/autotest_task.h"
#include "shell/challenges/challenge_panels.h"
#include "shell/collection/collection_panels.h"
#include "shell/scenes/scene_building.h"
#include "shell/ui/grid_layout_settings.h"

namespace ProgressPanels {

namespace {

using SceneBuilding::child;
using SceneBuilding::label;

// A rectangle under parent, size in reference units, centred at position.
engine::GameObject* box(engine::GameObject* parent, std::string name, engine::Vector2 size,
                        engine::Vector2 position = {0.0f, 0.0f}) {
    // The rectangle is added before the object is returned, so callers can fetch it with
    // getComponent and use it without a null check.
    engine::GameObject* object = child(parent, std::move(name));
    auto* rect = object->addComponent<engine::RectTransform>();
    rect->setSizeDelta(size);
    rect->setAnchoredPosition(position);
    return object;
}

}  // namespace

// The collection panel with its button template (tuning values for the layout).
void buildCollectionPanels(engine::GameObject* ui) {
    engine::GameObject* panelObject = SceneBuilding::panel(ui, "CollectionPanel", "Collection");
    // No close button is built for this panel here; this flag is set instead.
    panelObject->addComponent<UIPanelButtonSettings>()->showClose = true;
    panelObject->addComponent<AutotestRandomPick>();
    auto* panel = panelObject->addComponent<CollectionPanel>();
    engine::GameObject* count = box(panelObject, "Count", {600.0f, 100.0f}, {0.0f, 700.0f});
    panel->numberText = label(count, "Text", "", 56);

    engine::GameObject* buttonObject =
        box(panelObject, "CollectibleButton", {260.0f, 260.0f}, {-300.0f, 450.0f});
    auto* button = buttonObject->addComponent<CollectibleButton>();
    engine::GameObject* outline = box(buttonObject, "Outline", {260.0f, 260.0f});
    auto* outlineImage = outline->addComponent<engine::VectorImage>();
    outlineImage->setImageName("panel");
    button->outlineImage = engine::Ref<engine::Graphic>(outlineImage);
    // Smaller than the outline by 24 units, so a 12-unit rim of the outline shows on each side. It
    // has to be created after the outline to be drawn over it.
    engine::GameObject* background = box(buttonObject, "Background", {236.0f, 236.0f});
    auto* backgroundImage = background->addComponent<engine::VectorImage>();
    backgroundImage->setImageName("button");
    button->backgroundContainer = background;
    button->backgroundImage = engine::Ref<engine::Graphic>(backgroundImage);
    engine::GameObject* icon = box(buttonObject, "Icon", {180.0f, 180.0f});
    button->iconContainer = icon->getComponent<engine::RectTransform>();
    // The picture is a child of the icon container, and the button is given the container only. No
    // image name is set here, unlike for the outline, background and lock.
    box(icon, "Image", {180.0f, 180.0f})->addComponent<engine::VectorImage>();
    // Centred at 90, 90 and 80 wide, the lock reaches 130 units out, exactly to the top right
    // corner of the 260-unit button.
    engine::GameObject* lock = box(buttonObject, "Lock", {80.0f, 80.0f}, {90.0f, 90.0f});
    lock->addComponent<engine::VectorImage>()->setImageName("icon_close");
    button->lockedContainer = lock;
    engine::GameObject* bar = box(buttonObject, "ProgressBar", {220.0f, 40.0f}, {0.0f, -100.0f});
    bar->addComponent<engine::Image>()->setColor(engine::Color(0.1f, 0.1f, 0.1f, 1.0f));
    engine::GameObject* fill = box(bar, "Fill", {220.0f, 40.0f});
    // The pivot moves to the left end so that a change of width or horizontal scale moves only the
    // right end of the fill. The position must change with it: -110 is half the bar's 220 units,
    // which puts the pivot on the bar's left edge. With the pivot alone changed, the fill would
    // stand 110 units too far right.
    fill->getComponent<engine::RectTransform>()->setPivot({0.0f, 0.5f});
    fill->getComponent<engine::RectTransform>()->setAnchoredPosition({-110.0f, 0.0f});
    fill->addComponent<engine::Image>()->setColor(engine::Color(0.3f, 0.8f, 0.3f, 1.0f));
    // Added after the fill, so the text is drawn over it.
    label(bar, "Text", "", 30);
    button->progressBarContainer = bar;
    button->progressBar = fill;
    // The price stands at the same place as the progress bar. Both are left active here, so
    // whatever shows a button has to switch one of the two containers off, or they cover each
    // other.
    engine::GameObject* price = box(buttonObject, "Price", {220.0f, 50.0f}, {0.0f, -100.0f});
    label(price, "Text", "", 36);
    button->coinPurchaseContainer = price;
    auto* press = buttonObject->addComponent<engine::Button>();
    press->onClick().addListener(engine::Ref<engine::Component>(button), "buttonWasPressed");
    // The template is a child of the panel and not of the grid, so it takes no cell there.
    buttonObject->setActive(false);
    panel->collectibleButtonTemplate = button;

    // The buttons stand in a grid below the count: three columns on most screens, two
    // larger-spaced ones on narrow phones.
    engine::GameObject* grid = box(panelObject, "Grid", {1000.0f, 1100.0f}, {0.0f, 30.0f});
    auto* layout = grid->addComponent<engine::GridLayoutGroup>();
    auto* settings = grid->addComponent<GridLayoutSettings>();
    settings->gridLayoutComponent = layout;
    // Two columns take 2 x 260 + 80 = 600 units.
    settings->narrowCellSizeX = 260;
    settings->narrowCellSizeY = 260;
    settings->narrowCellSpacingX = 80;
    settings->narrowCellSpacingY = 60;
    settings->narrowColumnCount = 2;
    // Three columns take 3 x 260 + 2 x 40 = 860 units, which fits the grid's width of 1000. Check
    // this sum again when changing a cell size, spacing or column count.
    settings->mediumCellSizeX = 260;
    settings->mediumCellSizeY = 260;
    settings->mediumCellSpacingX = 40;
    settings->mediumCellSpacingY = 40;
    settings->mediumColumnCount = 3;
    panel->collectibleButtonsParent = grid->getComponent<engine::RectTransform>();

    engine::GameObject* describe =
        SceneBuilding::panel(ui, "CollectibleDescriptionPanel", "How to unlock");
    // Relies on SceneBuilding::panel having put a PanelMover on the object; the result is used
    // without a check.
    describe->getComponent<PanelMover>()->panelIsModal = true;
    auto* description = describe->addComponent<CollectibleDescriptionPanel>();
    describe->addComponent<AutotestJustClose>();
    description->description = label(describe, "Description", "", 56);
}

// The challenge list and description panels.
void buildChallengePanels(engine::GameObject* ui) {
    engine::GameObject* listObject = SceneBuilding::panel(ui, "ChallengesPanel", "Challenges");
    listObject->addComponent<UIPanelButtonSettings>()->showClose = true;
    listObject->addComponent<AutotestRandomPick>();
    auto* list = listObject->addComponent<ChallengeUI>();
    list->progressCountText =
        label(box(listObject, "Count", {600.0f, 100.0f}, {0.0f, 700.0f}), "Text", "", 56);
    // Unlike the collection, this list is given no grid or parent object for its buttons, just the
    // template, which stands 500 units above the panel's centre.
    engine::GameObject* buttonObject =
        box(listObject, "ChallengeButton", {800.0f, 120.0f}, {0.0f, 500.0f});
    buttonObject->addComponent<engine::VectorImage>()->setImageName("button");
    auto* button = buttonObject->addComponent<ChallengeButton>();
    button->button = buttonObject->addComponent<engine::Button>();
    button->button->onClick().addListener(engine::Ref<engine::Component>(button), "ShowChallenge");
    // Across the 800-unit button, which runs from -400 to 400, the number box starts at -390, the
    // name ends at 280 and the star spans 300 to 380. A wider name box would run under the star.
    button->numberText =
        label(box(buttonObject, "Number", {120.0f, 120.0f}, {-330.0f, 0.0f}), "Text", "", 48);
    button->nameText = label(box(buttonObject, "Name", {560.0f, 120.0f}), "Text", "", 48);
    engine::GameObject* done = box(buttonObject, "Done", {80.0f, 80.0f}, {340.0f, 0.0f});
    done->addComponent<engine::VectorImage>()->setImageName("icon_star");
    button->completedIndicator = done;
    // Switched off after its parts are wired; the list reaches it through buttonTemplate, which
    // works on an inactive object.
    buttonObject->setActive(false);
    list->buttonTemplate = button;

    engine::GameObject* describe =
        SceneBuilding::panel(ui, "ChallengeDescriptionPanel", "Challenge");
    auto* description = describe->addComponent<ChallengeDescriptionUI>();
    describe->addComponent<AutotestRandomPick>();
    description->description = label(describe, "Description", "", 56);
    // The lower edge lies 660 units below the centre, 300 above the bottom of a 1920-unit screen.
    engine::GameObject* start = box(describe, "Start", {400.0f, 120.0f}, {0.0f, -600.0f});
    start->addComponent<engine::VectorImage>()->setImageName("button");
    // The click goes to the panel's component and names no challenge, so that component has to
    // know which one it is showing.
    start->addComponent<engine::Button>()->onClick().addListener(
        engine::Ref<engine::Component>(description), "StartChallenge");
    label(start, "Text", "Start", 48);
}

}  // namespace ProgressPanels
