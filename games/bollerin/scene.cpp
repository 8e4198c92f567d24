/*
 * Builds the whole Bollerin scene in code: the board with its camera and puck, the prop and level
 * templates, the interface panels, the sounds and the boot order. buildScene() drives it, and the
 * helpers above it each make one kind of object and hand back a pointer that the caller wires into
 * a component's fields. Levels refer to props by name through markers, and buttons refer to their
 * handlers by name, so those strings must agree across the functions. The game view is built
 * before its drag input can be wired, and the boot chain is filled last, from objects made
 * earlier. module() hands the builder and the asset paths to the shell.
 */
#include "engine/core/scene.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/particles/particle_system.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/vector_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/vector_image.h"
#include "framework/core/boot/scene_booter.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/localization/localized_texts.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/presentation/sound/sound_library.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "framework/services/autotest/autotest_task.h"
#include "games/bollerin/board_elements.h"
#include "games/bollerin/bollerin.h"
#include "games/bollerin/bollerin_control.h"
#include "games/bollerin/bollerin_panels.h"
#include "games/bollerin/displays.h"
#include "games/bollerin/drag_input.h"
#include "games/bollerin/level_controller.h"
#include "games/bollerin/playtime_overseer.h"
#include "games/bollerin/puck.h"
#include "games/shared/game_sound_library.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/collection/collection_controller.h"
#include "shell/moregames/more_games_views.h"
#include "shell/scenes/progress_panels.h"
#include "shell/scenes/scene_building.h"

using engine::Color;
using engine::GameObject;
using engine::Scene;
using engine::Vector2;
using engine::Vector3;
using SceneBuilding::child;
using SceneBuilding::label;

namespace Bollerin {

namespace {

// The look and the board's measures (tuning values). One level screen is 20.64 units high
// and, on a portrait screen, 11.6 wide.
constexpr float kHalfWidth = 5.4f;
constexpr float kHalfHeight = 10.0f;
constexpr float kWallThickness = 0.5f;
constexpr Color kBackground{0.10f, 0.16f, 0.24f, 1.0f};
constexpr Color kMenuBackground{0.12f, 0.20f, 0.30f, 1.0f};
constexpr Color kBanner{0.20f, 0.36f, 0.52f, 1.0f};
constexpr Color kWallColour{0.55f, 0.78f, 0.92f, 1.0f};
constexpr Color kPaddleColour{0.98f, 0.55f, 0.25f, 1.0f};
constexpr Color kGateColour{0.70f, 0.70f, 0.78f, 0.85f};
constexpr Color kFinishColour{0.35f, 0.90f, 0.45f, 1.0f};
constexpr Color kHoleColour{0.02f, 0.02f, 0.05f, 1.0f};
constexpr Color kSpikeColour{0.92f, 0.25f, 0.30f, 1.0f};

// ---- world objects ----

engine::VectorRenderer* picture(GameObject* object, const char* image, const Color& colour,
                                int order) {
    // Sorting orders used in this scene: -10 for the background, 1 for blocks, holes and finish, 2
    // for pickups and spikes, 3 for the gate, 5 for the puck and 6 for the aim arrow. A new prop
    // needs an order below 5 to stay under the puck.
    auto* renderer = object->addComponent<engine::VectorRenderer>();
    renderer->setImageName(image);
    renderer->color = colour;
    renderer->setSortingOrder(order);
    return renderer;
}

// Makes a wall out of one stretched block: the size goes into the object's scale, and the collider
// gets no size of its own, so picture and collision shape both follow from that scale. The
// position is local to the border set, which lets the whole set be placed as one piece.
GameObject* wall(GameObject* parent, const char* name, Vector2 at, Vector2 size) {
    GameObject* w = GameObject::create(name, parent->transform());
    w->transform()->setLocalPosition(Vector3(at.x, at.y, 0.0f));
    w->transform()->setLocalScale(Vector3(size.x, size.y, 1.0f));
    picture(w, "bollerin_block", kWallColour, 1);
    w->addComponent<engine::BoxCollider2D>();
    w->addComponent<WallCollider>();
    return w;
}

// The walls and background around one level screen.
GameObject* borderSetTemplate(const char* name, const char* backgroundImage) {
    GameObject* set = GameObject::createTemplate(name);
    GameObject* back = GameObject::create("Background", set->transform());
    // The width is 2 * 5.4 + 2 = 12.8, more than the 11.6 units a portrait screen shows, so the
    // picture reaches past both edges. The height is exactly one level screen, so two sets stacked
    // 20.64 apart meet without a gap.
    back->transform()->setLocalScale(Vector3(2.0f * kHalfWidth + 2.0f, 20.64f, 1.0f));
    auto* image = picture(back, backgroundImage, Color::white, -10);
    // The component keeps the renderer itself, so the picture can be changed later without
    // searching the set for it.
    back->addComponent<PlayfieldBackground>()->background = image;
    const float w = kWallThickness;
    // The walls are lengthened by one thickness so that they overlap in the corners: the side
    // walls are 20.5 high and the end walls 11.3 wide. Without the extra length a square notch
    // would stay open at the outer side of each corner.
    wall(set, "LeftWall", {-kHalfWidth, 0.0f}, {w, 2.0f * kHalfHeight + w});
    wall(set, "RightWall", {kHalfWidth, 0.0f}, {w, 2.0f * kHalfHeight + w});
    wall(set, "BottomWall", {0.0f, -kHalfHeight}, {2.0f * kHalfWidth + w, w});
    wall(set, "TopWall", {0.0f, kHalfHeight}, {2.0f * kHalfWidth + w, w});
    return set;
}

// The aim line's picture: a dash and a gap, repeated along the line.
std::shared_ptr<engine::Material> dashMaterial() {
    // The pattern is 8 pixels long: x 0 to 4 are opaque white and x 5 to 7 fully transparent,
    // which gives a dash of 5 and a gap of 3. The pixels are white so that the line's own colours
    // can tint them.
    constexpr int kWidth = 8;
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t alpha = x < 5 ? 255 : 0;
            rgba.insert(rgba.end(), {255, 255, 255, alpha});
        }
    }
    auto texture = std::make_shared<engine::Texture2D>();
    texture->setPixels(kWidth, 2, std::move(rgba));
    // Repeat is what turns the single dash into a dashed line; with a clamped texture the edge
    // pixels would be stretched along the rest of the line instead.
    texture->setWrapMode(engine::TextureWrapMode::Repeat);
    auto material = engine::Material::create("Unlit/Transparent");
    material->setMainTexture(texture);
    return material;
}

