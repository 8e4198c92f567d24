/*
 * Builds the whole pinball scene in code and describes the game to its host as a GameModule, which
 * carries buildScene as the builder of its scene. The builder works in order of need: playfield
 * first, then the play driver and the table controller that point at it, then the panels, and last
 * the booter that lists objects made before it. Tables are data: a layout becomes a template of
 * markers, and the markers name pooled props that are built here too. Buttons reach their
 * component through an operation name in a string, so such names must change together with the
 * methods they refer to.
 */
#include "engine/core/scene.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/hinge_joint2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/render/camera.h"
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
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "framework/services/autotest/autotest_task.h"
#include "games/drumhollow/board_elements.h"
#include "games/drumhollow/displays.h"
#include "games/drumhollow/drumhollow.h"
#include "games/drumhollow/drumhollow_control.h"
#include "games/drumhollow/drumhollow_panels.h"
#include "games/drumhollow/playtime_overseer.h"
#include "games/drumhollow/puck.h"
#include "games/drumhollow/table_controller.h"
#include "games/drumhollow/tap_input.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/collection/collection_controller.h"
#include "shell/moregames/more_games_views.h"
#include "shell/scenes/progress_panels.h"
#include "shell/scenes/scene_building.h"
#include "shell/ui/floaty_score.h"

using engine::Color;
using engine::GameObject;
using engine::Scene;
using engine::Vector2;
using engine::Vector3;
using SceneBuilding::child;
using SceneBuilding::label;

