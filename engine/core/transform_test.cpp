/*
 * Checks where objects end up as their place in the hierarchy changes. Each test builds a small
 * tree through the fixture, sets local, world or parent values, and then reads the other side
 * back, so both directions of the conversion are covered. Sibling order is compared as lists of
 * names, refused calls by the count of logged errors, and callbacks by a shared log whose order
 * matters.
 */
#include "engine/core/transform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/console.h"
#include "testing/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using ::testing::ElementsAre;

// Compares with a tolerance because rotations leave small float errors. EXPECT rather than ASSERT
// lets all three components be reported in one run.
void expectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Reads the children in sibling order, so one ElementsAre checks both membership and order.
std::vector<std::string> names(const Transform* t) {
    std::vector<std::string> out;
    for (const Transform* c : t->children()) out.push_back(c->name());
    return out;
}

class TransformTest : public EngineFixture {};

TEST_F(TransformTest, WorldPlacementComposesThroughParents) {
    auto* parent = createObject("parent");
    parent->transform()->setLocalPosition({10, 0, 0});
    parent->transform()->setLocalRotation(Quaternion::euler(0, 0, 90));  // x turns to y
    parent->transform()->setLocalScale({2, 2, 2});
    auto* child = createObject("child", parent);
    child->transform()->setLocalPosition({1, 0, 0});

    // Scale applies first, then rotation, then position: (1, 0, 0) doubles to (2, 0, 0), turns to
    // (0, 2, 0) and shifts to (10, 2, 0).
    expectNear(child->transform()->position(), {10, 2, 0});
    expectNear(child->transform()->right(), {0, 1, 0});
    expectNear(child->transform()->lossyScale(), {2, 2, 2});
    expectNear(parent->transform()->inverseTransformPoint({10, 2, 0}), {1, 0, 0});
    expectNear(child->transform()->localToWorldMatrix().multiplyPoint3x4(Vector3::zero),
               {10, 2, 0});

    // Setting a world position runs the chain backwards: less the parent's position it is (0, 4,
    // 0), turned back (4, 0, 0), halved (2, 0, 0).
    child->transform()->setPosition({10, 4, 0});
    expectNear(child->transform()->localPosition(), {2, 0, 0});
    // The parent still turns by 90 degrees about z, so an unrotated child needs -90 locally to
    // cancel it.
    child->transform()->setRotation(Quaternion::identity);
    EXPECT_TRUE(child->transform()->localRotation() == Quaternion::euler(0, 0, -90));
}

TEST_F(TransformTest, ReparentKeepsWorldOrLocalPlacement) {
    auto* a = createObject("a");
    a->transform()->setLocalPosition({5, 0, 0});
    auto* b = createObject("b");
    b->transform()->setLocalPosition({0, 3, 0});
    b->transform()->setLocalScale({2, 2, 2});
    auto* moved = createObject("moved");
    moved->transform()->setLocalPosition({1, 1, 0});

    moved->transform()->setParent(a->transform());  // world position stays
    expectNear(moved->transform()->position(), {1, 1, 0});
    // Keeping the world position means subtracting the new parent's: 1 - 5 = -4 on x.
    expectNear(moved->transform()->localPosition(), {-4, 1, 0});

    moved->transform()->setParent(b->transform(), false);  // local values stay
    expectNear(moved->transform()->localPosition(), {-4, 1, 0});
    // With the local values kept, the world position jumps: -4 * 2 + 0 = -8 and 1 * 2 + 3 = 5.
    expectNear(moved->transform()->position(), {-8, 5, 0});

    moved->transform()->setParent(nullptr);
    EXPECT_EQ(moved->transform()->parent(), nullptr);
    expectNear(moved->transform()->position(), {-8, 5, 0});
    // Leaving a parent scaled by 2 while keeping the world placement moves that scale into the
    // object's own local scale.
    expectNear(moved->transform()->localScale(), {2, 2, 2});
    // An object that becomes a root again joins the end of the scene's root list.
    EXPECT_EQ(scene().rootGameObjects().back(), moved);
}