// The picture a share carries: the game's puck on the board's colour.
void registerSharePicture(const char* name) {
    // Each pixel is coloured by its distance from the middle: light below 10, orange from 10 to
    // 22, light again from 22 to 30 and the dark board colour from 30 on. The row left of centre
    // shows it: x 31 gives about 0.7 and is light, x 16 gives about 15.5 and is orange, x 6 gives
    // about 25.5 and is light, x 0 gives about 31.5 and is dark.
    constexpr int kSize = 64;
    constexpr std::uint8_t ring[3] = {0xE0, 0x70, 0x3A};
    std::vector<std::uint8_t> rgba;
    rgba.reserve(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Pixel indices run from 0 to 63, so the middle lies at 31.5, between two pixels.
            // Using 32 would push the rings half a pixel off centre.
            const float dx = static_cast<float>(x) - 31.5f;
            const float dy = static_cast<float>(y) - 31.5f;
            const float r = std::sqrt(dx * dx + dy * dy);
            // This test has to come first: it takes the disc below 10 away, so the next branch can
            // test just for r below 22 and still mean the ring from 10 to 22.
            if (r < 10.0f || (r >= 22.0f && r < 30.0f)) {
                rgba.insert(rgba.end(), {245, 245, 245, 255});
            } else if (r < 22.0f) {
                rgba.insert(rgba.end(), {ring[0], ring[1], ring[2], 255});
            } else {
                rgba.insert(rgba.end(), {0x1B, 0x2A, 0x3C, 255});
            }
        }
    }
    auto picture = std::make_shared<engine::Texture2D>();
    picture->setPixels(kSize, kSize, std::move(rgba));
    // The picture is filed under a name, and buildScene() gives that same name to the storage as
    // its share image.
    engine::Sprites::add(name, picture);
}

// ---- props (pooled; every one is named by the markers of the level templates) ----

GameObject* pickupTemplate(const char* name, PickupType type, const char* image) {
    // Pickups start from a bare template and get PickupObject, unlike the other props, which start
    // from propTemplate(). The collider is a trigger, so the puck passes through a star or coin
    // without being deflected.
    GameObject* prop = GameObject::createTemplate(name);
    picture(prop, image, Color::white, 2);
    prop->addComponent<engine::CircleCollider2D>()->setIsTrigger(true);
    prop->addComponent<PickupObject>()->MyPickupType = type;
    return prop;
}

// The common start of the props that are not pickups. It adds no picture and no collider, because
// some props, such as the moving and turning spikes, carry those on child objects.
GameObject* propTemplate(const char* name) {
    GameObject* prop = GameObject::createTemplate(name);
    prop->addComponent<LevelProp>();
    return prop;
}

// Walls and paddles share a shape and differ in colour and in the component that handles the hit.
// A block gets exactly one of PaddleCollider and WallCollider, so a hit on a paddle is not also
// taken as a hit on a wall.
GameObject* blockTemplate(const char* name, const Color& colour, bool paddle) {
    GameObject* prop = propTemplate(name);
    picture(prop, "bollerin_block", colour, 1);
    prop->addComponent<engine::BoxCollider2D>();
    if (paddle) {
        prop->addComponent<PaddleCollider>()->paddleStrength = 4.0f;
    } else {
        prop->addComponent<WallCollider>();
    }
    return prop;
}

// Makes the spike as a child of the prop and returns it, so that the caller can rename it, offset
// it or hand it to a mover while the prop's root stays where the level put it. It is a trigger:
// the puck enters it instead of bouncing off.
GameObject* spikeBody(GameObject* parent) {
    GameObject* spike = GameObject::create("Spike", parent->transform());
    picture(spike, "bollerin_spike", kSpikeColour, 2);
    auto* trigger = spike->addComponent<engine::CircleCollider2D>();
    trigger->setIsTrigger(true);
    trigger->setRadius(0.4f);
    spike->addComponent<SpikeObstacle>();
    return spike;
}

// The names given here are the vocabulary of the level markers, which write them in lower case,
// for example "movingspike" for MovingSpike. A marker with a new name needs a template added to
// this list; "puck" is the exception, since it marks a start position and has no template.
std::vector<engine::Ref<GameObject>> propTemplates() {
    std::vector<engine::Ref<GameObject>> props;
    props.emplace_back(pickupTemplate("Star", PickupType::Star, "icon_star"));
    props.emplace_back(pickupTemplate("Coin", PickupType::Coin, "icon_coin"));
    props.emplace_back(blockTemplate("Block", kWallColour, false));
    props.emplace_back(blockTemplate("Paddle", kPaddleColour, true));

    // Hole and finish are both triggers, so the puck slides over them and their own components
    // decide what entering means. Their radii are kept small, 0.35 and 0.3, so that the puck has
    // to come well over the picture and not just touch its rim.
    GameObject* hole = propTemplate("Hole");
    picture(hole, "bollerin_hole", kHoleColour, 1);
    auto* holeTrigger = hole->addComponent<engine::CircleCollider2D>();
    holeTrigger->setIsTrigger(true);
    holeTrigger->setRadius(0.35f);
    hole->addComponent<HoleTrigger>();
    props.emplace_back(hole);

    GameObject* finish = propTemplate("Finish");
    picture(finish, "bollerin_finish", kFinishColour, 1);
    auto* finishTrigger = finish->addComponent<engine::CircleCollider2D>();
    finishTrigger->setIsTrigger(true);
    finishTrigger->setRadius(0.3f);
    finish->addComponent<LevelFinishTrigger>();
    props.emplace_back(finish);

    // The gate covers the finish until the level's stars are taken.
    GameObject* gate = propTemplate("Gate");
    // Order 3 draws the gate over the finish, which has order 1. Its collider is not a trigger, so
    // together with WallCollider the closed gate is a solid obstacle that keeps the puck off the
    // finish beneath.
    picture(gate, "bollerin_gate", kGateColour, 3);
    gate->addComponent<engine::CircleCollider2D>();
    gate->addComponent<WallCollider>();
    gate->addComponent<Gate>();
    props.emplace_back(gate);

    GameObject* spike = propTemplate("Spike");
    // spikeBody() names the child "Spike", which is also this prop's name; renaming it keeps the
    // root and its child apart when an object is looked up by name.
    spikeBody(spike)->setName("Body");
    props.emplace_back(spike);

    GameObject* turning = propTemplate("TurningSpike");
    // The rotator sits on the root and the two spikes hang 1.2 units to either side of it, so one
    // turn of the root carries both round on a circle of radius 1.2. The root itself has no
    // picture, which leaves the middle empty.
    turning->addComponent<SpikeRotator>();
    for (float x : {-1.2f, 1.2f}) {
        GameObject* end = spikeBody(turning);
        end->transform()->setLocalPosition(Vector3(x, 0.0f, 0.0f));
    }
    props.emplace_back(turning);

    GameObject* moving = propTemplate("MovingSpike");
    auto* mover = moving->addComponent<SpikeMover>();
    // The mover is given the child and not the prop's root. Its limits are 3.5 to either side;
    // with the prop placed at x 0, as in Level Moving Spike, a trigger of radius 0.4 reaches 3.9
    // and stays clear of the side walls.
    mover->spike = spikeBody(moving);
    mover->moveSpeed = 0.3f;
    mover->leftMostPosition = -3.5f;
    mover->rightMostPosition = 3.5f;
    props.emplace_back(moving);
    return props;
}

