/*
 * Builds the player's ship and the contents of the head-up display in code. The ship's models
 * start as plain lists of corners, which faceted turns into shaded meshes, and shotTemplate makes
 * the two shots that the gun is given as templates. The display is a tree of objects placed under
 * an existing "HUDPanel", whose HUD component receives references to the parts it must change
 * later. The order in which the panel's children are created matters, because it decides which of
 * them is drawn above and takes a press first.
 */
#include "games/corvantide/ship_scene.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/vector_graphics.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/vector_image.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/localization/localized_texts.h"
#include "games/corvantide/hud.h"
#include "games/corvantide/movement.h"
#include "games/corvantide/panels_scene.h"
#include "games/corvantide/player_gun.h"
#include "games/corvantide/player_unit.h"
#include "games/corvantide/projectile.h"
#include "games/corvantide/scene_palette.h"
#include "games/corvantide/shop.h"
#include "games/corvantide/tuning.h"
#include "games/shared/gameplay_touch_collector.h"

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace Corvantide {

namespace {

// A flat-shaded mesh from triangles: each triangle gets its own vertices, coloured by
// the base colour dimmed for faces that look away from above.
std::shared_ptr<engine::Mesh> faceted(const std::vector<Vector3>& corners, const Color& base) {
    // Corners are read three at a time and a leftover one or two are ignored: with 7 corners the
    // loop runs for i = 0 and 3 and yields two triangles. Writing i + 2 < size() rather than
    // subtracting from the unsigned size keeps an empty list from wrapping round.
    std::vector<Vector3> vertices;
    std::vector<Color> colours;
    std::vector<std::uint32_t> triangles;
    for (std::size_t i = 0; i + 2 < corners.size(); i += 3) {
        const Vector3 n =
            Vector3::cross(corners[i + 1] - corners[i], corners[i + 2] - corners[i]).normalized();
        // Both vectors have length 1, so the light lies between 0.55 and 1. The absolute value
        // makes the corner order irrelevant to the shade: a face pointing straight up or straight
        // down gets a dot product of about 0.90 and a light of about 0.96.
        const float light =
            0.55f + 0.45f * std::abs(Vector3::dot(n, Vector3(0.3f, 0.9f, -0.3f).normalized()));
        const Color shade(base.r * light, base.g * light, base.b * light, 1.0f);
        for (int k = 0; k < 3; ++k) {
            // The index is taken before the vertex is added, so it is the position the new vertex
            // is about to get. Sharing vertices between triangles would blend the colours across
            // the edges and lose the flat look.
            triangles.push_back(static_cast<std::uint32_t>(vertices.size()));
            vertices.push_back(corners[i + static_cast<std::size_t>(k)]);
            colours.push_back(shade);
        }
    }
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->setVertices(std::move(vertices));
    mesh->setColors(std::move(colours));
    mesh->setTriangles(std::move(triangles));
    return mesh;
}

// Ship outlines in the ship's frame: x across the lane, y away from the rim (inward), z
// down the tube. Each ship is a set of triangles, with a fin or a ridge so that it reads
// from behind.
std::vector<Vector3> defaultShipShape() {
    // Six triangles: two for the flat underside, two for the upper sides that meet at the fin, and
    // two that close the back. The tail lies ahead of the wing tips (-0.25 against -0.5), which
    // cuts a notch into the rear edge.
    const Vector3 nose(0.0f, 0.1f, 0.9f), left(-0.8f, 0.0f, -0.5f), right(0.8f, 0.0f, -0.5f),
        tail(0.0f, 0.0f, -0.25f), fin(0.0f, 0.7f, -0.45f);
    return {nose, left,  tail, nose, tail, right, nose, fin,   left,
            nose, right, fin,  fin,  tail, left,  fin,  right, tail};
}

std::vector<Vector3> arrowShipShape() {
    const Vector3 nose(0.0f, 0.1f, 1.3f), left(-0.55f, 0.0f, -0.55f), right(0.55f, 0.0f, -0.55f),
        notch(0.0f, 0.0f, -0.2f), ridge(0.0f, 0.6f, -0.3f), wingL(-0.95f, 0.0f, -0.7f),
        wingR(0.95f, 0.0f, -0.7f);
    // The first four triangles form the body from the nose to the notch and up to the ridge. The
    // last two are flat wings at y = 0, which widen the ship from 0.55 to 0.95 on each side.
    return {nose, left,  notch, nose, notch, right, nose,  ridge, left,
            nose, right, ridge, left, wingL, notch, right, notch, wingR};
}

std::vector<Vector3> stingShipShape() {
    // Two forward prongs on a narrow body.
    const Vector3 body0(-0.3f, 0.0f, -0.6f), body1(0.3f, 0.0f, -0.6f), bodyTop(0.0f, 0.65f, -0.4f),
        prongL(-0.55f, 0.05f, 1.0f), prongR(0.55f, 0.05f, 1.0f), baseL(-0.8f, 0.0f, -0.2f),
        baseR(0.8f, 0.0f, -0.2f), mid(0.0f, 0.0f, 0.3f);
    // The rows do not end where triangles end, so count in threes when editing. In order they are
    // two prongs, three triangles of flat floor, and three sides rising from mid, body0 and body1
    // to bodyTop.
    return {baseL,   prongL, mid,   mid,     prongR, baseR, baseL, mid,
            body0,   mid,    baseR, body1,   body0,  mid,   body1, body0,
            bodyTop, body1,  mid,   bodyTop, body0,  mid,   body1, bodyTop};
}

std::vector<Vector3> bladeShipShape() {
    // A wide crescent blade swept back from a short nose.
    const Vector3 nose(0.0f, 0.15f, 0.6f), tipL(-1.1f, 0.0f, -0.3f), tipR(1.1f, 0.0f, -0.3f),
        backL(-0.4f, 0.0f, -0.2f), backR(0.4f, 0.0f, -0.2f), back(0.0f, 0.0f, -0.6f),
        spine(0.0f, 0.6f, -0.1f);
    // The first four triangles are the underside with the two blade tips, the last four a roof
    // falling from the spine to the nose, the back and both back corners. The tips lie 0.9 behind
    // the nose, which gives the sweep.
    return {nose, tipL,  backL, nose, backR, tipR,  nose,  backL, back,  nose,  back,  backR,
            nose, spine, backL, nose, backR, spine, spine, back,  backL, spine, backR, back};
}

// The body colour of a ship's shop picture: its first shape's colour (the picture's light
// details stand on it). A picture that does not load leaves the ship white, with the
// library's warning.
Color shipColour(const std::string& picture) {
    const engine::VectorImageData* image = engine::VectorLibrary::get(picture);
    // A picture that loads but holds no colours also gives white, since front() on an empty list
    // is undefined.
    if (image == nullptr || image->colors.empty()) return Color::white;
    Color colour = image->colors.front();
    colour.a = 1.0f;
    return colour;
}

GameObject* model(GameObject* holder, const char* name, const std::vector<Vector3>& shape,
                  const Color& colour) {
    // The colour is baked into the mesh, shade included, so the material is an unlit one that
    // shows vertex colours. Each call makes its own mesh and material, so changing one model's
    // does not touch another's.
    GameObject* object = GameObject::create(name, holder->transform());
    auto* renderer = object->addComponent<engine::MeshRenderer>();
    renderer->setMesh(faceted(shape, colour));
    renderer->setSharedMaterial(engine::Material::create("Unlit/VertexColor"));
    return object;
}

// A shot: a thin bolt flying down the tube, with a trigger tagged "PlayerProjectile".
GameObject* shotTemplate(const char* name, float sideSpeed) {
    // Assembles a complete shot as a template that PlayerGun keeps. The two kinds of shot differ
    // only in name and sideSpeed, so a change here affects both.
    GameObject* shot = GameObject::createTemplate(name);
    shot->setTag("PlayerProjectile");
    auto* projectile = shot->addComponent<Projectile>();
    projectile->damage = Tuning::kShotDamage;
    projectile->lifespan = Tuning::kShotLifespan;
    auto* movement = shot->addComponent<Movement>();
    // The shot ends at whichever end of the field it reaches, besides having the limited lifespan
    // set above.
    movement->farEndBehaviour = FieldLimitBehaviour::Die;
    movement->playerEndBehaviour = FieldLimitBehaviour::Die;
    auto* linear = shot->addComponent<LinearMovement>();
    // Both ends of each range are equal, which leaves a single possible speed and no random
    // spread.
    linear->xMotion = Tovin::FloatRange(sideSpeed, sideSpeed);
    linear->yMotion = Tovin::FloatRange(Tuning::kShotSpeed, Tuning::kShotSpeed);
    shot->addComponent<FaceForwardRotation>();
    auto* body = shot->addComponent<engine::Rigidbody>();
    // Kinematic, so the movement components steer the shot and physical forces do not. The
    // collider is a trigger, so it reports contacts without pushing anything.
    body->setIsKinematic(true);
    auto* trigger = shot->addComponent<engine::SphereCollider>();
    trigger->setIsTrigger(true);
    trigger->setRadius(Tuning::kShotTriggerRadius);
    // The bolt is L long in total but not centred: 0.6 L lies ahead of the object's origin and 0.4
    // L behind it. Its cross-section runs from y = 0 to 2w, so a half width of 0.1 gives a bolt
    // from 0 to 0.2.
    const float w = Tuning::kShotHalfWidth, L = Tuning::kShotLength;
    // Lifted by its half width, so that it flies just above the lane's surface.
    const Vector3 tip(0.0f, w, 0.6f * L), tail(0.0f, w, -0.4f * L), l(-w, w, 0.0f), r(w, w, 0.0f),
        up(0.0f, 2.0f * w, 0.0f), down(0.0f, 0.0f, 0.0f);
    auto* renderer = shot->addComponent<engine::MeshRenderer>();
    // Four triangles run from the tip to the middle cross-section and four from there to the tail,
    // which closes the bolt.
    renderer->setMesh(faceted({tip,  l,  up, tip,  up, r,  tip,  r,    down, tip,  down, l,
                               tail, up, l,  tail, r,  up, tail, down, r,    tail, l,    down},
                              Palette::kPlayerShot));
    renderer->setSharedMaterial(engine::Material::create("Unlit/VertexColor"));
    return shot;
}

// Adds a RectTransform of fixed size. With both anchors on one point the size delta is the size
// itself, and the position is the offset from that point to the pivot. Anchor and pivot (0, 1)
// with position (20, -20) put the top-left corner 20 units in and 20 down from the parent's
// top-left corner.
engine::RectTransform* place(GameObject* object, Vector2 anchor, Vector2 pivot, Vector2 position,
                             Vector2 size) {
    auto* rect = object->addComponent<engine::RectTransform>();
    rect->setAnchorMin(anchor);
    rect->setAnchorMax(anchor);
    rect->setPivot(pivot);
    rect->setSizeDelta(size);
    rect->setAnchoredPosition(position);
    return rect;
}

// Creates a child with a fixed box and returns its Text, so that the caller can store it in the
// HUD or hand it to localized. Captions pass an empty value, because their words come from the
// localisation key.
engine::Text* text(GameObject* parent, const char* name, std::string value, int size,
                   engine::TextAnchor alignment, Vector2 anchor, Vector2 pivot, Vector2 position,
                   Vector2 box, const Color& colour) {
    GameObject* object = GameObject::create(name, parent->transform());
    place(object, anchor, pivot, position, box);
    auto* t = object->addComponent<engine::Text>();
    t->setText(std::move(value));
    t->setFontSize(size);
    t->setAlignment(alignment);
    t->setColor(colour);
    return t;
}

// A caption that shows the localised text of `key`.
void localized(engine::Text* caption, std::string key) {
    // Only the key is set here; the component supplies the words. Use it for captions, not for
    // texts whose value the HUD writes.
    caption->gameObject()->addComponent<LocalizedUIText>()->key = std::move(key);
}

// The first object of that name below parent, depth first.
GameObject* findDescendant(GameObject* parent, const std::string& name) {
    // The parent itself is not tested. A child is tested before its own children, and its whole
    // subtree before the next sibling, so a deep match under the first child wins over a direct
    // second child. Returns null when nothing matches.
    engine::Transform* t = parent->transform();
    for (int i = 0; i < t->childCount(); ++i) {
        GameObject* c = t->getChild(i)->gameObject();
        if (c->name() == name) return c;
        if (GameObject* found = findDescendant(c, name)) return found;
    }
    return nullptr;
}

}  // namespace

PlayerUnit* buildShip(engine::Scene& scene) {
    GameObject* object = scene.createObject("Player");
    object->setTag("Player");
    auto* ship = object->addComponent<PlayerUnit>();
    ship->maxSpeed = Tuning::kShipMaxSpeed;
    ship->damping = Tuning::kShipDamping;
    ship->bankAtMaxSpeed = Tuning::kShipBankAtMaxSpeed;
    ship->maxNonDirectSpeed = Tuning::kShipNonDirectSpeed;
    ship->nonDirectSpeedDamping = Tuning::kShipNonDirectDamping;
    auto* body = object->addComponent<engine::Rigidbody>();
    // As with the shots, the ship is moved by its own component, and its collider only reports
    // contacts.
    body->setIsKinematic(true);
    auto* trigger = object->addComponent<engine::SphereCollider>();
    trigger->setIsTrigger(true);
    trigger->setRadius(Tuning::kShipTriggerRadius);

    // The models hang under "geo" while the trigger sits on the ship's root and the gun on a child
    // of that root. The scale below therefore changes the look of the ship but not its trigger
    // radius or the gun.
    GameObject* geo = GameObject::create("geo", object->transform());
    geo->transform()->setLocalScale(Vector3::one * Tuning::kShipScale);
    // One model per ship of the shop, in the colour of its shop picture.
    for (const std::shared_ptr<ShopItem>& item : shipList()) {
        // An id that is not named here falls through to the default shape, so a ship newly added
        // to the shop still gets a model, distinguished by its picture's colour. To give it a
        // shape of its own, add a case with exactly the shop's itemID.
        const std::vector<Vector3> shape = item->itemID == "arrowShip"   ? arrowShipShape()
                                           : item->itemID == "stingShip" ? stingShipShape()
                                           : item->itemID == "bladeShip" ? bladeShipShape()
                                                                         : defaultShipShape();
        // The model object is named after the itemID, which keeps the models under "geo"
        // distinguishable by ship.
        model(geo, item->itemID.c_str(), shape, shipColour(item->icon));
    }
    ship->geo = geo->transform();

    GameObject* gunObject = GameObject::create("Gun", object->transform());
    auto* gun = gunObject->addComponent<PlayerGun>();
    // The straight shot has no sideways speed; the diagonal one below is the same template with a
    // side speed.
    gun->bulletTemplate = shotTemplate("PlayerShot", 0.0f);
    gun->diagonalBulletTemplate =
        shotTemplate("PlayerDiagonalShot", Tuning::kDiagonalShotSideSpeed);
    gun->firingRate = Tuning::kFiringRate;
    gun->snapToSegmentCentre = Tuning::kSnapShotsToLaneCentre;
    ship->gun = gun;
    return ship;
}

void buildHudContents(GameObject* ui) {
    // A null ui and a missing panel end the same way: an error is logged and the function returns
    // before it has created or changed anything.
    GameObject* panel = ui != nullptr ? findDescendant(ui, "HUDPanel") : nullptr;
    if (panel == nullptr) {
        ZDebug::LogError("Corvantide: no \"HUDPanel\" under the game's interface; no HUD");
        return;
    }
    const float m = Tuning::kHudMargin;
    using engine::TextAnchor;
    // The HUD is laid out on the reference screen: the interface scales with the screen
    // (and the stick's centre is converted back to screen pixels).
    if (ui->getComponent<engine::CanvasScaler>() == nullptr) {
        // Added only when the interface has no scaler yet; one that exists keeps its own mode and
        // resolution. The fixed sizes and offsets below are in units of this 1080 by 1920 screen.
        auto* scaler = ui->addComponent<engine::CanvasScaler>();
        scaler->setUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler->setReferenceResolution(Vector2(1080.0f, 1920.0f));
    }

    // At the bottom of the panel, so that every element drawn after it (above it) takes
    // its presses first.
    GameObject* collector = GameObject::create("TouchCollector", panel->transform());
    auto* area = collector->addComponent<engine::RectTransform>();
    // Anchors at opposite corners with a size delta of zero stretch the area over the whole panel,
    // and it follows when the panel changes size.
    area->setAnchorMin(Vector2(0.0f, 0.0f));
    area->setAnchorMax(Vector2(1.0f, 1.0f));
    area->setSizeDelta(Vector2(0.0f, 0.0f));
    area->setAnchoredPosition(Vector2(0.0f, 0.0f));
    // Fully transparent: the image is there to be hit by presses, not to be seen.
    collector->addComponent<engine::Image>()->setColor(Color(0.0f, 0.0f, 0.0f, 0.0f));
    collector->addComponent<Tovin::GameplayTouchCollector>();

    GameObject* stick = GameObject::create("VirtualStick", panel->transform());
    // The height is an anchor, so it is a fraction of the panel's height and not a distance. The
    // stick's centre starts at that point, in the middle of the width.
    auto* stickRect =
        place(stick, Vector2(0.5f, Tuning::kVirtualStickHeight), Vector2(0.5f, 0.5f),
              Vector2(0.0f, 0.0f), Vector2(Tuning::kVirtualStickSize, Tuning::kVirtualStickSize));
    auto* stickShape = stick->addComponent<engine::VectorImage>();
    stickShape->setImageName("virtual_stick");
    stickShape->setColor(Palette::kVirtualStick);
    // The stick is a picture only: presses on it belong to the collector below.
    stickShape->setRaycastTarget(false);
    auto* stickGroup = stick->addComponent<engine::CanvasGroup>();
    stickGroup->setAlpha(0.4f);
    stickGroup->setBlocksRaycasts(false);
    stickGroup->setInteractable(false);

    // The references are assigned after addComponent returns, here and further down, so the HUD's
    // constructor cannot rely on them. A new element that the HUD must change needs its assignment
    // in this function too.
    auto* hud = panel->addComponent<HUD>();
    hud->virtualStick = stickRect;
    hud->virtualStickImage = stickGroup;
    // The pause button in the top-left corner (the top-right one holds the application's
    // own options button), the score beside it, the level at the right.
    const float s = Tuning::kHudPauseButtonSize;
    // The text starts after the margin, the button and a gap of 30: with a margin of 40 and a
    // button of 100 that is x = 170. Changing the button's size moves the score along with it.
    hud->playerScoreText =
        text(panel, "ScoreText", "0", 84, TextAnchor::UpperLeft, Vector2(0.0f, 1.0f),
             Vector2(0.0f, 1.0f), Vector2(m + s + 30.0f, -m), Vector2(420.0f, 110.0f),
             Palette::kHudText);

    GameObject* level = GameObject::create("Level", panel->transform());
    // Anchored to the top-right corner, so a negative x moves left. The reserve keeps the corner
    // itself free for the application's button.
    place(level, Vector2(1.0f, 1.0f), Vector2(1.0f, 1.0f),
          Vector2(-(Tuning::kHudCornerReserve + m), -m), Vector2(240.0f, 170.0f));
    localized(text(level, "Caption", "", 40, TextAnchor::UpperCenter, Vector2(0.5f, 1.0f),
                   Vector2(0.5f, 1.0f), Vector2(0.0f, 0.0f), Vector2(240.0f, 56.0f),
                   Palette::kHudCaption),
              "corvantide_hud_level");
    // The offset of -56 equals the caption's height, so the number begins right under it. Together
    // they take 56 + 110 = 166 of the 170 units of height; change these values together.
    hud->levelText = text(level, "LevelText", "1", 84, TextAnchor::UpperCenter, Vector2(0.5f, 1.0f),
                          Vector2(0.5f, 1.0f), Vector2(0.0f, -56.0f), Vector2(240.0f, 110.0f),
                          Palette::kHudText);

    GameObject* counter = GameObject::create("ChallengeCounter", panel->transform());
    // Centred at the top, 200 units below the margin, with the same split into caption and number
    // as the level.
    place(counter, Vector2(0.5f, 1.0f), Vector2(0.5f, 1.0f), Vector2(0.0f, -m - 200.0f),
          Vector2(360.0f, 170.0f));
    localized(text(counter, "Caption", "", 40, TextAnchor::UpperCenter, Vector2(0.5f, 1.0f),
                   Vector2(0.5f, 1.0f), Vector2(0.0f, 0.0f), Vector2(360.0f, 56.0f),
                   Palette::kHudCaption),
              "corvantide_hud_target");
    hud->challengeScoreText = text(counter, "ChallengeScoreText", "0", 84, TextAnchor::UpperCenter,
                                   Vector2(0.5f, 1.0f), Vector2(0.5f, 1.0f), Vector2(0.0f, -56.0f),
                                   Vector2(360.0f, 110.0f), Palette::kHudText);
    // Starts hidden, after its texts have been created; the HUD holds the object so that it can be
    // shown later.
    counter->setActive(false);
    hud->challengeCounter = counter;

    GameObject* pause = GameObject::create("PauseButton", panel->transform());
    place(pause, Vector2(0.0f, 1.0f), Vector2(0.0f, 1.0f), Vector2(m, -m), Vector2(s, s));
    pause->addComponent<engine::VectorImage>()->setImageName("icon_pause");
    // The HUD is looked up at the moment of the press instead of being captured, so the listener
    // holds no pointer that could outlive it. Passing true includes an inactive HUD, and if there
    // is none the press does nothing.
    pause->addComponent<engine::Button>()->onClick().addListener([] {
        if (HUD* h = engine::findObjectOfType<HUD>(true)) h->Pause();
    });
    hud->pauseButton = pause;
}

}  // namespace Corvantide