namespace Drumhollow {

namespace {

// The look and the table's measures (tuning values). The camera shows 20.64 units from
// bottom to top; the table is 10.8 wide between its side walls.
constexpr float kHalfWidth = 5.4f;
// The centre line of the top wall. With a thickness of 0.4 the wall covers 9.7 to 10.1, which
// keeps it 0.22 inside the upper edge of the view at 10.32.
constexpr float kTop = 9.9f;
constexpr float kWallThickness = 0.4f;
constexpr Color kBackground{0.05f, 0.07f, 0.12f, 1.0f};
constexpr Color kMenuBackground{0.11f, 0.12f, 0.24f, 1.0f};
constexpr Color kBanner{0.24f, 0.22f, 0.46f, 1.0f};
constexpr Color kWallColour{0.62f, 0.66f, 0.86f, 1.0f};
constexpr Color kFlipperColour{0.98f, 0.80f, 0.22f, 1.0f};
constexpr Color kBumperColour{0.95f, 0.35f, 0.45f, 1.0f};
constexpr Color kLaneColour{0.35f, 0.85f, 0.75f, 1.0f};
constexpr Color kPaddleColour{0.98f, 0.55f, 0.25f, 1.0f};
constexpr Color kMoverColour{0.55f, 0.78f, 0.98f, 1.0f};

// The flippers: pivots, length and their swing (tuning values).
constexpr Vector2 kLeftPivot{-2.6f, -7.1f};
constexpr float kFlipperLength = 2.2f;
constexpr float kFlipperThickness = 0.36f;
constexpr float kFlipperRest = -30.0f;
// Counted from the rest angle, so the left blade ends at -30 + 60 = +30 degrees and its tip rises
// from y = -8.2 to -6.0.
constexpr float kFlipperSwing = 60.0f;

// ---- world objects ----

engine::VectorRenderer* picture(GameObject* object, const char* image, const Color& colour,
                                int order) {
    // Higher orders are drawn over lower ones. The table skin uses -10, walls and lanes 1, round
    // props 2, coins 3, flippers 4 and the puck 5, so the puck stays visible on whatever it rolls
    // across. A new part needs an order that fits into this row.
    auto* renderer = object->addComponent<engine::VectorRenderer>();
    renderer->setImageName(image);
    renderer->color = colour;
    renderer->setSortingOrder(order);
    return renderer;
}

// Makes a block whose size comes from its local scale alone, so the picture and the collider
// stretch together and no collider size has to be kept in step. The angle is in degrees around z.
// A child of such an object would inherit the stretch.
GameObject* wall(GameObject* parent, const char* name, Vector2 at, Vector2 size,
                 float angle = 0.0f) {
    GameObject* w = GameObject::create(name, parent->transform());
    w->transform()->setLocalPosition(Vector3(at.x, at.y, 0.0f));
    w->transform()->setLocalEulerAngles(Vector3(0.0f, 0.0f, angle));
    w->transform()->setLocalScale(Vector3(size.x, size.y, 1.0f));
    picture(w, "drumhollow_block", kWallColour, 1);
    w->addComponent<engine::BoxCollider2D>()->setSharedMaterial(
        engine::PhysicsMaterial2D{0.05f, 0.3f});
    w->addComponent<WallCollider>();
    return w;
}

// A wall from one point to another.
GameObject* slope(GameObject* parent, const char* name, Vector2 from, Vector2 to) {
    // The wall helper wants a centre, a size and an angle, so the two end points are turned into
    // their midpoint, distance and direction. The left top corner, from (-5.4, 7.9) to (-3.4,
    // 9.9), gives d = (2, 2): centre (-4.4, 8.9), length 2.83, angle 45.
    const Vector2 d = to - from;
    // atan2 gives radians and copes with a vertical slope, where d.x is 0; the factor turns them
    // into the degrees that the transform takes.
    const float angle = std::atan2(d.y, d.x) * 57.29578f;
    return wall(parent, name, (from + to) * 0.5f, {d.magnitude(), 0.3f}, angle);
}

// The frame around the table: the side walls, the top with its rounded corners and the
// slopes that lead down to the flippers.
GameObject* borderSetTemplate() {
    // A template and not a live object: buildScene gives it to the play driver as part of its
    // StartingBorderSet. The walls are placed around the origin, in the same measures as the
    // flippers and the tables, so all three must be shifted together.
    GameObject* set = GameObject::createTemplate("StartingBorderSet");
    const float w = kWallThickness;
    wall(set, "LeftWall", {-kHalfWidth, 0.0f}, {w, 2.0f * kTop});
    wall(set, "RightWall", {kHalfWidth, 0.0f}, {w, 2.0f * kTop});
    // The extra wall thickness closes the corners: 10.8 + 0.4 = 11.2 reaches the outer faces of
    // the side walls at -5.6 and 5.6.
    wall(set, "TopWall", {0.0f, kTop}, {2.0f * kHalfWidth + w, w});
    slope(set, "TopLeftCorner", {-kHalfWidth, kTop - 2.0f}, {-kHalfWidth + 2.0f, kTop});
    slope(set, "TopRightCorner", {kHalfWidth - 2.0f, kTop}, {kHalfWidth, kTop - 2.0f});
    // Ends 0.4 outside and 0.3 above the pivot, at (-3.0, -6.8), so that the puck rolls from the
    // slope onto the flipper. From (-5.4, -4.6) that is 2.4 across and 2.2 down, a wall 3.26 long
    // at about -42.5 degrees. Deriving the end from the pivot keeps the two joined when the pivot
    // moves.
    slope(set, "LeftSlope", {-kHalfWidth, -4.6f}, {kLeftPivot.x - 0.4f, kLeftPivot.y + 0.3f});
    // The mirror image of the left slope, written from the flipper outwards so that the points
    // still run from left to right and the angle comes out as about +42.5.
    slope(set, "RightSlope", {-kLeftPivot.x + 0.4f, kLeftPivot.y + 0.3f}, {kHalfWidth, -4.6f});
    return set;
}

// One flipper: its pivot at the object, the blade along +x (left) or -x (right).
GameObject* flipper(GameObject* parent, const char* name, Vector2 pivot, float side) {
    // This object stays unscaled and has its origin at the pivot, so turning it swings the blade
    // around its inner end. The side is 1 or -1 and mirrors both the rest angle and the direction
    // of the blade.
    GameObject* f = GameObject::create(name, parent->transform());
    f->transform()->setLocalPosition(Vector3(pivot.x, pivot.y, 0.0f));
    f->transform()->setLocalEulerAngles(Vector3(0.0f, 0.0f, side * kFlipperRest));
    // The picture sits on a child because it is sized by scale; on the pivot object that scale
    // would stretch the collider as well.
    GameObject* blade = GameObject::create("Blade", f->transform());
    blade->transform()->setLocalPosition(Vector3(side * kFlipperLength * 0.5f, 0.0f, 0.0f));
    blade->transform()->setLocalScale(Vector3(kFlipperLength + 0.2f, kFlipperThickness, 1.0f));
    picture(blade, "drumhollow_flipper", kFlipperColour, 4);
    auto* box = f->addComponent<engine::BoxCollider2D>();
    // A box is centred on its offset, so half a length puts one end on the pivot: the left
    // collider covers x from 0 to 2.2, the right one from -2.2 to 0. The picture has the same
    // centre but a scale of 2.4, so the blade may look slightly longer than it collides.
    box->setOffset(Vector2(side * kFlipperLength * 0.5f, 0.0f));
    box->setSize(Vector2(kFlipperLength, kFlipperThickness));
    box->setSharedMaterial(engine::PhysicsMaterial2D{0.1f, 0.2f});
    auto* hit = f->addComponent<FlipperCollider>();
    hit->rotater = f->transform();
    // The push at the pivot and one unit out (tuning values).
    hit->hingeForceMultiplier = 3.0f;
    hit->tipForceMultiplier = 8.0f;
    return f;
}

// Only the left flipper is simulated, with a body, a hinge and a motor. The right one takes its
// pose from the left, so the pair cannot drift apart, and a change to the swing is made on the
// left alone.
void buildFlippers(GameObject* playfield) {
    GameObject* left = flipper(playfield, "LeftFlipper", kLeftPivot, 1.0f);
    auto* leftBody = left->addComponent<engine::Rigidbody2D>();
    // It falls back under its own weight when the motor stops.
    leftBody->setGravityScale(6.0f);
    leftBody->setAngularDrag(0.0f);
    // A fast puck and a fast blade could pass through each other between two physics steps;
    // continuous detection checks the path in between.
    leftBody->setCollisionDetectionMode(engine::CollisionDetectionMode2D::Continuous);
    auto* hinge = left->addComponent<engine::HingeJoint2D>();
    hinge->setUseLimits(true);
    // The object has already been turned to its rest angle, so the limits start at 0 there and not
    // at the world's horizontal. The lower limit is also what holds the flipper up against its
    // gravity scale.
    hinge->setLimits(engine::JointAngleLimits2D{0.0f, kFlipperSwing});
    hinge->setMotor(engine::JointMotor2D{1400.0f, 10000.0f});
    // The motor has its figures but starts switched off, so the flipper lies at rest until its
    // hinge is driven. The hinge is handed to FlipperMovement on the next line.
    hinge->setUseMotor(false);
    left->addComponent<FlipperMovement>()->leftFlipper = hinge;

    GameObject* right =
        flipper(playfield, "RightFlipper", Vector2(-kLeftPivot.x, kLeftPivot.y), -1.0f);
    // Kinematic, so neither gravity nor the puck's impact moves it; its pose comes from
    // FlipperMirror, which is given the left flipper's transform. The body still lets its collider
    // push the puck.
    right->addComponent<engine::Rigidbody2D>()->setBodyType(engine::RigidbodyType2D::Kinematic);
    right->addComponent<FlipperMirror>()->leftFlipper = left->transform();
}

// The picture a share carries: the game's puck on the table's colour.
void registerSharePicture(const char* name) {
    constexpr int kSize = 64;
    constexpr std::uint8_t ring[3] = {0xE0, 0x50, 0x3A};
    std::vector<std::uint8_t> rgba;
    // Four bytes a pixel, 64 * 64 * 4 = 16384 in all, reserved once so that the inserts below do
    // not reallocate.
    rgba.reserve(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // 31.5 is the middle of the pixel indices 0 to 63, which makes the rings symmetric to
            // the pixel.
            const float dx = static_cast<float>(x) - 31.5f;
            const float dy = static_cast<float>(y) - 31.5f;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Takes the white middle and the white outer ring in one test, so the next branch is
            // left with radii from 10 up to 22. Pixel (31, 31) has r = 0.71 and is white, (47, 31)
            // has r = 15.5 and gets the ring colour, (60, 31) has r = 28.5 and is white again, and
            // the corner (0, 0) with r = 44.5 is background.
            if (r < 10.0f || (r >= 22.0f && r < 30.0f)) {
                rgba.insert(rgba.end(), {245, 245, 245, 255});
            } else if (r < 22.0f) {
                rgba.insert(rgba.end(), {ring[0], ring[1], ring[2], 255});
            } else {
                rgba.insert(rgba.end(), {0x14, 0x21, 0x3D, 255});
            }
        }
    }
    auto image = std::make_shared<engine::Texture2D>();
    image->setPixels(kSize, kSize, std::move(rgba));
    // Registers the picture under a name; buildScene stores the same name as shareImage, so the
    // two strings have to agree.
    engine::Sprites::add(name, image);
}

// ---- props (pooled; the markers of the table templates name them) ----

GameObject* propTemplate(const char* name) {
    // Gives the table parts their common LevelProp component. The puck and the coin are built
    // without this helper and so carry no LevelProp.
    GameObject* prop = GameObject::createTemplate(name);
    prop->addComponent<LevelProp>();
    return prop;
}

// The radius is in the prop's own units, so a scale on the prop enlarges it: a bumper of 0.5 at
// scale 1.2 collides at 0.6. With trigger set, the puck passes through and is merely reported, as
// for holes and teleporters; without it the puck bounces off, as for bumpers.
GameObject* circleProp(const char* name, const char* image, const Color& colour, float radius,
                       bool trigger) {
    GameObject* prop = propTemplate(name);
    picture(prop, image, colour, 2);
    auto* circle = prop->addComponent<engine::CircleCollider2D>();
    circle->setRadius(radius);
    circle->setIsTrigger(trigger);
    return prop;
}

GameObject* puckTemplate() {
    GameObject* puck = GameObject::createTemplate("Puck");
    puck->setTag("Player");
    auto* body = puck->addComponent<engine::Rigidbody2D>();
    // The puck hangs still where it is placed and gets its weight when play begins; a template
    // with gravity would let it drop early.
    body->setGravityScale(0.0f);
    // The drag a "puck drag" challenge multiplies (tuning value).
    body->setDrag(0.05f);
    // Collisions would otherwise spin the body and turn the child picture with it.
    body->setFreezeRotation(true);
    // At the top speed of 22 units a second the puck crosses a wall of 0.4 in about 0.018 seconds,
    // so checks at the physics steps alone could miss the contact.
    body->setCollisionDetectionMode(engine::CollisionDetectionMode2D::Continuous);
    auto* collider = puck->addComponent<engine::CircleCollider2D>();
    // Slightly less than half of the picture's scale of 0.8, so the collider stays just inside the
    // drawn edge.
    collider->setRadius(0.38f);
    collider->setSharedMaterial(engine::PhysicsMaterial2D{0.05f, 0.35f});
    GameObject* image = GameObject::create("Image", puck->transform());
    image->transform()->setLocalScale(Vector3(0.8f, 0.8f, 1.0f));
    picture(image, "drumhollow_puck", Color::white, 5);
    auto* component = puck->addComponent<Puck>();
    component->MyPhysicsBody = body;
    // Replaces the default of 25 in the component, so the speed cap of the pooled pucks is set
    // here.
    component->MaxVelocity = 22.0f;
    // Where a reset puts the puck. It is lower than the 7.5 at which the tables place it for the
    // start.
    component->PreviousShotPosition = Vector3(0.0f, 6.0f, 0.0f);
    return puck;
}

// Builds one template for each kind of part; the table controller receives the list. A marker can
// only produce a part that has its template here, so a new kind of part needs an entry in this
// list as well as its markers.
std::vector<engine::Ref<GameObject>> propTemplates() {
    std::vector<engine::Ref<GameObject>> props;
    props.emplace_back(puckTemplate());

    GameObject* coin = GameObject::createTemplate("pickup_coin");
    picture(coin, "icon_coin", Color::white, 3);
    // A trigger, so the puck collects a coin without being deflected.
    coin->addComponent<engine::CircleCollider2D>()->setIsTrigger(true);
    coin->getComponent<engine::CircleCollider2D>()->setRadius(0.45f);
    coin->addComponent<PickupObject>()->MyPickupType = PickupType::Coin;
    props.emplace_back(coin);

    GameObject* bumper = circleProp("bumper", "drumhollow_bumper", kBumperColour, 0.5f, false);
    bumper->getComponent<engine::CircleCollider2D>()->setSharedMaterial(
        engine::PhysicsMaterial2D{0.0f, 0.9f});
    // The template's own score; the bumper markers carry scores of their own, from 10 to 20.
    bumper->addComponent<ScoreOnHit>()->score = 10;
    props.emplace_back(bumper);

    // A lane: points when the puck rolls over it.
    GameObject* lane = propTemplate("lane");
    // The lane's picture and its trigger box share the prop's scale, so a marker's scale sets the
    // area that scores: 0.5 by 1.2 for most lanes, 1.4 by 0.4 for the flat one of Table 3.
    picture(lane, "drumhollow_lane", kLaneColour, 1);
    lane->addComponent<engine::BoxCollider2D>()->setIsTrigger(true);
    auto* laneScore = lane->addComponent<ScoreOnTrigger>();
    laneScore->score = 25;
    laneScore->useMultiplier = true;
    props.emplace_back(lane);

    GameObject* block = propTemplate("block");
    picture(block, "drumhollow_block", kWallColour, 1);
    block->addComponent<engine::BoxCollider2D>();
    block->addComponent<WallCollider>();
    props.emplace_back(block);

    GameObject* paddle = propTemplate("paddle");
    picture(paddle, "drumhollow_block", kPaddleColour, 1);
    paddle->addComponent<engine::BoxCollider2D>()->setSharedMaterial(
        engine::PhysicsMaterial2D{0.0f, 0.8f});
    paddle->addComponent<PaddleCollider>();
    props.emplace_back(paddle);

    // The rotator sits on the unscaled parent and the bar hangs below it, so the bar turns around
    // the parent's origin, its own middle.
    GameObject* spinner = propTemplate("spinner");
    spinner->addComponent<SpikeRotator>();
    GameObject* bar = GameObject::create("Bar", spinner->transform());
    bar->transform()->setLocalScale(Vector3(2.2f, 2.2f, 1.0f));
    picture(bar, "drumhollow_spinner", kMoverColour, 2);
    auto* barBox = bar->addComponent<engine::BoxCollider2D>();
    // The box is in the bar's units and the bar is scaled by 2.2, so it collides as 2.2 by about
    // 0.53. The box is flatter than the square scale because the picture needs equal scaling on
    // both axes.
    barBox->setSize(Vector2(1.0f, 0.24f));
    bar->addComponent<WallCollider>();
    props.emplace_back(spinner);

    GameObject* hole = circleProp("hole", "drumhollow_hole", Color::white, 0.35f, true);
    hole->transform()->setLocalScale(Vector3::one);
    hole->addComponent<HoleTrigger>();
    hole->addComponent<ScoreOnTrigger>();
    props.emplace_back(hole);

    GameObject* teleporter =
        circleProp("teleporter", "drumhollow_teleporter", Color::white, 0.45f, true);
    teleporter->addComponent<Teleporter>();
    props.emplace_back(teleporter);

    // The prop consists of a fixed parent with the WallMover and a child that is the wall itself.
    // The mover gets the child by reference, so the wall can slide while the parent marks its home
    // position.
    GameObject* mover = propTemplate("wall_mv");
    auto* wallMover = mover->addComponent<WallMover>();
    GameObject* piece = GameObject::create("Wall", mover->transform());
    // The same size as the WallPiece in tableTemplate; the two must be changed together.
    piece->transform()->setLocalScale(Vector3(1.6f, 0.3f, 1.0f));
    picture(piece, "drumhollow_block", kMoverColour, 1);
    piece->addComponent<engine::BoxCollider2D>();
    piece->addComponent<WallCollider>();
    wallMover->wall = piece;
    props.emplace_back(mover);
    return props;
}

// ---- tables ----

struct Marker {
    const char* prop;
    // Relative to the parent given to marker(): the table for plain parts, the group for the ends
    // of a teleporter pair and for holes.
    Vector2 at;
    // The defaults let a row stop early: a coin is written with a name and a position and gets
    // scale 1, angle 0, score 0 and no multiplier. The fields are filled by position, so a new one
    // belongs at the end.
    Vector2 scale{1.0f, 1.0f};
    float angle = 0.0f;
    int score = 0;
    bool multiplier = false;
};

// Creates a placeholder and no prop: the pose goes into the transform, while the prop's name and
// its score settings go into a LevelPropProxy. Tables therefore stay light and can share the
// pooled parts. The returned object is what the teleporter and hole groups keep as their
// reference.
GameObject* marker(GameObject* parent, const Marker& m) {
    GameObject* spot = GameObject::create(std::string(m.prop) + "Marker", parent->transform());
    spot->transform()->setLocalPosition(Vector3(m.at.x, m.at.y, 0.0f));
    spot->transform()->setLocalScale(Vector3(m.scale.x, m.scale.y, 1.0f));
    spot->transform()->setLocalEulerAngles(Vector3(0.0f, 0.0f, m.angle));
    auto* proxy = spot->addComponent<LevelPropProxy>();
    proxy->poolableObjectName = m.prop;
    proxy->scoreOnHit = m.score;
    proxy->useMultiplier = m.multiplier;
    return spot;
}

// An empty object that serves as a position, used for groups and for the exit points that
// components read by reference.
GameObject* at(GameObject* parent, const char* name, Vector2 position) {
    GameObject* o = GameObject::create(name, parent->transform());
    o->transform()->setLocalPosition(Vector3(position.x, position.y, 0.0f));
    return o;
}

struct TableLayout {
    const char* name;
    // Ends up as the multiplierCap of the table, from 5 on Table 1 down to 3 on Table 3.
    int cap;
    // Goes into linkedCollectibleId. The tables use 0, 1 and 2, and collectibleIcons in buildScene
    // has three entries.
    int skin;
    const char* art;
    const char* music;
    std::vector<Marker> markers;
    // Teleporter pairs: group position, the two ends (group-local) and their exits.
    struct Pair {
        // An exit is an offset from its own end and not from the group, so it describes the
        // direction in which the puck leaves.
        Vector2 group, one, exitOne, two, exitTwo;
        int score;
    };
    std::vector<Pair> teleporters;
    struct Hole {
        // The position is on the table; the exit is an offset from the hole.
        Vector2 at, exit;
        int score;
    };
    std::vector<Hole> holes;
    struct Mover {
        Vector2 at;
        // The two limits are passed on as leftMostPosition and rightMostPosition, so left has to
        // be the smaller one.
        float speed, left, right;
    };
    std::vector<Mover> movers;
};

// Turns a row of data into a table template. Plain markers hang directly below the table;
// teleporters, holes and moving walls get a group object with a component that ties their pieces
// together. An empty list just adds nothing.
GameObject* tableTemplate(const TableLayout& layout) {
    GameObject* table = GameObject::createTemplate(layout.name);
    auto* info = table->addComponent<LevelInfo>();
    info->multiplierCap = layout.cap;
    info->linkedCollectibleId = layout.skin;
    info->skinArtNormalMode = layout.art;
    // All tables share one challenge picture; only the normal one comes from the layout.
    info->skinArtChallengeMode = "drumhollow_table_challenge";
    info->musicKey = layout.music;
    GameObject* skin = GameObject::create("Skin", table->transform());
    // Covers the width between the side walls and the full 20.64 units of the view's height. Both
    // follow the camera size set in buildScene.
    skin->transform()->setLocalScale(Vector3(2.0f * kHalfWidth, 20.64f, 1.0f));
    info->tableSkin = picture(skin, layout.art, Color::white, -10);
    info->skinHolder = skin;
    for (const Marker& m : layout.markers) marker(table, m);
    for (const auto& pair : layout.teleporters) {
        GameObject* group = at(table, "TeleporterPair", pair.group);
        auto* parent = group->addComponent<TeleporterPropParent>();
        parent->teleporterOne =
            marker(group, {"teleporter", pair.one, {1.0f, 1.0f}, 0.0f, pair.score, true});
        // The exit object stands at the end plus the offset, in the group's space. On Table 1 the
        // first end (-4.3, 0.8) with exit (0.6, 1.0) puts it at (-3.7, 1.8). The direction can
        // then be had from the two objects' positions.
        parent->exitDirectionOne = at(group, "ExitOne", pair.one + pair.exitOne);
        parent->teleporterTwo =
            marker(group, {"teleporter", pair.two, {1.0f, 1.0f}, 0.0f, pair.score, true});
        parent->exitDirectionTwo = at(group, "ExitTwo", pair.two + pair.exitTwo);
    }
    for (const auto& h : layout.holes) {
        GameObject* group = at(table, "HoleGroup", h.at);
        auto* parent = group->addComponent<HolePropParent>();
        // The group already stands at the hole's position, so the marker is at its origin and the
        // exit offset can be used as it is. Table 1 has its hole at (2.4, 0.2) and so its exit at
        // (2.0, 1.2).
        parent->hole = marker(group, {"hole", {0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f, h.score, true});
        parent->exitDirection = at(group, "Exit", h.exit);
    }
    for (const auto& m : layout.movers) {
        GameObject* group = at(table, "MovingWall", m.at);
        // Here the group itself is the marker, unlike the holes and teleporters, whose markers are
        // children. It keeps the proxy's default score, since the wall gives no points through it.
        group->addComponent<LevelPropProxy>()->poolableObjectName = "wall_mv";
        auto* parent = group->addComponent<WallMoverParent>();
        parent->moveSpeed = m.speed;
        parent->leftMostPosition = m.left;
        parent->rightMostPosition = m.right;
        parent->wall = at(group, "WallPiece", {0.0f, 0.0f});
        // Matches the scale of the wall in the "wall_mv" prop.
        parent->wall->transform()->setLocalScale(Vector3(1.6f, 0.3f, 1.0f));
    }
    return table;
}

std::vector<engine::Ref<GameObject>> tableTemplates() {
    const Vector2 lane{0.5f, 1.2f};
    std::vector<TableLayout> layouts;
    // The rows are filled by position: name, cap, skin, art, music, markers, teleporters, holes,
    // movers. The order of the struct's fields must not change without these lists. The order of
    // the layouts is also the order in which the table controller receives the templates.
    layouts.push_back(
        {"Table 1",
         5,
         0,
         "drumhollow_table_1",
         "music_Drumhollow_adventure",
         {{"puck", {0.4f, 7.5f}},
          {"bumper", {-2.0f, 4.6f}, {1.2f, 1.2f}, 0.0f, 10, false},
          {"bumper", {2.0f, 4.6f}, {1.2f, 1.2f}, 0.0f, 10, false},
          {"bumper", {0.0f, 2.6f}, {1.2f, 1.2f}, 0.0f, 20, true},
          {"lane", {-3.9f, 6.8f}, lane},
          {"lane", {3.9f, 6.8f}, lane},
          {"paddle", {-4.6f, -1.6f}, {0.3f, 2.2f}, 33.0f},
          {"paddle", {4.6f, -1.6f}, {0.3f, 2.2f}, -33.0f},
          {"pickup_coin", {-3.5f, 2.5f}},
          {"pickup_coin", {3.5f, 2.5f}},
          {"pickup_coin", {0.0f, 5.8f}},
          {"pickup_coin", {0.0f, -2.8f}}},
         {{{0.0f, 0.0f}, {-4.3f, 0.8f}, {0.6f, 1.0f}, {4.3f, 8.2f}, {-0.8f, -0.6f}, 15}},
         {{{2.4f, 0.2f}, {-0.4f, 1.0f}, 30}},
         {{{0.0f, -1.2f}, 0.35f, -2.2f, 2.2f}}});
    // The empty list stands for "no holes" and has to stay, or the movers would be read as holes.
    // The teleporter groups are off centre here: group (-1.0, 0.5) with an end at (-3.3, -2.0)
    // puts that end at (-4.3, -1.5) on the table.
    layouts.push_back(
        {"Table 2",
         4,
         1,
         "drumhollow_table_2",
         "music_Drumhollow_adventure",
         {{"puck", {-1.8f, 7.5f}},
          {"bumper", {-2.5f, 3.8f}, {1.2f, 1.2f}, 0.0f, 10, true},
          {"bumper", {2.5f, 3.8f}, {1.2f, 1.2f}, 0.0f, 10, true},
          {"bumper", {0.0f, 6.0f}, {1.0f, 1.0f}, 0.0f, 15, false},
          {"spinner", {0.0f, 1.8f}},
          {"lane", {-3.9f, 0.0f}, lane},
          {"lane", {3.9f, 0.0f}, lane},
          {"pickup_coin", {-1.2f, 8.2f}},
          {"pickup_coin", {1.2f, 8.2f}},
          {"pickup_coin", {-3.8f, 5.2f}},
          {"pickup_coin", {3.8f, 5.2f}},
          {"pickup_coin", {0.0f, -3.2f}}},
         {{{-1.0f, 0.5f}, {-3.3f, -2.0f}, {1.0f, 1.0f}, {4.3f, 7.0f}, {-1.0f, 0.0f}, 15},
          {{1.0f, 0.5f}, {2.3f, -2.0f}, {-1.0f, 1.0f}, {-5.3f, 7.0f}, {1.0f, 0.0f}, 15}},
         {},
         {{{0.0f, -0.8f}, 0.3f, -2.4f, 2.4f}, {{0.0f, 8.6f}, 0.5f, -3.0f, 3.0f}}});
    // The first-time table: bumpers, one hole, one teleporter pair and a slow wall.
    layouts.push_back(
        {"Table 3",
         3,
         2,
         "drumhollow_table_3",
         "music_Drumhollow_adventure",
         {{"puck", {0.3f, 7.5f}},
          {"bumper", {-2.2f, 4.0f}, {1.3f, 1.3f}, 0.0f, 10, true},
          {"bumper", {2.2f, 4.0f}, {1.3f, 1.3f}, 0.0f, 10, true},
          {"lane", {0.0f, 1.0f}, {1.4f, 0.4f}},
          {"pickup_coin", {-3.6f, 1.0f}},
          {"pickup_coin", {3.6f, 1.0f}},
          {"pickup_coin", {0.0f, 5.5f}}},
         {{{0.0f, 0.0f}, {-4.2f, 7.8f}, {1.0f, -0.3f}, {4.2f, -2.0f}, {-0.6f, 1.0f}, 5}},
         {{{-2.4f, -1.2f}, {0.5f, 1.0f}, 20}},
         {{{0.0f, -3.2f}, 0.25f, -1.5f, 1.5f}}});
    std::vector<engine::Ref<GameObject>> tables;
    for (const TableLayout& layout : layouts) tables.emplace_back(tableTemplate(layout));
    return tables;
}

// ---- panels ----

GameObject* box(GameObject* parent, std::string name, Vector2 size, Vector2 position,
                Vector2 anchor = {0.5f, 0.5f}) {
    // Both anchors are set to the same point, so the size delta is the real size and the position
    // is the distance of the box's middle from that point. Anchor (1, 1) with position (-100,
    // -100) means 100 left of and below the parent's top right corner.
    GameObject* object = child(parent, std::move(name));
    auto* rect = object->addComponent<engine::RectTransform>();
    rect->setAnchorMin(anchor);
    rect->setAnchorMax(anchor);
    rect->setSizeDelta(size);
    rect->setAnchoredPosition(position);
    return object;
}

// The label starts empty and gets its words through the key, so no visible text is written here.
// Use label() directly for values that code fills in, such as scores.
engine::Text* localised(GameObject* parent, const char* key, int size) {
    engine::Text* text = label(parent, "Text", "", size);
    auto* loc = text->gameObject()->addComponent<LocalizedUIText>();
    loc->key = key;
    loc->myText = text;
    return text;
}

// Makes a button with the usual size of 700 by 150; callers that need another size change the
// RectTransform afterwards. The key names the text of its label.
GameObject* button(GameObject* parent, std::string name, const char* key, Vector2 position,
                   engine::Component* target, const char* operation) {
    GameObject* object = box(parent, std::move(name), {700.0f, 150.0f}, position);
    auto* shape = object->addComponent<engine::VectorImage>();
    shape->setImageName(std::string(SceneBuilding::kButtonImage));
    shape->setColor(SceneBuilding::kButtonColor);
    // The operation is looked up by its name on the target, so the compiler notices neither a
    // misspelling nor a renamed method.
    object->addComponent<engine::Button>()->onClick().addListener(
        engine::Ref<engine::Component>(target), operation);
    localised(object, key, 56)->setColor(SceneBuilding::kButtonLabelColor);
    return object;
}

GameObject* titledPanel(GameObject* ui, const char* name, const char* titleKey,
                        const Color& colour) {
    GameObject* panel = SceneBuilding::panel(ui, name, "", colour);
    // The title object belongs to the shared panel helper and is found by its path. If that path
    // does not exist, the panel is still returned, only without a localised title.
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

// Starts as "0" and has no localised text component, because one would compete with the code that
// writes the number.
engine::Text* number(GameObject* parent, std::string name, int size, Vector2 boxSize,
                     Vector2 position) {
    return label(box(parent, std::move(name), boxSize, position), "Text", "0", size);
}

// A counter of a challenge with its caption, hidden until a challenge sets its limit.
template <typename Display>
Display* challengeCounter(GameObject* panel, const char* name, const char* captionKey,
                          Vector2 position) {
    // Anchored to the top left corner. The holder is 420 wide and is shared out exactly: the
    // caption covers -210 to 90, and the count that the caller adds at 150 with a width of 120
    // covers 90 to 210.
    GameObject* holder = box(panel, name, {420.0f, 70.0f}, position, {0.0f, 1.0f});
    auto* display = holder->addComponent<Display>();
    display->LabelText =
        caption(holder, "Caption", captionKey, 40, {300.0f, 70.0f}, {-60.0f, 0.0f});
    // Only the text is switched off and not the object, so the display component stays active and
    // can show it later. The callers do the same with the count.
    display->LabelText->setEnabled(false);
    return display;
}

// The game view: a see-through panel over the table that takes the taps, with the
// counters along its top.
GameObject* buildGameView(GameObject* ui) {
    GameObject* panel = child(ui, "GameView");
    auto* rect = panel->addComponent<engine::RectTransform>();
    // Anchors at opposite corners and a size delta of zero stretch the panel over its whole
    // parent, whatever the window's shape.
    rect->setAnchorMin(Vector2(0.0f, 0.0f));
    rect->setAnchorMax(Vector2(1.0f, 1.0f));
    rect->setSizeDelta(Vector2(0.0f, 0.0f));
    // Fully transparent, yet needed: an area without a graphic receives no taps, and TapInput on
    // this panel lives from them.
    panel->addComponent<engine::Image>()->setColor(Color(0.0f, 0.0f, 0.0f, 0.0f));
    panel->addComponent<PanelMover>();
    panel->addComponent<TapInput>();
    auto* view = panel->addComponent<GameViewUI>();
    // At the table the bot works the flippers and may open the in-game options.
    panel->addComponent<TableAutotest>();
    // Added after the panel's own image, so it lies above it as a child and takes the taps on its
    // area before the panel does.
    GameObject* options =
        box(panel, "OptionsButton", {140.0f, 140.0f}, {-100.0f, -100.0f}, {1.0f, 1.0f});
    options->addComponent<engine::VectorImage>()->setImageName("icon_pause");
    options->addComponent<engine::Button>()->onClick().addListener(
        engine::Ref<engine::Component>(view), "OptionsButtonWasPressed");

    // The score and the multiplier, top left.
    localised(box(panel, "ScoreCaption", {300.0f, 60.0f}, {170.0f, -60.0f}, {0.0f, 1.0f}),
              "drumhollow_score", 40);
    GameObject* scoreBox = box(panel, "Score", {300.0f, 90.0f}, {170.0f, -130.0f}, {0.0f, 1.0f});
    auto* score = scoreBox->addComponent<ScoreDisplay>();
    score->ScoreText = label(scoreBox, "Text", "0", 72);
    GameObject* multiplierBox =
        box(panel, "Multiplier", {200.0f, 90.0f}, {400.0f, -130.0f}, {0.0f, 1.0f});
    auto* multiplier = multiplierBox->addComponent<MultiplierDisplay>();
    multiplier->MultiplierText = label(multiplierBox, "Text", "", 64);
    multiplier->MultiplierText->setColor(Color(1.0f, 0.85f, 0.3f, 1.0f));
    multiplier->MultiplierText->setEnabled(false);

    // The coins, top right beside the options button.
    GameObject* coinsBox = box(panel, "Coins", {260.0f, 80.0f}, {-330.0f, -100.0f}, {1.0f, 1.0f});
    box(coinsBox, "Icon", {60.0f, 60.0f}, {-90.0f, 0.0f})
        ->addComponent<engine::VectorImage>()
        ->setImageName("icon_coin");
    auto* coins = coinsBox->addComponent<CoinCount>();
    coins->CoinCountText =
        label(box(coinsBox, "Count", {160.0f, 80.0f}, {40.0f, 0.0f}), "Text", "0", 52);

    // The counters of a challenge, below the score.
    auto* bounces = challengeCounter<BouncesRemainingDisplay>(
        panel, "Bounces", "drumhollow_bounces", {230.0f, -220.0f});
    bounces->BouncesRemainingText =
        label(box(bounces->gameObject(), "Count", {120.0f, 70.0f}, {150.0f, 0.0f}), "Text", "", 52);
    bounces->BouncesRemainingText->setEnabled(false);
    // Placed 70 below the bounces, which is the height of a counter, so the two rows touch without
    // overlapping.
    auto* uses = challengeCounter<FlipperUsesDisplay>(panel, "FlipperUses", "drumhollow_flips",
                                                      {230.0f, -290.0f});
    uses->UsesRemainingText =
        label(box(uses->gameObject(), "Count", {120.0f, 70.0f}, {150.0f, 0.0f}), "Text", "", 52);
    uses->UsesRemainingText->setEnabled(false);
    auto* countdown = box(panel, "Countdown", {400.0f, 90.0f}, {0.0f, -230.0f}, {0.5f, 1.0f})
                          ->addComponent<CountdownDisplay>();
    countdown->countdownText = label(countdown->gameObject(), "Text", "", 64);
    countdown->countdownText->setEnabled(false);
    // The countdown covers 185 to 275 below the top edge and this one 275 to 365, so both can be
    // shown at once.
    auto* timeLimit = box(panel, "TimeLimit", {400.0f, 90.0f}, {0.0f, -320.0f}, {0.5f, 1.0f})
                          ->addComponent<TimeLimitDisplay>();
    timeLimit->timeLimitText = label(timeLimit->gameObject(), "Text", "", 64);
    timeLimit->timeLimitText->setEnabled(false);
    auto* levelName = box(panel, "LevelName", {600.0f, 80.0f}, {0.0f, 120.0f}, {0.5f, 0.0f})
                          ->addComponent<LevelNameDisplay>();
    levelName->LevelNameText = label(levelName->gameObject(), "Text", "", 44);
    return panel;
}

// The first-time hint: over the game view, letting the taps through to it.
void buildFirstTimeOverlay(GameObject* ui) {
    GameObject* panel = child(ui, "FTUEOverlay");
    auto* rect = panel->addComponent<engine::RectTransform>();
    rect->setAnchorMin(Vector2(0.0f, 0.0f));
    rect->setAnchorMax(Vector2(1.0f, 1.0f));
    rect->setSizeDelta(Vector2(0.0f, 0.0f));
    panel->addComponent<PanelMover>()->panelIsModal = true;
    panel->addComponent<TableAutotest>();
    GameObject* hint = box(panel, "Hint", {960.0f, 260.0f}, {0.0f, -200.0f});
    auto* back = hint->addComponent<engine::Image>();
    back->setColor(Color(0.0f, 0.0f, 0.0f, 0.55f));
    // An image takes taps by default. Without this line the hint would swallow those that fall on
    // its 960 by 260 area and the flippers would not answer there.
    back->setRaycastTarget(false);
    localised(hint, "drumhollow_ftue_hint", 56);
}

// A caption with an action button beside it, for offers on the result panel. The caption covers x
// from -430 to 130 and the button from 140 to 420, both inside the width of 900.
GameObject* banner(GameObject* parent, std::string name, const char* key, const char* action,
                   engine::Component* target, const char* operation) {
    GameObject* object = box(parent, std::move(name), {900.0f, 220.0f}, {0.0f, -80.0f});
    object->addComponent<engine::Image>()->setColor(kBanner);
    caption(object, "Caption", key, 44, {560.0f, 200.0f}, {-150.0f, 0.0f});
    GameObject* press = button(object, "Button", action, {280.0f, 0.0f}, target, operation);
    // The button helper makes it 700 wide, which would cover the caption.
    press->getComponent<engine::RectTransform>()->setSizeDelta({280.0f, 120.0f});
    return object;
}
void buildMainMenu(GameObject* ui) {
    GameObject* panel = titledPanel(ui, "MainMenu", "drumhollow_title", kMenuBackground);
    auto* menu = panel->addComponent<MainMenuUI>();
    // The autotest bot plays the menu but never follows the store link out of the game.
    panel->addComponent<AutotestRandomPick>()->exclusionList = {"MoreGamesButton"};
    box(panel, "Puck", {260.0f, 260.0f}, {0.0f, 520.0f})
        ->addComponent<engine::VectorImage>()
        ->gameObject()
        ->addComponent<DisplayPuck>();
    button(panel, "PlayButton", "button_play", {0.0f, 260.0f}, menu, "PlayButtonWasPressed");
    // Kept by the menu component, as are the more-games button and its badge below, so that the
    // menu can change them while it runs.
    menu->challengesButton = button(panel, "ChallengesButton", "drumhollow_challenges",
                                    {0.0f, 90.0f}, menu, "ChallengesButtonWasPressed");
    button(panel, "CollectionButton", "drumhollow_collection", {0.0f, -80.0f}, menu,
           "CollectionButtonWasPressed");
    GameObject* more = button(panel, "MoreGamesButton", "drumhollow_more_games", {0.0f, -250.0f},
                              menu, "MoreGamesButtonWasPressed");
    menu->moreGamesButton = more->getComponent<engine::Button>();
    // A child of the button, near its upper right corner: the button's half size is 350 by 75 and
    // the badge sits at (330, 50).
    GameObject* badge = box(more, "UpdateBadge", {70.0f, 70.0f}, {330.0f, 50.0f});
    badge->addComponent<engine::VectorImage>()->setImageName("icon_star");
    menu->moreGamesUpdateBadge = badge;
    button(panel, "OptionsButton", "options_title", {0.0f, -420.0f}, menu,
           "OptionsButtonWasPressed");
    button(panel, "CreditsButton", "drumhollow_credits", {0.0f, -590.0f}, menu,
           "CreditsButtonWasPressed");
    GameObject* share = button(panel, "ShareButton", "drumhollow_share", {-190.0f, -760.0f}, menu,
                               "ShareButtonWasPressed");
    // Two buttons of 330 centred at -190 and 190 share the row: they cover -355 to -25 and 25 to
    // 355.
    share->getComponent<engine::RectTransform>()->setSizeDelta({330.0f, 130.0f});
    GameObject* board = button(panel, "LeaderboardButton", "drumhollow_leaderboard",
                               {190.0f, -760.0f}, menu, "LeaderboardButtonWasPressed");
    board->getComponent<engine::RectTransform>()->setSizeDelta({330.0f, 130.0f});
    // The half-width buttons take a smaller label, so that "Leaderboard" stays on one line.
    for (GameObject* half : {share, board})
        if (auto* text = half->getComponentInChildren<engine::Text>(true)) text->setFontSize(44);
    // The space kept for the banner advertisement, along the bottom.
    GameObject* spacer = box(panel, "BannerSpace", {1080.0f, 200.0f}, {0.0f, 0.0f}, {0.5f, 0.0f});
    // With the pivot on the lower edge, position zero rests on the bottom of the panel and a
    // change of height grows the space upwards.
    spacer->getComponent<engine::RectTransform>()->setPivot({0.5f, 0.0f});
    menu->bannerAdLayoutElement = spacer->getComponent<engine::RectTransform>();
}

void buildGameFailed(GameObject* ui) {
    GameObject* panel = titledPanel(ui, "GameFailed", "drumhollow_game_failed", kMenuBackground);
    auto* failed = panel->addComponent<GameFailedUI>();
    // The bot picks by object name, so these strings have to match the names given to the button
    // and the banner below.
    panel->addComponent<AutotestRandomPick>()->exclusionList = {"RateButton", "MoreGamesBanner"};
    caption(panel, "ResultCaption", "drumhollow_result", 48, {600.0f, 80.0f}, {0.0f, 620.0f});
    failed->yourScoreText = number(panel, "Result", 110, {600.0f, 150.0f}, {0.0f, 520.0f});
    caption(panel, "BestCaption", "drumhollow_best", 44, {600.0f, 70.0f}, {0.0f, 390.0f});
    failed->highestScoreText = number(panel, "Best", 64, {600.0f, 100.0f}, {0.0f, 320.0f});
    // The three banners and the more-games box share one position and size, so showing two at once
    // would stack them. The panel's component holds a reference to each of them.
    failed->continueBanner = banner(panel, "ContinueBanner", "drumhollow_banner_continue",
                                    "drumhollow_watch", failed, "ContinueButtonWasPressed");
    failed->coinDoublerBanner = banner(panel, "CoinDoublerBanner", "banner_coin_doubler",
                                       "drumhollow_watch", failed, "DoubleCoinsButtonWasPressed");
    failed->signupForMailingListBanner =
        banner(panel, "MailingListBanner", "drumhollow_banner_mailing_list", "drumhollow_sign_up",
               failed, "mailingListWasPressed");
    // Built by hand because the whole area is the button and it has no separate action label. Its
    // click goes to the MoreGamesAdBanner and not to the panel's component.
    GameObject* moreGames = box(panel, "MoreGamesBanner", {900.0f, 220.0f}, {0.0f, -80.0f});
    moreGames->addComponent<engine::Image>()->setColor(kBanner);
    auto* moreView = moreGames->addComponent<MoreGamesAdBanner>();
    moreView->contentRect = moreGames->getComponent<engine::RectTransform>();
    moreView->label = label(moreGames, "Text", "", 44);
    moreGames->addComponent<engine::Button>()->onClick().addListener(
        engine::Ref<engine::Component>(moreView), "GoToLink");
    failed->moreGamesBanner = moreGames;
    failed->rateButton = button(panel, "RateButton", "drumhollow_rate", {0.0f, -360.0f}, failed,
                                "RateUsButtonWasPressed");
    // Lies on exactly the same spot as the rate button, so only one of the two can be usable at a
    // time.
    failed->shareButton = button(panel, "ShareButton", "drumhollow_share", {0.0f, -360.0f}, failed,
                                 "ShareButtonWasPressed");
    button(panel, "LeaderboardButton", "drumhollow_leaderboard", {0.0f, -530.0f}, failed,
           "LeaderboardButtonWasPressed");
    button(panel, "PlayButton", "drumhollow_button_menu", {0.0f, -700.0f}, failed,
           "PlayButtonWasPressed");
}

void buildSmallPanels(GameObject* ui) {
    GameObject* credits = titledPanel(ui, "CreditsPanel", "drumhollow_credits", kMenuBackground);
    auto* creditsUI = credits->addComponent<CreditsUI>();
    credits->addComponent<AutotestRandomPick>();
    creditsUI->creditsContent = caption(credits, "Content", "drumhollow_credits_text", 48,
                                        {900.0f, 600.0f}, {0.0f, 100.0f});
    button(credits, "CloseButton", "button_close", {0.0f, -700.0f}, creditsUI,
           "CloseButtonWasPressed");

    GameObject* signup = titledPanel(ui, "MailingListSignupPanel", "drumhollow_banner_mailing_list",
                                     kMenuBackground);
    // The shared panel helper has already added the PanelMover; this changes its setting and must
    // not add a second one.
    signup->getComponent<PanelMover>()->panelIsModal = true;
    auto* signupUI = signup->addComponent<MailingListSignupUI>();
    // Keeps the bot from signing up; the cancel button remains as its way out.
    signup->addComponent<AutotestRandomPick>()->exclusionList = {"OKButton"};
    button(signup, "OKButton", "drumhollow_sign_up", {0.0f, -200.0f}, signupUI,
           "OKButtonWasPressed");
    button(signup, "CancelButton", "button_back", {0.0f, -400.0f}, signupUI,
           "CancelButtonWasPressed");

    GameObject* dev = titledPanel(ui, "DevOptions", "drumhollow_developer", kMenuBackground);
    auto* devUI = dev->addComponent<DevOptionsUI>();
    dev->addComponent<AutotestRandomPick>();
    button(dev, "CloseButton", "button_close", {0.0f, -700.0f}, devUI, "CloseButtonWasPressed");
}

// The floating score texts of the hits, over the table.
void buildFloaties(Scene& scene) {
    // A canvas of its own keeps the floating texts apart from the panels of GameUI.
    GameObject* canvas = SceneBuilding::rootCanvas(scene, "FloatingUI", 5);
    GameObject* area = child(canvas, "Floaties");
    auto* rect = area->addComponent<engine::RectTransform>();
    rect->setAnchorMin(Vector2(0.0f, 0.0f));
    rect->setAnchorMax(Vector2(1.0f, 1.0f));
    rect->setSizeDelta(Vector2(0.0f, 0.0f));
    // Puts the area's origin in its lower left corner, so positions inside it count from there and
    // not from the middle.
    rect->setPivot(Vector2(0.0f, 0.0f));
    auto* floaties = area->addComponent<FloatyScoreController>();
    floaties->baseSpeed = 120.0f;
    // A template, so it does not appear itself; the controller gets its FloatyScore as the pattern
    // for the texts of single hits.
    GameObject* floaty = GameObject::createTemplate("DrumhollowFloaty");
    floaty->addComponent<engine::RectTransform>()->setSizeDelta(Vector2(300.0f, 90.0f));
    auto* score = floaty->addComponent<FloatyScore>();
    score->text = floaty->addComponent<engine::Text>();
    score->text->setFontSize(56);
    score->text->setAlignment(engine::TextAnchor::MiddleCenter);
    floaties->scoreTemplate = score;
}

}  // namespace

void buildScene(Scene& scene) {
    // The table.
    GameObject* cameraObject = scene.createObject("GameCamera");
    // The floating score texts find their camera by this tag.
    cameraObject->setTag(std::string(engine::Camera::kMainCameraTag));
    cameraObject->transform()->setPosition(Vector3(0.0f, 0.0f, -10.0f));
    auto* camera = cameraObject->addComponent<engine::Camera>();
    camera->setOrthographic(true);
    // Half of the visible height, 20.64 / 2. The table skin repeats the full height as a number,
    // so change both together.
    camera->setOrthographicSize(10.32f);
    camera->setBackgroundColor(kBackground);

    GameObject* playfield = scene.createObject("Playfield");
    buildFlippers(playfield);
    // The drain below the flippers.
    GameObject* drain = GameObject::create("Drain", playfield->transform());
    // With a height of 1.2 the drain covers y from -11.6 to -10.4, just under the lower edge of
    // the view at -10.32, so it is never seen. It is 12.8 wide, one unit more than the table on
    // each side, to catch a puck that falls at an angle.
    drain->transform()->setLocalPosition(Vector3(0.0f, -11.0f, 0.0f));
    auto* drainBox = drain->addComponent<engine::BoxCollider2D>();
    drainBox->setSize(Vector2(2.0f * kHalfWidth + 2.0f, 1.2f));
    drainBox->setIsTrigger(true);
    drain->addComponent<LevelFinishTrigger>();

    GameObject* driverObject = scene.createObject("PlaytimeOverseer");
    auto* driver = driverObject->addComponent<PlaytimeOverseer>();
    // The same object goes to the table controller below; the flippers hang on it, so the driver
    // and the controller have to share one playfield.
    driver->Playfield = playfield;
    driver->StartingBorderSet.BorderSetTemplate = borderSetTemplate();
    // The same height, 7.5, as the puck markers of the tables.
    driver->StartingBorderSet.PuckStartingPosition = Vector3(0.0f, 7.5f, 0.0f);
    // Tuning values: the parts grow in after a short pause; a coin every 4 to 9 seconds.
    driver->DelayBeforeLevelElementAppear = 0.2f;
    driver->minimumSecondsBetweenCoins = 4.0f;
    driver->maximumSecondsBetweenCoins = 9.0f;
    GameObject::create("ChallengeManager", driverObject->transform())
        ->addComponent<ChallengeManager>();

    GameObject* tablesObject = scene.createObject("TableController");
    auto* tables = tablesObject->addComponent<TableController>();
    tables->Playfield = playfield;
    tables->levelTemplates = tableTemplates();
    tables->propTemplates = propTemplates();
    tablesObject->addComponent<TableBooter>();

    // The panels.
    // The shell's portrait canvas: it shrinks to a wider window's height.
    GameObject* ui = SceneBuilding::rootCanvas(scene, "GameUI", 0);
    ui->addComponent<SubMenuController>();

    // The panels are children of one canvas, and later ones are drawn over earlier ones. The
    // first-time hint therefore has to come after the game view that it covers.
    buildMainMenu(ui);
    buildGameView(ui);
    buildFirstTimeOverlay(ui);
    buildGameFailed(ui);
    buildSmallPanels(ui);
    ProgressPanels::buildCollectionPanels(ui);
    ProgressPanels::buildChallengePanels(ui);
    buildFloaties(scene);

    GameObject* progress = scene.createObject("Progress");
    auto* storage = progress->addComponent<GameSpecificStorage>();
    // Registered before its name is stored on the next line, so the name already leads to a
    // picture.
    registerSharePicture("drumhollow_share");
    storage->shareImage = "drumhollow_share";
    // The position in this list is what counts: Puck::ChangePuck takes an index into the
    // collection. Inserting an icon in the middle would shift the ones after it.
    storage->collectibleIcons = {"drumhollow_puck", "drumhollow_puck_ember",
                                 "drumhollow_puck_moss"};
    storage->pregameShareMessageKeys = {"drumhollow_share_pregame"};
    storage->postgameShareMessageKeys = {"drumhollow_share_postgame"};
    storage->googlePlayLeaderboardID = "drumhollow_best_result";
    progress->addComponent<CollectionController>();
    GameObject* collectionBoot = scene.createObject("CollectionBooter");
    collectionBoot->addComponent<CollectionControllerBooter>();

    GameObject* analytics = scene.createObject("Analytics");
    analytics->addComponent<FernlotAnalyticsController>();

    GameObject* control = scene.createObject("GameControl");
    // The name given to the panel in buildMainMenu.
    control->addComponent<DrumhollowControl>()->initialGamePanel = "MainMenu";

    auto* booter = scene.createObject("SceneBooter")->addComponent<SceneBooter>();
    // Made last because the chain refers to objects created above. The order is part of the setup:
    // the tables come before the panels and the collection. The game control is not in the chain
    // but is named separately as the object that starts the game.
    booter->bootChain = {analytics, tablesObject, ui, collectionBoot};
    booter->gameSpecificConfig = std::string(kScene);
    booter->gameStartObject = control;
}

GameModule module() {
    GameModule game;
    game.name = "Drumhollow";
    // The scene name, the picker entry and the booter's gameSpecificConfig all come from kScene,
    // so they cannot drift apart. The builder is stored as a function and is not run here.
    game.scenes.push_back({std::string(kScene), buildScene});
    game.pickerScenes = {std::string(kScene)};
    game.configurationAsset = "games/drumhollow/configuration.txt";
    game.localizationFolder = "games/drumhollow/localization";
    return game;
}

}  // namespace Drumhollow