// ---- levels ----

struct Marker {
    // The name of a prop template in lower case, or "puck" for the start position. The field order
    // matters, since the level tables fill markers by position and leave off trailing fields.
    const char* prop;
    Vector2 at;
    // Left out for most small props: {"star", {-3.0f, 1.0f}} gives scale 1 by 1 and angle 0. To
    // give an angle, a table row has to write the scale as well.
    Vector2 scale{1.0f, 1.0f};
    // Turn about the z axis, the one pointing out of the board; the paddles use 35 and -35.
    float angle = 0.0f;
};

// Turns a marker table into a template. The template holds no props itself, just empty objects
// with a place, a scale, an angle and the name of the prop wanted, so a level costs little until
// it is built and the props can be shared between levels through the pool.
GameObject* levelTemplate(const char* name, int shots, const std::vector<Marker>& markers) {
    GameObject* level = GameObject::createTemplate(name);
    level->addComponent<LevelInfo>()->shotsAllowed = shots;
    for (const Marker& m : markers) {
        // The object's name, such as "starMarker", is a readable label; several markers in one
        // level can have the same one. The prop is chosen by poolableObjectName below.
        GameObject* spot = GameObject::create(std::string(m.prop) + "Marker", level->transform());
        spot->transform()->setLocalPosition(Vector3(m.at.x, m.at.y, 0.0f));
        spot->transform()->setLocalScale(Vector3(m.scale.x, m.scale.y, 1.0f));
        spot->transform()->setLocalEulerAngles(Vector3(0.0f, 0.0f, m.angle));
        spot->addComponent<LevelPropProxy>()->poolableObjectName = m.prop;
    }
    return level;
}

// The position in this list is the level's index in LevelController, and the template's name is
// its key there, compared without regard to case. Renaming a level therefore means changing the
// configuration that names it too, and of two names that differ just in case the second would
// never be found.
std::vector<engine::Ref<GameObject>> levelTemplates() {
    const Vector2 finishSize{1.4f, 1.4f};
    // Larger than the finish, 1.9 against 1.4, so that the gate covers it completely. In the
    // tables each gate stands at the same point as its finish; moving one means moving both.
    const Vector2 gateSize{1.9f, 1.9f};
    std::vector<engine::Ref<GameObject>> levels;
    levels.emplace_back(levelTemplate(
        "FTUE Level", 3, {{"puck", {0.0f, -6.0f}}, {"finish", {0.0f, 5.5f}, finishSize}}));
    // From here on the levels have both stars and a gate, while the first one has neither, so its
    // finish is open from the start.
    levels.emplace_back(levelTemplate("Level Two Stars", 3,
                                      {{"puck", {0.0f, -7.0f}},
                                       {"finish", {0.0f, 7.0f}, finishSize},
                                       {"gate", {0.0f, 7.0f}, gateSize},
                                       {"star", {-3.0f, 1.0f}},
                                       {"star", {3.0f, 3.0f}},
                                       {"coin", {0.0f, -2.0f}, {0.8f, 0.8f}}}));
    // The hole lies straight ahead of the puck, at the same x of 0, so a plain upward shot runs
    // into it. The star is to its right and the coins to its left. The block is 4 wide around x
    // 1.5 and so covers -0.5 to 3.5 for a one-unit image.
    levels.emplace_back(levelTemplate("Level Hole", 3,
                                      {{"puck", {0.0f, -7.0f}},
                                       {"finish", {-3.0f, 7.0f}, finishSize},
                                       {"gate", {-3.0f, 7.0f}, gateSize},
                                       {"hole", {0.0f, 0.5f}, {1.6f, 1.6f}},
                                       {"star", {3.5f, 0.5f}},
                                       {"coin", {-3.5f, -1.0f}, {0.8f, 0.8f}},
                                       {"coin", {-3.5f, 1.0f}, {0.8f, 0.8f}},
                                       {"block", {1.5f, 4.5f}, {4.0f, 0.5f}, 0.0f}}));
    // The spike sweeps along y 0 between the puck and the finish. One star lies below that line
    // and two above it, so the spike's path has to be crossed to collect all three.
    levels.emplace_back(levelTemplate("Level Moving Spike", 4,
                                      {{"puck", {0.0f, -7.5f}},
                                       {"finish", {0.0f, 7.5f}, finishSize},
                                       {"gate", {0.0f, 7.5f}, gateSize},
                                       {"movingspike", {0.0f, 0.0f}},
                                       {"star", {-4.0f, 3.5f}},
                                       {"star", {4.0f, 3.5f}},
                                       {"star", {0.0f, -4.0f}}}));
    // The turning spike's centre is at x 1, so its two ends start at -0.2 and 2.2. The paddles are
    // tilted in opposite directions on opposite sides of the board.
    levels.emplace_back(levelTemplate("Level Paddles", 4,
                                      {{"puck", {-3.5f, -7.5f}},
                                       {"finish", {3.5f, 7.5f}, finishSize},
                                       {"gate", {3.5f, 7.5f}, gateSize},
                                       {"paddle", {3.2f, -6.5f}, {3.0f, 0.4f}, 35.0f},
                                       {"paddle", {-3.2f, 2.0f}, {3.0f, 0.4f}, -35.0f},
                                       {"turningspike", {1.0f, 0.0f}},
                                       {"star", {3.5f, -2.0f}},
                                       {"coin", {-1.0f, 5.0f}, {0.8f, 0.8f}},
                                       {"coin", {0.5f, 5.0f}, {0.8f, 0.8f}}}));
    // The two 7-wide blocks leave their openings on opposite sides: the lower covers x -5 to 2 and
    // is open on the right, the upper covers -2 to 5 and is open on the left. With the inner wall
    // faces at 5.15, each opening is about 3.15 wide, while the 0.15 left at the closed end is too
    // narrow for the puck, whose radius is 0.45. The spike waits between the blocks, at the left
    // wall.
    levels.emplace_back(levelTemplate("Level Walls", 3,
                                      {{"puck", {3.5f, -7.5f}},
                                       {"finish", {-3.5f, 7.5f}, finishSize},
                                       {"gate", {-3.5f, 7.5f}, gateSize},
                                       {"block", {-1.5f, -3.0f}, {7.0f, 0.5f}},
                                       {"block", {1.5f, 3.0f}, {7.0f, 0.5f}},
                                       {"spike", {-4.2f, 0.0f}},
                                       {"star", {-4.0f, -5.5f}},
                                       {"star", {4.0f, 5.5f}},
                                       {"coin", {0.0f, 0.0f}, {0.8f, 0.8f}}}));
    return levels;
}