TEST_F(TransformTest, ChildrenKeepOrderAndSiblingIndexMoves) {
    auto* root = createObject("root");
    for (const char* n : {"a", "b", "c", "d"}) createObject(n, root);
    Transform* t = root->transform();
    EXPECT_THAT(names(t), ElementsAre("a", "b", "c", "d"));
    t->getChild(0)->setAsLastSibling();
    EXPECT_THAT(names(t), ElementsAre("b", "c", "d", "a"));
    // Moving to an index shifts the siblings in between: d goes from 3 to 0, and b, c and a each
    // step back by one.
    t->find("d")->setSiblingIndex(0);
    EXPECT_THAT(names(t), ElementsAre("d", "b", "c", "a"));
    t->find("c")->setAsFirstSibling();
    EXPECT_THAT(names(t), ElementsAre("c", "d", "b", "a"));
    t->find("b")->setSiblingIndex(99);  // clamped
    // With four children the last valid index is 3, so b lands there and a slips from 3 to 2.
    EXPECT_THAT(names(t), ElementsAre("c", "d", "a", "b"));
    EXPECT_EQ(t->find("a")->getSiblingIndex(), 2);

    // Roots of a scene are ordered the same way.
    auto* second = createObject("second");
    // The only other root is "root" at index 0, so a new root gets index 1.
    EXPECT_EQ(second->transform()->getSiblingIndex(), 1);
    second->transform()->setAsFirstSibling();
    EXPECT_EQ(scene().rootGameObjects().front(), second);
}

TEST_F(TransformTest, FindByNameAndPath) {
    auto* root = createObject("root");
    auto* panel = createObject("Panel", root);
    auto* button = createObject("Button", panel);
    createObject("Button", root);  // same name elsewhere
    button->setActive(false);      // inactive children count
    EXPECT_EQ(root->transform()->find("Panel"), panel->transform());
    // The path has to descend through Panel; the other Button, directly under root, would be the
    // wrong match.
    EXPECT_EQ(root->transform()->find("Panel/Button"), button->transform());
    EXPECT_EQ(root->transform()->find("Missing"), nullptr);
    EXPECT_EQ(root->transform()->find("Panel/Missing"), nullptr);
    EXPECT_EQ(root->transform()->find(""), nullptr);
    EXPECT_EQ(button->transform()->root(), root->transform());
    // The button is two levels down, so this holds for indirect descendants as well as direct
    // children.
    EXPECT_TRUE(button->transform()->isChildOf(root->transform()));
    EXPECT_FALSE(root->transform()->isChildOf(button->transform()));
}

TEST_F(TransformTest, BadReparentingIsRefused) {
    engine::ConsoleCapture console;
    auto* root = createObject("root");
    auto* child = createObject("child", root);
    GameObject* tmpl = GameObject::createTemplate("tmpl");

    // Accepting this would close a loop, root under child under root, and a walk up the parents
    // would never end.
    root->transform()->setParent(child->transform());  // its own child
    root->transform()->setParent(root->transform());   // itself
    child->transform()->setParent(tmpl->transform());  // into a template
    // A refused call leaves the old parent in place and logs one error, hence three errors for
    // three calls.
    EXPECT_EQ(root->transform()->parent(), nullptr);
    EXPECT_EQ(child->transform()->parent(), root->transform());
    EXPECT_EQ(console.count(engine::LogType::Error), 3u);
    // Root has a single child, so index 5 is out of range: the answer is nullptr plus a fourth
    // error.
    EXPECT_EQ(root->transform()->getChild(5), nullptr);
    EXPECT_EQ(console.count(engine::LogType::Error), 4u);
}

// Shared by both callback tests, so each clears it just before the step it measures.
std::vector<std::string> watchLog;  // outlives the test's objects, which go at teardown

