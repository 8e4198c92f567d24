/*
 * Runs the transform helpers on a small real hierarchy that holds one inactive branch and two
 * objects of the same name. Those two features separate the functions: the name search enters the
 * inactive branch and has to choose between the equal names, while the listing leaves that branch
 * out. The fixture builds the tree anew for each test, so a test may move or destroy its objects
 * freely.
 */
#include "framework/core/util/transform_extensions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "framework/core/util/system_helper_texts.h"
#include "testing/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;

// root
//   a
//     a1 (inactive)
//       deep
//     a2
//   b
//     a2 (a second object of the same name)
class TransformExtensionsTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Screen::reset();
        root = createObject("root");
        a = createObject("a", root);
        a1 = createObject("a1", a);
        deep = createObject("deep", a1);
        a2 = createObject("a2", a);
        b = createObject("b", root);
        b2 = createObject("a2", b);
        // Only a1 is switched off; deep keeps its own active flag but is inactive in the hierarchy
        // through its parent.
        a1->setActive(false);
    }

    // Names make list failures readable but cannot tell the two a2 objects apart, so the search
    // test compares pointers instead.
    static std::vector<std::string> names(const std::vector<Transform*>& transforms) {
        std::vector<std::string> out;
        for (Transform* t : transforms) out.push_back(t->name());
        return out;
    }

    GameObject *root, *a, *a1, *deep, *a2, *b, *b2;
};

TEST_F(TransformExtensionsTest, FindChildTransformSearchesDepthFirstFromItself) {
    Transform& top = *root->transform();
    EXPECT_EQ(TransformExtensions::FindChildTransform(top, "root"), root->transform());
    EXPECT_EQ(TransformExtensions::FindChildTransform(top, "a2"), a2->transform());  // before b's
    // Starting at b limits the search to its own branch, so the same name now gives the other
    // object.
    EXPECT_EQ(TransformExtensions::FindChildTransform(*b->transform(), "a2"), b2->transform());
    EXPECT_EQ(TransformExtensions::FindChildTransform(top, "deep"),
              deep->transform());  // inactive branch
    EXPECT_EQ(TransformExtensions::FindChildTransform(top, "A2"), nullptr);
    EXPECT_EQ(TransformExtensions::FindChildTransform(top, "missing"), nullptr);
}

TEST_F(TransformExtensionsTest, GetChildTransformsListsActiveDescendantsOnly) {
    // deep is missing along with a1, and a2 appears twice because equal names are not merged.
    EXPECT_EQ(names(TransformExtensions::GetChildTransforms(*root->transform())),
              (std::vector<std::string>{"a", "a2", "b", "a2"}));
    // On a leaf the query finds just the starting transform, and removing it leaves nothing.
    EXPECT_TRUE(TransformExtensions::GetChildTransforms(*a2->transform()).empty());
}

TEST_F(TransformExtensionsTest, PositionsAndCamera) {
    // With this position and scale the local point (1, 0, -1) maps to x = 1 + 2 * 1 = 3 and z = 3
    // + 2 * -1 = 1; the way back must undo both steps.
    root->transform()->setPosition(Vector3(1, 2, 3));
    root->transform()->setLocalScale(Vector3(2, 2, 2));
    const Vector3 world =
        TransformExtensions::LocalToWorldPosition(*root->transform(), Vector3(1, 0, -1));
    EXPECT_NEAR(world.x, 3, 1e-5);
    EXPECT_NEAR(world.z, 1, 1e-5);
    const Vector3 local = TransformExtensions::WorldToLocalPosition(*root->transform(), world);
    EXPECT_NEAR(local.x, 1, 1e-5);
    EXPECT_NEAR(local.z, -1, 1e-5);

    engine::Camera* camera = createObject("camera")->addComponent<engine::Camera>();
    // The camera shares the object's x and y, so the object lands at the centre of the screen, and
    // its z of 3 lies 10 in front of -7.
    camera->setOrthographic(true);
    camera->transform()->setPosition(Vector3(1, 2, -7));
    EXPECT_FLOAT_EQ(TransformExtensions::GetZDistanceFromCamera(*root->transform(), *camera), 10);
    const Vector3 screen = TransformExtensions::ScreenPosition(*root->transform(), *camera);
    EXPECT_NEAR(screen.x, engine::Screen::width() / 2.0f, 1e-3);
    EXPECT_NEAR(screen.y, engine::Screen::height() / 2.0f, 1e-3);
    EXPECT_NEAR(screen.z, 10, 1e-4);
}

TEST_F(TransformExtensionsTest, DestroyChildrenAtOnceOrAtTheEndOfTheFrame) {
    // These references turn false once their object is destroyed, which a plain pointer could not
    // show.
    const engine::Ref<GameObject> deepRef(deep), a2Ref(a2), bRef(b), b2Ref(b2), aRef(a);
    TransformExtensions::DestroyChildren(*a->transform(), false);
    // Deferred: still there until the frame ends, then gone with the whole branch.
    EXPECT_EQ(a->transform()->childCount(), 2);
    EXPECT_TRUE(deepRef);
    runFrames(1);
    EXPECT_EQ(a->transform()->childCount(), 0);
    EXPECT_FALSE(deepRef);
    EXPECT_FALSE(a2Ref);
    EXPECT_TRUE(aRef);

    // The same work through the class that TransformExtensions forwards to. Object a survived the
    // first call, which removed just its children, and goes now together with b, without a frame
    // in between.
    SystemHelperTexts::destroyChildren(*root->transform(), true);
    EXPECT_EQ(root->transform()->childCount(), 0);
    EXPECT_FALSE(bRef);
    EXPECT_FALSE(b2Ref);
    EXPECT_FALSE(aRef);
}

}  // namespace