// ---- panels ----

GameObject* box(GameObject* parent, std::string name, Vector2 size, Vector2 position,
                Vector2 anchor = {0.5f, 0.5f}) {
    // Both anchors are set to the same point, so the size is the plain width and height and the
    // position is an offset from that point of the parent. With different minimum and maximum
    // anchors the size would instead be added to the parent's stretch.
    GameObject* object = child(parent, std::move(name));
    auto* rect = object->addComponent<engine::RectTransform>();
    rect->setAnchorMin(anchor);
    rect->setAnchorMax(anchor);
    rect->setSizeDelta(size);
    rect->setAnchoredPosition(position);
    return object;
}

// The text starts empty, because its words come from the key through LocalizedUIText. Numbers
// written by the displays use label() or number() instead, so that no translation stands behind
// them.
engine::Text* localised(GameObject* parent, const char* key, int size) {
    engine::Text* text = label(parent, "Text", "", size);
    auto* loc = text->gameObject()->addComponent<LocalizedUIText>();
    loc->key = key;
    loc->myText = text;
    return text;
}

// The click is bound by the operation's name as a string, so the compiler does not check that the
// target has it; renaming a handler means changing the string here as well. The size is fixed at
// 700 by 150, and callers that need a smaller button change the returned object's rectangle
// afterwards.
GameObject* button(GameObject* parent, std::string name, const char* key, Vector2 position,
                   engine::Component* target, const char* operation) {
    GameObject* object = box(parent, std::move(name), {700.0f, 150.0f}, position);
    auto* shape = object->addComponent<engine::VectorImage>();
    shape->setImageName(std::string(SceneBuilding::kButtonImage));
    shape->setColor(SceneBuilding::kButtonColor);
    object->addComponent<engine::Button>()->onClick().addListener(
        engine::Ref<engine::Component>(target), operation);
    localised(object, key, 56)->setColor(SceneBuilding::kButtonLabelColor);
    return object;
}

GameObject* titledPanel(GameObject* ui, const char* name, const char* titleKey,
                        const Color& colour) {
    GameObject* panel = SceneBuilding::panel(ui, name, "", colour);
    // The panel is made with an empty title, and the key is then attached to the title object
    // found by this path. If there is no such object the panel is still returned, just without a
    // localised title.
    if (engine::Transform* title = panel->transform()->find("TitleBar/Title")) {
        auto* loc = title->gameObject()->addComponent<LocalizedUIText>();
        loc->key = titleKey;
    }
    return panel;
}

engine::Text* caption(GameObject* parent, std::string name, const char* key, int size,
                      Vector2 boxSize, Vector2 position) {
    return localised(box(parent, std::move(name), boxSize, position), key, size);
}

// For results that are filled in while the game runs; "0" stands there until then.
engine::Text* number(GameObject* parent, std::string name, int size, Vector2 boxSize,
                     Vector2 position) {
    return label(box(parent, std::move(name), boxSize, position), "Text", "0", size);
}