TEST_F(TransformTest, ReparentingUnderAnInactiveParentDeactivates) {
    struct Watch : engine::Behaviour {
        ENGINE_COMPONENT(Test, Watch)
      public:
        // Taking the log in the constructor means that a callback arriving during addComponent
        // already has somewhere to write.
        explicit Watch(std::vector<std::string>* log) : log(log) {}
        std::vector<std::string>* log;
        void onEnable() override { log->push_back("enable"); }
        void onDisable() override { log->push_back("disable"); }
        void onTransformParentChanged() override { log->push_back("parentChanged"); }
    };
    std::vector<std::string>& log = watchLog;
    auto* off = createObject("off");
    off->setActive(false);
    auto* o = createObject("o");
    o->addComponent<Watch>(&log);
    // Drops whatever adding the component logged, leaving only the effects of the two moves.
    log.clear();
    o->transform()->setParent(off->transform());
    EXPECT_FALSE(o->activeInHierarchy());
    o->transform()->setParent(nullptr);
    EXPECT_TRUE(o->activeInHierarchy());
    // The first move gives parentChanged and then disable; the move back to the root adds only
    // enable, without a second parentChanged.
    EXPECT_THAT(log, ElementsAre("parentChanged", "disable", "enable"));
}

// Reparenting calls only the components whose class overrides a hierarchy callback; an
// override inherited from a base class without its own type declaration still counts.
class HierarchyWatchBase : public engine::Behaviour {
  public:
    // Must be set before any reparenting, since both callbacks write through it unchecked.
    std::vector<std::string>* log = nullptr;
    void onTransformParentChanged() override { log->push_back(name() + " parentChanged"); }
    void onTransformChildrenChanged() override { log->push_back(name() + " childrenChanged"); }
};
class HierarchyWatch : public HierarchyWatchBase {
    ENGINE_COMPONENT(Test, HierarchyWatch)
};

TEST_F(TransformTest, HierarchyCallbacksReachInheritedOverridesInTheWholeSubtree) {
    std::vector<std::string>& log = watchLog;
    log.clear();
    auto* from = createObject("from");
    auto* to = createObject("to");
    auto* moved = createObject("moved", from);
    auto* below = createObject("below", moved);
    // Components are added in a different order from the one expected below, so the log reflects
    // the order of the calls, not of creation.
    for (GameObject* o : {from, to, moved, below}) o->addComponent<HierarchyWatch>()->log = &log;
    moved->addComponent<engine::Behaviour>();  // overrides nothing
    log.clear();
    moved->transform()->setParent(to->transform());
    // The moved subtree is told first, from the top down, then the old parent, then the new one.
    EXPECT_THAT(log, ElementsAre("moved parentChanged", "below parentChanged",
                                 "from childrenChanged", "to childrenChanged"));
}

TEST_F(TransformTest, MovingUnderAnObjectOfAnotherSceneMovesTheSubtree) {
    engine::Scene* other = scenes().createScene("Other");
    auto* target = other->createObject("target");
    auto* o = createObject("o");
    auto* kid = createObject("kid", o);
    o->transform()->setParent(target->transform());
    EXPECT_EQ(o->scene(), other);
    // Only o was reparented, yet its child has to change scene with it.
    EXPECT_EQ(kid->scene(), other);
    EXPECT_TRUE(scene().rootGameObjects().empty());
}

TEST_F(TransformTest, TranslateRotateAndLookAt) {
    auto* o = createObject("o");
    Transform* t = o->transform();
    t->setRotation(Quaternion::euler(0, 90, 0));  // forward turns to +x
    t->translate({0, 0, 1});                      // in its own space
    expectNear(t->position(), {1, 0, 0});
    t->translate({0, 0, 1}, engine::Space::World);
    expectNear(t->position(), {1, 0, 1});
    t->rotate({0, -90, 0});
    expectNear(t->forward(), {0, 0, 1});
    // From (1, 0, 1) the target lies 5 units straight up, so the forward direction becomes (0, 1,
    // 0).
    t->lookAt({1, 5, 1});
    expectNear(t->forward(), {0, 1, 0});
    // Local z is the forward axis, so turning it into world space gives forward, and the inverse
    // leads back to z.
    expectNear(t->transformDirection({0, 0, 1}), {0, 1, 0});
    expectNear(t->inverseTransformDirection({0, 1, 0}), {0, 0, 1});
}

}  // namespace