// The game view: a see-through panel over the board that takes the drags, with the
// counters along its top.
GameObject* buildGameView(GameObject* ui, DragInput*& input) {
    // The drag input is handed back through the reference parameter because its camera, puck and
    // aim line belong to the board, and buildScene() wires them after this function returns.
    GameObject* panel = child(ui, "GameView");
    auto* rect = panel->addComponent<engine::RectTransform>();
    // Anchors from corner to corner with no extra size make the panel exactly as large as its
    // parent, so a drag may start anywhere on the screen.
    rect->setAnchorMin(Vector2(0.0f, 0.0f));
    rect->setAnchorMax(Vector2(1.0f, 1.0f));
    rect->setSizeDelta(Vector2(0.0f, 0.0f));
    panel->addComponent<engine::Image>()->setColor(Color(0.0f, 0.0f, 0.0f, 0.0f));
    // titledPanel() gets its PanelMover from SceneBuilding::panel(); this panel starts from a
    // plain child object and has to add its own.
    panel->addComponent<PanelMover>();
    input = panel->addComponent<DragInput>();
    auto* view = panel->addComponent<GameViewUI>();
    // In a level the bot may open the in-game options, which pause.
    panel->addComponent<AutotestRandomPick>();
    GameObject* options =
        box(panel, "OptionsButton", {140.0f, 140.0f}, {-100.0f, -100.0f}, {1.0f, 1.0f});
    options->addComponent<engine::VectorImage>()->setImageName("icon_pause");
    options->addComponent<engine::Button>()->onClick().addListener(
        engine::Ref<engine::Component>(view), "OptionsButtonWasPressed");

    // Levels (or bounces in a bounce challenge), moves and stars along the top left.
    GameObject* counters =
        box(panel, "Counters", {700.0f, 300.0f}, {380.0f, -180.0f}, {0.0f, 1.0f});
    // The level counter and the bounce counter, each with its caption, are placed on the same
    // spots, (50, 110) and (-200, 110). They would print over each other if shown together, so the
    // toggle gets references to both pairs.
    auto* toggle = counters->addComponent<LevelsBouncesIndicatorToggle>();
    toggle->levelIndicator = caption(counters, "LevelsCaption", "bollerin_levels", 44,
                                     {300.0f, 70.0f}, {-200.0f, 110.0f});
    auto* levels = box(counters, "Levels", {200.0f, 70.0f}, {50.0f, 110.0f})
                       ->addComponent<LevelsCompletedDisplay>();
    levels->LevelsCompletedText = label(levels->gameObject(), "Text", "0", 52);
    // The toggle takes the bare text for the level counter but the display component for the
    // bounce counter, a few lines below.
    toggle->levelsCompletedDisplay = levels->LevelsCompletedText;
    toggle->bouncesIndicator = caption(counters, "BouncesCaption", "bollerin_bounces", 44,
                                       {300.0f, 70.0f}, {-200.0f, 110.0f});
    auto* bounces = box(counters, "Bounces", {200.0f, 70.0f}, {50.0f, 110.0f})
                        ->addComponent<BouncesRemainingDisplay>();
    bounces->BouncesRemainingText = label(bounces->gameObject(), "Text", "0", 52);
    toggle->bouncesRemainingDisplay = bounces;
    caption(counters, "MovesCaption", "bollerin_moves", 44, {300.0f, 70.0f}, {-200.0f, 30.0f});
    auto* moves =
        box(counters, "Moves", {200.0f, 70.0f}, {50.0f, 30.0f})->addComponent<MovesLeftDisplay>();
    moves->MovesLeftText = label(moves->gameObject(), "Text", "0", 52);
    auto* stars = box(counters, "Stars", {300.0f, 70.0f}, {-100.0f, -50.0f})
                      ->addComponent<StarsRequiredDisplay>();
    box(stars->gameObject(), "Icon", {60.0f, 60.0f}, {-100.0f, 0.0f})
        ->addComponent<engine::VectorImage>()
        ->setImageName("icon_star");
    stars->StarsRequiredText =
        label(box(stars->gameObject(), "Count", {160.0f, 70.0f}, {20.0f, 0.0f}), "Text", "0", 52);
    // The coins, top right beside the options button.
    GameObject* coinsBox = box(panel, "Coins", {260.0f, 80.0f}, {-330.0f, -100.0f}, {1.0f, 1.0f});
    box(coinsBox, "Icon", {60.0f, 60.0f}, {-90.0f, 0.0f})
        ->addComponent<engine::VectorImage>()
        ->setImageName("icon_coin");
    // The box ends 200 units from the right edge, and the options button beside it begins at 170,
    // which leaves a gap of 30.
    auto* coins = coinsBox->addComponent<CoinCount>();
    coins->CoinCountText =
        label(box(coinsBox, "Count", {160.0f, 80.0f}, {40.0f, 0.0f}), "Text", "0", 52);
    // The challenge clocks, below the counters.
    auto* countdown = box(panel, "Countdown", {400.0f, 90.0f}, {0.0f, -330.0f}, {0.5f, 1.0f})
                          ->addComponent<CountdownDisplay>();
    countdown->countdownText = label(countdown->gameObject(), "Text", "", 64);
    // The text is switched off and not its object, so the display component on the box stays
    // active and can switch the text on when a clock is needed. The time limit below does the
    // same. The two boxes touch without overlapping: 285 to 375 and 375 to 465 units below the
    // top.
    countdown->countdownText->setEnabled(false);
    auto* timeLimit = box(panel, "TimeLimit", {400.0f, 90.0f}, {0.0f, -420.0f}, {0.5f, 1.0f})
                          ->addComponent<TimeLimitDisplay>();
    timeLimit->timeLimitText = label(timeLimit->gameObject(), "Text", "", 64);
    timeLimit->timeLimitText->setEnabled(false);
    auto* levelName = box(panel, "LevelName", {600.0f, 80.0f}, {0.0f, 120.0f}, {0.5f, 0.0f})
                          ->addComponent<LevelNameDisplay>();
    levelName->LevelNameText = label(levelName->gameObject(), "Text", "", 44);
    return panel;
}

// Makes a strip with a caption on the left and an action button on the right. The place is fixed
// at (0, -80), so the banners of the game failed panel lie in one slot and would cover each other
// if more than one were shown.
GameObject* banner(GameObject* parent, std::string name, const char* key, const char* action,
                   engine::Component* target, const char* operation) {
    GameObject* object = box(parent, std::move(name), {900.0f, 220.0f}, {0.0f, -80.0f});
    object->addComponent<engine::Image>()->setColor(kBanner);
    caption(object, "Caption", key, 44, {560.0f, 200.0f}, {-150.0f, 0.0f});
    GameObject* press = button(object, "Button", action, {280.0f, 0.0f}, target, operation);
    // At 280 wide around x 280 the button covers 140 to 420, and the caption covers -430 to 130,
    // so both fit inside the 900-wide strip with 10 between them. At the usual 700 the button
    // would run over the caption.
    press->getComponent<engine::RectTransform>()->setSizeDelta({280.0f, 120.0f});
    return object;
}

// The buttons form a column in steps of 170, which leaves 20 between buttons 150 high. A new one
// needs the lower ones moved down by a step, and the last row already lies close to the space kept
// for the banner.
void buildMainMenu(GameObject* ui) {
    GameObject* panel = titledPanel(ui, "MainMenu", "bollerin_title", kMenuBackground);
    auto* menu = panel->addComponent<MainMenuUI>();
    // The autotest bot plays the menu but never follows the store link out of the game.
    panel->addComponent<AutotestRandomPick>()->exclusionList = {"MoreGamesButton"};
    // No image is named here, unlike for the other pictures: the object carries DisplayPuck, and
    // the puck on the menu can differ with the icon the player has.
    box(panel, "Puck", {260.0f, 260.0f}, {0.0f, 520.0f})
        ->addComponent<engine::VectorImage>()
        ->gameObject()
        ->addComponent<DisplayPuck>();
    button(panel, "PlayButton", "button_play", {0.0f, 260.0f}, menu, "PlayButtonWasPressed");
    menu->challengesButton = button(panel, "ChallengesButton", "bollerin_challenges", {0.0f, 90.0f},
                                    menu, "ChallengesButtonWasPressed");
    button(panel, "CollectionButton", "bollerin_collection", {0.0f, -80.0f}, menu,
           "CollectionButtonWasPressed");
    GameObject* more = button(panel, "MoreGamesButton", "bollerin_more_games", {0.0f, -250.0f},
                              menu, "MoreGamesButtonWasPressed");
    // The menu keeps the Button component here, but the whole object for the challenges button and
    // the update badge.
    menu->moreGamesButton = more->getComponent<engine::Button>();
    // The badge is a child of the button, placed at its upper right, so it moves and hides
    // together with it.
    GameObject* badge = box(more, "UpdateBadge", {70.0f, 70.0f}, {330.0f, 50.0f});
    badge->addComponent<engine::VectorImage>()->setImageName("icon_star");
    menu->moreGamesUpdateBadge = badge;
    button(panel, "OptionsButton", "options_title", {0.0f, -420.0f}, menu,
           "OptionsButtonWasPressed");
    button(panel, "CreditsButton", "bollerin_credits", {0.0f, -590.0f}, menu,
           "CreditsButtonWasPressed");
    GameObject* share = button(panel, "ShareButton", "bollerin_share", {-190.0f, -760.0f}, menu,
                               "ShareButtonWasPressed");
    // Each half button is 330 wide around x -190 or 190, so the pair covers -355 to 355 with 50
    // between them, nearly the width of the full buttons above.
    share->getComponent<engine::RectTransform>()->setSizeDelta({330.0f, 130.0f});
    GameObject* board = button(panel, "LeaderboardButton", "bollerin_leaderboard",
                               {190.0f, -760.0f}, menu, "LeaderboardButtonWasPressed");
    board->getComponent<engine::RectTransform>()->setSizeDelta({330.0f, 130.0f});
    // The half-width buttons take a smaller label, so that "Leaderboard" stays on one line.
    for (GameObject* half : {share, board})
        if (auto* text = half->getComponentInChildren<engine::Text>(true)) text->setFontSize(44);
    // The space kept for the banner advertisement, along the bottom.
    GameObject* spacer = box(panel, "BannerSpace", {1080.0f, 200.0f}, {0.0f, 0.0f}, {0.5f, 0.0f});
    // The pivot at the bottom edge makes the space rise from 0 to 200 above the screen's lower
    // edge. With a pivot in the middle, half of it would hang below the screen.
    spacer->getComponent<engine::RectTransform>()->setPivot({0.5f, 0.0f});
    menu->bannerAdLayoutElement = spacer->getComponent<engine::RectTransform>();
}

void buildGameFailed(GameObject* ui) {
    GameObject* panel = titledPanel(ui, "GameFailed", "bollerin_game_failed", kMenuBackground);
    auto* failed = panel->addComponent<GameFailedUI>();
    // The names must match the objects created below; a renamed button would no longer be kept
    // from the bot.
    panel->addComponent<AutotestRandomPick>()->exclusionList = {"RateButton", "MoreGamesBanner"};
    caption(panel, "ResultCaption", "bollerin_levels", 48, {600.0f, 80.0f}, {0.0f, 620.0f});
    failed->yourScoreText = number(panel, "Result", 110, {600.0f, 150.0f}, {0.0f, 520.0f});
    caption(panel, "BestCaption", "bollerin_best", 44, {600.0f, 70.0f}, {0.0f, 390.0f});
    failed->highestScoreText = number(panel, "Best", 64, {600.0f, 100.0f}, {0.0f, 320.0f});
    failed->continueBanner = banner(panel, "ContinueBanner", "bollerin_banner_continue",
                                    "bollerin_watch", failed, "ContinueButtonWasPressed");
    failed->coinDoublerBanner = banner(panel, "CoinDoublerBanner", "banner_coin_doubler",
                                       "bollerin_watch", failed, "DoubleCoinsButtonWasPressed");
    failed->signupForMailingListBanner =
        banner(panel, "MailingListBanner", "bollerin_banner_mailing_list", "bollerin_sign_up",
               failed, "mailingListWasPressed");
    // Built by hand instead of with banner(), because the whole strip is the button here and its
    // text is left to the view. It has the same size and place as the other banners and shares
    // their slot.
    GameObject* moreGames = box(panel, "MoreGamesBanner", {900.0f, 220.0f}, {0.0f, -80.0f});
    moreGames->addComponent<engine::Image>()->setColor(kBanner);
    auto* moreView = moreGames->addComponent<MoreGamesAdBanner>();
    moreView->contentRect = moreGames->getComponent<engine::RectTransform>();
    moreView->label = label(moreGames, "Text", "", 44);
    moreGames->addComponent<engine::Button>()->onClick().addListener(
        engine::Ref<engine::Component>(moreView), "GoToLink");
    failed->moreGamesBanner = moreGames;
    // The rate and share buttons are put on the same spot, so at most one of them can usefully be
    // visible at a time. The panel holds both for that reason.
    failed->rateButton = button(panel, "RateButton", "bollerin_rate", {0.0f, -360.0f}, failed,
                                "RateUsButtonWasPressed");
    failed->shareButton = button(panel, "ShareButton", "bollerin_share", {0.0f, -360.0f}, failed,
                                 "ShareButtonWasPressed");
    button(panel, "LeaderboardButton", "bollerin_leaderboard", {0.0f, -530.0f}, failed,
           "LeaderboardButtonWasPressed");
    button(panel, "PlayButton", "bollerin_button_menu", {0.0f, -700.0f}, failed,
           "PlayButtonWasPressed");
}

void buildSmallPanels(GameObject* ui) {
    GameObject* credits = titledPanel(ui, "CreditsPanel", "bollerin_credits", kMenuBackground);
    auto* creditsUI = credits->addComponent<CreditsUI>();
    credits->addComponent<AutotestRandomPick>();
    creditsUI->creditsContent =
        caption(credits, "Content", "bollerin_credits_text", 48, {900.0f, 600.0f}, {0.0f, 100.0f});
    button(credits, "CloseButton", "button_close", {0.0f, -700.0f}, creditsUI,
           "CloseButtonWasPressed");

    GameObject* signup =
        titledPanel(ui, "MailingListSignupPanel", "bollerin_banner_mailing_list", kMenuBackground);
    // Relies on the panel helper having put a PanelMover on the panel: the result is used without
    // a check for null.
    signup->getComponent<PanelMover>()->panelIsModal = true;
    auto* signupUI = signup->addComponent<MailingListSignupUI>();
    // The bot is kept from the sign-up button but not from the cancel button, so it can still find
    // its way out of the panel.
    signup->addComponent<AutotestRandomPick>()->exclusionList = {"OKButton"};
    button(signup, "OKButton", "bollerin_sign_up", {0.0f, -200.0f}, signupUI, "OKButtonWasPressed");
    button(signup, "CancelButton", "button_back", {0.0f, -400.0f}, signupUI,
           "CancelButtonWasPressed");

    GameObject* dev = titledPanel(ui, "DevOptions", "bollerin_developer", kMenuBackground);
    auto* devUI = dev->addComponent<DevOptionsUI>();
    dev->addComponent<AutotestRandomPick>();
    button(dev, "CloseButton", "button_close", {0.0f, -700.0f}, devUI, "CloseButtonWasPressed");
}

// The game's sound keys and their files (assets/sound/); the music key loops.
const std::vector<std::pair<const char*, const char*>>& soundFiles() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. A key here is the name the sound is played by, and a file name is relative to the
    // sound folder.
    static const std::vector<std::pair<const char*, const char*>> files = {
        {"Bollerin_CoinPickup", "bollerin_coinpickup.wav"},
        {"Bollerin_StarPickup", "bollerin_starpickup.wav"},
        {"Bollerin_FellInHole", "bollerin_fellinhole.wav"},
        {"Bollerin_HitPaddle", "bollerin_hitpaddle.wav"},
        {"Bollerin_HitWall", "bollerin_hitwall.wav"},
        {"Bollerin_HitSpike", "bollerin_hitspike.wav"},
        {"Bollerin_LevelPass", "bollerin_levelpass.wav"},
        {"Bollerin_LevelFail", "bollerin_levelfail.wav"},
        {"music_Bollerin", "bollerin_music.wav"},
    };
    return files;
}

// The game's sounds join the sound manager's library while the scene is loaded.
void buildSounds(Scene& scene) {
    GameObject* sounds = scene.createObject("GameSounds");
    auto* library = sounds->addComponent<SoundLibrary>();
    for (const auto& [key, file] : soundFiles()) {
        // The event is added to the library even when its clip fails to load, so the key is still
        // known there.
        SoundEvent event;
        event.eventKey = key;
        // A missing or bad file is logged; the event then has no clip and plays nothing.
        if (auto clip = engine::AudioClip::loadAsset(std::string("sound/") + file))
            event.clipList.push_back(std::move(clip));
        // The prefix alone decides: "music_Bollerin" loops and "Bollerin_HitWall" plays once. The
        // comparison respects case, so a key starting with "Music_" would not loop.
        event.loops = std::string_view(key).starts_with("music_");
        library->soundEvents.push_back(std::move(event));
    }
    sounds->addComponent<GameSoundLibrary>()->library = library;
}

}  // namespace

// Creates the board first, then the levels, the panels and the services, because later parts take
// pointers to earlier ones: the driver needs the playfield and the puck, the drag input needs the
// camera and the arrow, and the boot chain needs objects from several of these steps.
void buildScene(Scene& scene) {
    // The board.
    GameObject* cameraObject = scene.createObject("GameCamera");
    cameraObject->transform()->setPosition(Vector3(0.0f, 0.0f, -10.0f));
    auto* camera = cameraObject->addComponent<engine::Camera>();
    camera->setOrthographic(true);
    // This is half the visible height, so the camera shows 20.64 units, exactly one level screen.
    // Changing it means changing the background's height as well.
    camera->setOrthographicSize(10.32f);
    camera->setBackgroundColor(kBackground);

    GameObject* playfield = scene.createObject("Playfield");

    GameObject* puckObject = GameObject::create("Puck", playfield->transform());
    puckObject->setTag("Player");
    auto* body = puckObject->addComponent<engine::Rigidbody2D>();
    // The board is seen from above, so nothing may pull the puck down the screen. The drag alone
    // brings it to rest: with plain linear damping of 1.2, a puck at the cap of 25 falls to the
    // stopping speed of 0.1 in about ln(250) / 1.2, or 4.6 seconds. A lower drag makes every shot
    // last longer.
    body->setGravityScale(0.0f);
    body->setDrag(1.2f);
    // The picture and the aim arrow are children of the puck, so a spin picked up from a bounce
    // would turn them along with it.
    body->setFreezeRotation(true);
    // Needed for fast shots: at 25 units a second, a step of a fiftieth of a second covers 0.5
    // units, the full thickness of a wall, and a check of the end positions alone could miss the
    // hit.
    body->setCollisionDetectionMode(engine::CollisionDetectionMode2D::Continuous);
    auto* collider = puckObject->addComponent<engine::CircleCollider2D>();
    collider->setRadius(0.45f);
    collider->setSharedMaterial(engine::PhysicsMaterial2D{0.1f, 0.8f});
    // The picture is a child, apart from the object that carries the body and the collider.
    GameObject* puckImage = GameObject::create("Image", puckObject->transform());
    picture(puckImage, "bollerin_puck", Color::white, 5);
    GameObject* burst = GameObject::create("Burst", puckObject->transform());
    auto* particles = burst->addComponent<engine::ParticleSystem>();
    // One short burst in the spikes' colour: it does not loop, and a particle lives 0.4 seconds at
    // speed 4, so it flies about 1.6 units.
    particles->main().duration = 0.4f;
    particles->main().loop = false;
    particles->main().startLifetime = engine::MinMaxFloat(0.4f);
    particles->main().startSpeed = engine::MinMaxFloat(4.0f);
    particles->main().startSize = engine::MinMaxFloat(0.25f);
    particles->main().startColor = engine::MinMaxColor(kSpikeColour);
    auto* puck = puckObject->addComponent<Puck>();
    puck->MyPhysicsBody = body;
    puck->deathParticles = particles;

    // The aim arrow rides on the puck.
    GameObject* arrowObject = GameObject::create("AimArrow", puckObject->transform());
    auto* line = arrowObject->addComponent<engine::LineRenderer>();
    // The multiplier is the actual width, since both end widths are 1. The line goes from faint at
    // its start, alpha 0.3, to nearly solid at its end, 0.9.
    line->widthMultiplier = 0.25f;
    line->startWidth = 1.0f;
    line->endWidth = 1.0f;
    line->setSharedMaterial(dashMaterial());
    line->startColor = Color(1.0f, 1.0f, 1.0f, 0.3f);
    line->endColor = Color(1.0f, 1.0f, 1.0f, 0.9f);
    line->setSortingOrder(6);
    // The head is a child of the line's object, so hiding the arrow hides both parts.
    GameObject* head = GameObject::create("ArrowHead", arrowObject->transform());
    picture(head, "bollerin_arrow_head", Color::white, 6);
    auto* arrow = arrowObject->addComponent<BallPathNode>();
    arrow->ArrowHead = head->transform();
    arrow->TheLine = line;

    GameObject* driverObject = scene.createObject("PlaytimeOverseer");
    auto* driver = driverObject->addComponent<PlaytimeOverseer>();
    driver->Playfield = playfield;
    driver->Puck = puck;
    // Both border sets start with the same background and the same puck position, but each has its
    // own template, so one can be changed without touching the other.
    driver->StartingBorderSet.BorderSetTemplate =
        borderSetTemplate("StartingBorderSet", "bollerin_background");
    driver->StartingBorderSet.PuckStartingPosition = Vector3(0.0f, -6.0f, 0.0f);
    driver->MidBorderSet.BorderSetTemplate =
        borderSetTemplate("MidBorderSet", "bollerin_background");
    driver->MidBorderSet.PuckStartingPosition = Vector3(0.0f, -6.0f, 0.0f);
    driver->NormalPlayBackground = "bollerin_background";
    driver->ChallengeModeBackground = "bollerin_background_challenge";
    GameObject::create("ChallengeManager", driverObject->transform())
        ->addComponent<ChallengeManager>();

    GameObject* levelsObject = scene.createObject("LevelController");
    auto* levels = levelsObject->addComponent<LevelController>();
    levels->Playfield = playfield;
    // Level templates and the props their markers name are handed over together; the controller
    // files the props when it boots, which has to come before a level is built.
    levels->levelTemplates = levelTemplates();
    levels->propTemplates = propTemplates();
    // The booter sits on the controller's object, and this object is what the boot chain below
    // lists. Taking it off would leave the level commands unregistered when the configuration
    // script runs.
    levelsObject->addComponent<LevelBooter>();

    // The panels.
    // The shell's portrait canvas: it shrinks to a wider window's height.
    GameObject* ui = SceneBuilding::rootCanvas(scene, "GameUI", 0);
    ui->addComponent<SubMenuController>();

    buildMainMenu(ui);
    // Null until buildGameView() fills it in, so the wiring has to stay below that call.
    DragInput* input = nullptr;
    GameObject* view = buildGameView(ui, input);
    input->GameCamera = camera;
    input->Puck = puck;
    input->BallPath = arrow;
    // A pull across half the screen sends the puck across the board (tuning value).
    input->PuckForceMultipler = 0.06f;
    // The hints belong to the game view and vanish with it, while the component that controls them
    // sits on an object of its own, outside the box it shows and hides. On the box itself, it
    // would be switched off along with the hints.
    GameObject* hints = box(view, "FTUEHints", {900.0f, 300.0f}, {0.0f, 300.0f});
    localised(hints, "bollerin_ftue_hint", 60);
    auto* ftue =
        scene.createObject("FirstTimeUserExperience")->addComponent<FirstTimeUserExperience>();
    ftue->FTUEContainer = hints;
    buildGameFailed(ui);
    buildSmallPanels(ui);
    ProgressPanels::buildCollectionPanels(ui);
    ProgressPanels::buildChallengePanels(ui);

    GameObject* progress = scene.createObject("Progress");
    auto* storage = progress->addComponent<GameSpecificStorage>();
    // The picture is registered under the very name that shareImage holds on the next line; the
    // two strings have to stay equal.
    registerSharePicture("bollerin_share");
    storage->shareImage = "bollerin_share";
    // The first icon is the image the puck on the board is created with.
    storage->collectibleIcons = {"bollerin_puck", "bollerin_puck_violet", "bollerin_puck_blue"};
    storage->pregameShareMessageKeys = {"bollerin_share_pregame"};
    storage->postgameShareMessageKeys = {"bollerin_share_postgame"};
    storage->googlePlayLeaderboardID = "bollerin_levels_completed";
    progress->addComponent<CollectionController>();
    // The booter is on an object separate from the controller's, and it is this object that goes
    // into the boot chain.
    GameObject* collectionBoot = scene.createObject("CollectionBooter");
    collectionBoot->addComponent<CollectionControllerBooter>();

    GameObject* analytics = scene.createObject("Analytics");
    analytics->addComponent<FernlotAnalyticsController>();

    GameObject* control = scene.createObject("GameControl");
    // Must equal the name given to the panel in buildMainMenu().
    control->addComponent<BollerinControl>()->initialGamePanel = "MainMenu";

    auto* booter = scene.createObject("SceneBooter")->addComponent<SceneBooter>();
    // The chain lists objects, not components, so each entry stands for what was attached to it
    // above, such as LevelBooter on levelsObject. The order is deliberate data: keep levelsObject
    // in the list, since its commands are needed by the configuration.
    booter->bootChain = {analytics, levelsObject, ui, collectionBoot};
    booter->gameSpecificConfig = std::string(kScene);
    booter->gameStartObject = control;
    buildSounds(scene);
}

// Describes the game without building anything: buildScene is passed as a function and not called
// here. The scene's name appears in the scene entry, in the picker list and as the booter's
// configuration name, and all three use the same constant so that they cannot drift apart.
GameModule module() {
    GameModule game;
    game.name = "Bollerin";
    game.scenes.push_back({std::string(kScene), buildScene});
    game.pickerScenes = {std::string(kScene)};
    game.configurationAsset = "games/bollerin/configuration.txt";
    game.localizationFolder = "games/bollerin/localization";
    return game;
}

}  // namespace Bollerin
