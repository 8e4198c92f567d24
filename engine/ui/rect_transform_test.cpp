/*
 * Checks rectangles, local positions and world corners against numbers worked out by hand, mostly
 * under a parent of 400 x 200. One table of layouts is used in both directions: size and position
 * in with offsets out, then offsets in with size and position out. The other tests change
 * something around an element, such as an ancestor's size, the parent itself or the Transform, and
 * check that anchored positions hold. Many getters bring the layout up to date themselves, so some
 * tests read the Transform first to see what happened without them.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "testing/engine_fixture.h"

namespace engine {
namespace {

// An absolute tolerance, well above the float rounding of world coordinates near 1000, where
// neighbouring values lie about 0.00006 apart.
constexpr float kTolerance = 1e-3f;

// Stores the value first, so that an expression with side effects or a sync runs once. The
// do-while makes the macro a single statement, and the expression's text is printed on failure.
#define EXPECT_VEC2_NEAR(actual, ex, ey)                \
    do {                                                \
        Vector2 a_ = (actual);                          \
        EXPECT_NEAR(a_.x, (ex), kTolerance) << #actual; \
        EXPECT_NEAR(a_.y, (ey), kTolerance) << #actual; \
    } while (0)

// Four separate checks, so a failure shows which of x, y, width and height is off.
#define EXPECT_RECT_NEAR(actual, ex, ey, ew, eh)             \
    do {                                                     \
        Rect r_ = (actual);                                  \
        EXPECT_NEAR(r_.x, (ex), kTolerance) << #actual;      \
        EXPECT_NEAR(r_.y, (ey), kTolerance) << #actual;      \
        EXPECT_NEAR(r_.width, (ew), kTolerance) << #actual;  \
        EXPECT_NEAR(r_.height, (eh), kTolerance) << #actual; \
    } while (0)

// The element's rectangle in world space (no rotation in these tests).
Rect worldRect(const RectTransform& rt) {
    // Corners 0 and 2 are the bottom-left and the top-right, which are enough for a rectangle that
    // is not turned.
    auto c = rt.worldCorners();
    return Rect::minMaxRect(c[0].x, c[0].y, c[2].x, c[2].y);
}

class RectTransformTest : public EngineFixture {
  protected:
    // The screen size outlives a test, and the canvas test below changes it, so it is reset before
    // each one.
    void SetUp() override {
        EngineFixture::SetUp();
        Screen::reset();
        // A parent rectangle of 400 x 200 around its centre, placed at (1000, 500).
        parent_ = element("Parent", nullptr);
        // Without a parent layout the anchor box is empty, so the size delta is the whole size.
        parent_->setSizeDelta(Vector2(400.0f, 200.0f));
        parent_->transform()->setLocalPosition(Vector3(1000.0f, 500.0f, 0.0f));
    }

    // A new element has the default layout, centred and 100 x 100, so a test sets only what
    // differs. A null parent puts the object at the top level.
    RectTransform* element(const std::string& name, RectTransform* parent) {
        GameObject* object = createObject(name, parent ? parent->gameObject() : nullptr);
        return object->addComponent<RectTransform>();
    }

    RectTransform* parent_ = nullptr;
};

// Each row states one layout in two ways, by size delta with anchored position and by the two
// offsets, so the values must agree. For the strip along the top edge, the width is 400 - 20 =
// 380, the reference point is (0, 100) and the local position (0, 90). Its offsets are (0 + 10,
// -10 - 30) = (10, -40) and (0 - 10, -10 + 0) = (-10, -10).
struct LayoutCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Rect rect;      // expected, relative to the pivot
    Vector2 local;  // expected local position
    Vector2 offsetMin, offsetMax;
};

// Parent rectangle: (-200, -100) to (200, 100).
const LayoutCase kLayoutCases[] = {
    {"pinned to the centre",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {100, 50},
     {10, 20},
     {-50, -25, 100, 50},
     {10, 20},
     {-40, -5},
     {60, 45}},
    {"stretched over the parent",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {0, 0},
     {0, 0},
     {-200, -100, 400, 200},
     {0, 0},
     {0, 0},
     {0, 0}},
    {"bottom-left corner, corner pivot",
     {0, 0},
     {0, 0},
     {0, 0},
     {50, 40},
     {5, 6},
     {0, 0, 50, 40},
     {-195, -94},
     {5, 6},
     {55, 46}},
    {"strip along the top edge",
     {0, 1},
     {1, 1},
     {0.5f, 1},
     {-20, 30},
     {0, -10},
     {-190, -30, 380, 30},
     {0, 90},
     {10, -40},
     {-10, -10}},
    {"right half, off-centre pivot",
     {0.5f, 0},
     {1, 1},
     {0.25f, 0.75f},
     {10, -20},
     {3, 4},
     {-52.5f, -135, 210, 180},
     {53, 54},
     {0.5f, 19},
     {10.5f, -1}},
};

TEST_F(RectTransformTest, LayoutFromAnchorsPivotSizeAndPosition) {
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(c.name);
        RectTransform* rt = element(c.name, parent_);
        // Each of these setters keeps the values of the others, so their order does not affect the
        // result.
        rt->setAnchorMin(c.anchorMin);
        rt->setAnchorMax(c.anchorMax);
        rt->setPivot(c.pivot);
        rt->setSizeDelta(c.sizeDelta);
        rt->setAnchoredPosition(c.anchoredPosition);

        EXPECT_RECT_NEAR(rt->rect(), c.rect.x, c.rect.y, c.rect.width, c.rect.height);
        EXPECT_VEC2_NEAR(Vector2(rt->transform()->localPosition()), c.local.x, c.local.y);
        EXPECT_VEC2_NEAR(rt->anchoredPosition(), c.anchoredPosition.x, c.anchoredPosition.y);
        EXPECT_VEC2_NEAR(rt->offsetMin(), c.offsetMin.x, c.offsetMin.y);
        EXPECT_VEC2_NEAR(rt->offsetMax(), c.offsetMax.x, c.offsetMax.y);
        // The Transform carries the placement into world space.
        Rect world = worldRect(*rt);
        // Parent position, local position and the rectangle's corner add up, as nothing is scaled.
        // For the off-centre case the left edge is 1000 + 53 - 52.5 = 1000.5.
        EXPECT_NEAR(world.x, 1000.0f + c.local.x + c.rect.x, kTolerance);
        EXPECT_NEAR(world.y, 500.0f + c.local.y + c.rect.y, kTolerance);
    }
}

TEST_F(RectTransformTest, OffsetsGiveTheSameLayoutAndMoveOneCornerEach) {
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(c.name);
        RectTransform* rt = element(c.name, parent_);
        rt->setAnchorMin(c.anchorMin);
        rt->setAnchorMax(c.anchorMax);
        rt->setPivot(c.pivot);
        // The offsets come after the pivot, because setPivot keeps the size delta and anchored
        // position and so changes the offsets. In the first row the size delta starts at (100,
        // 100). Offset min (-40, -5) makes it (90, 55) with anchored position (5, 22.5), and
        // offset max (60, 45) then gives (100, 50) and (10, 20).
        rt->setOffsetMin(c.offsetMin);
        rt->setOffsetMax(c.offsetMax);

        EXPECT_RECT_NEAR(rt->rect(), c.rect.x, c.rect.y, c.rect.width, c.rect.height);
        EXPECT_VEC2_NEAR(rt->sizeDelta(), c.sizeDelta.x, c.sizeDelta.y);
        EXPECT_VEC2_NEAR(rt->anchoredPosition(), c.anchoredPosition.x, c.anchoredPosition.y);

        Rect before = worldRect(*rt);
        // Moves the left edge right by 7 and the bottom edge down by 3; the other two edges must
        // stay.
        rt->setOffsetMin(c.offsetMin + Vector2(7, -3));
        Rect afterMin = worldRect(*rt);
        EXPECT_NEAR(afterMin.xMin(), before.xMin() + 7, kTolerance);
        EXPECT_NEAR(afterMin.yMin(), before.yMin() - 3, kTolerance);
        EXPECT_NEAR(afterMin.xMax(), before.xMax(), kTolerance);
        EXPECT_NEAR(afterMin.yMax(), before.yMax(), kTolerance);

        rt->setOffsetMax(c.offsetMax + Vector2(-2, 5));
        Rect afterMax = worldRect(*rt);
        // Left and bottom are compared with the state after the first move, which still holds, and
        // right and top with the state before it.
        EXPECT_NEAR(afterMax.xMin(), afterMin.xMin(), kTolerance);
        EXPECT_NEAR(afterMax.yMin(), afterMin.yMin(), kTolerance);
        EXPECT_NEAR(afterMax.xMax(), before.xMax() - 2, kTolerance);
        EXPECT_NEAR(afterMax.yMax(), before.yMax() + 5, kTolerance);
        // Anchors and pivot are untouched by the offsets.
        EXPECT_VEC2_NEAR(rt->anchorMin(), c.anchorMin.x, c.anchorMin.y);
        EXPECT_VEC2_NEAR(rt->anchorMax(), c.anchorMax.x, c.anchorMax.y);
        EXPECT_VEC2_NEAR(rt->pivot(), c.pivot.x, c.pivot.y);
    }
}

TEST_F(RectTransformTest, PlacingTheTransformMovesTheAnchoredPosition) {
    // A full-screen panel parked to the right and brought back, as panels are.
    RectTransform* panel = element("Panel", parent_);
    panel->setAnchorMin(Vector2(0, 0));
    panel->setAnchorMax(Vector2(1, 1));
    panel->setSizeDelta(Vector2(0, 0));
    // Writes the Transform directly, with a z of 5 to show later that setAnchoredPosition leaves z
    // alone. The reference point of this stretched panel is (0, 0), so local and anchored x and y
    // are equal.
    panel->transform()->setLocalPosition(Vector3(800.0f, 0.0f, 5.0f));
    EXPECT_VEC2_NEAR(panel->anchoredPosition(), 800.0f, 0.0f);
    // The panel is 400 wide around its pivot, so its left edge is 200 to the left of 1800.
    EXPECT_NEAR(worldRect(*panel).xMin(), 1000.0f + 800.0f - 200.0f, kTolerance);

    panel->setAnchoredPosition(Vector2(0, 0));
    EXPECT_EQ(panel->transform()->localPosition(), Vector3(0.0f, 0.0f, 5.0f));

    // Pinned to a corner, the local position is measured from the parent's pivot.
    RectTransform* badge = element("Badge", parent_);
    badge->setAnchorMin(Vector2(1, 1));
    badge->setAnchorMax(Vector2(1, 1));
    badge->transform()->setLocalPosition(Vector3(150.0f, 60.0f, 0.0f));
    // The reference point is the parent's top-right corner, (200, 100), so the result is (150 -
    // 200, 60 - 100).
    EXPECT_VEC2_NEAR(badge->anchoredPosition(), -50.0f, -40.0f);
}

TEST_F(RectTransformTest, ChildrenKeepTheirLayoutWhenAnAncestorChanges) {
    // Root (1000 x 1000) > parent > {stretched S > pinned G, pinned corner P, centred C}.
    RectTransform* root = element("Root", nullptr);
    root->setSizeDelta(Vector2(1000, 1000));
    // Passing false keeps the local position, which the next line replaces to centre the parent in
    // the root.
    parent_->transform()->setParent(root->transform(), false);
    parent_->transform()->setLocalPosition(Vector3::zero);

    RectTransform* s = element("Stretched", parent_);
    s->setAnchorMin(Vector2(0, 0));
    s->setAnchorMax(Vector2(1, 1));
    // Insets of 10 on all sides come out as size delta (-20, -20) and anchored position (0, 0), so
    // the element is 380 x 180 at first.
    s->setOffsetMin(Vector2(10, 10));
    s->setOffsetMax(Vector2(-10, -10));
    RectTransform* g = element("PinnedInStretched", s);
    g->setAnchorMin(Vector2(0, 1));
    g->setAnchorMax(Vector2(0, 1));
    // The pivot is at the pinned corner, so the anchored position is the gap between the two
    // top-left corners.
    g->setPivot(Vector2(0, 1));
    g->setSizeDelta(Vector2(30, 30));
    g->setAnchoredPosition(Vector2(2, -2));
    RectTransform* p = element("Corner", parent_);
    p->setAnchorMin(Vector2(1, 1));
    p->setAnchorMax(Vector2(1, 1));
    p->setPivot(Vector2(1, 1));
    p->setSizeDelta(Vector2(50, 50));
    p->setAnchoredPosition(Vector2(-5, -5));
    RectTransform* c = element("Centre", parent_);
    c->setSizeDelta(Vector2(20, 20));

    const std::vector<RectTransform*> children = {s, g, p, c};
    std::vector<Vector2> anchored;
    // Taken once before the changes; the same values must hold after each of them.
    for (RectTransform* rt : children) anchored.push_back(rt->anchoredPosition());

    // Compares edges with the parent's present edges instead of fixed numbers, so the same checks
    // fit each state of the tree.
    auto checkInvariants = [&] {
        Rect pr = worldRect(*parent_);
        Rect sr = worldRect(*s);
        EXPECT_NEAR(sr.xMin(), pr.xMin() + 10, kTolerance);
        EXPECT_NEAR(sr.yMin(), pr.yMin() + 10, kTolerance);
        EXPECT_NEAR(sr.xMax(), pr.xMax() - 10, kTolerance);
        EXPECT_NEAR(sr.yMax(), pr.yMax() - 10, kTolerance);
        Rect gr = worldRect(*g);
        EXPECT_NEAR(gr.xMin(), sr.xMin() + 2, kTolerance);
        EXPECT_NEAR(gr.yMax(), sr.yMax() - 2, kTolerance);
        EXPECT_NEAR(gr.width, 30, kTolerance);
        Rect cr = worldRect(*p);
        EXPECT_NEAR(cr.xMax(), pr.xMax() - 5, kTolerance);
        EXPECT_NEAR(cr.yMax(), pr.yMax() - 5, kTolerance);
        EXPECT_NEAR(cr.width, 50, kTolerance);
        Rect mr = worldRect(*c);
        // The centred child has anchored position (0, 0) and a centred pivot, so it shares the
        // parent's centre even after the parent's own pivot has moved.
        EXPECT_VEC2_NEAR(mr.center(), pr.center().x, pr.center().y);
        for (std::size_t i = 0; i < children.size(); ++i) {
            EXPECT_VEC2_NEAR(children[i]->anchoredPosition(), anchored[i].x, anchored[i].y);
        }
    };
    // Shows that the starting layout is right, so that a later failure belongs to the change named
    // in the trace.
    checkInvariants();

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"parent resized", [&] { parent_->setSizeDelta(Vector2(800, 600)); }},
        {"parent pivot moved", [&] { parent_->setPivot(Vector2(0, 0)); }},
        {"parent stretched in the root",
         [&] {
             // The size delta is still (800, 600) until the third call, so the parent is 1800 x
             // 1600 for a moment. Then it is 1000 - 300 = 700 wide and 1000 - 100 = 900 high.
             parent_->setAnchorMin(Vector2(0, 0));
             parent_->setAnchorMax(Vector2(1, 1));
             parent_->setSizeDelta(Vector2(-300, -100));
         }},
        {"root resized", [&] { root->setSizeDelta(Vector2(1600, 1200)); }},
        {"parent size set along one axis",
         [&] { parent_->setSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 250); }},
    };
    // The changes build on one another and are not undone, so their order matters for the final
    // size.
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        checkInvariants();
    }
    // The root is now 1600 wide and the parent's size delta is still -300 across, which gives
    // 1300. The height was set to 250 against a root of 1200, so its size delta is -950.
    EXPECT_NEAR(parent_->rect().width, 1300, kTolerance);
    EXPECT_NEAR(parent_->rect().height, 250, kTolerance);
}

TEST_F(RectTransformTest, SizeWithCurrentAnchorsKeepsTheAnchors) {
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax;
        RectTransform::Axis axis;
        float size;
        Vector2 sizeDelta;  // expected
    };
    // In the 400 x 200 parent the size deltas are 300 - 400 = -100, 70 - 0.5 * 200 = -30 and 70 -
    // 0 = 70. The other axis keeps its default of 100.
    const Case cases[] = {
        {"stretched across",
         {0, 0.5f},
         {1, 0.5f},
         RectTransform::Axis::Horizontal,
         300,
         {-100, 100}},
        {"half height", {0.5f, 0}, {0.5f, 0.5f}, RectTransform::Axis::Vertical, 70, {100, -30}},
        {"pinned", {0.5f, 0.5f}, {0.5f, 0.5f}, RectTransform::Axis::Vertical, 70, {100, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* rt = element(c.name, parent_);
        rt->setAnchorMin(c.anchorMin);
        rt->setAnchorMax(c.anchorMax);
        rt->setSizeWithCurrentAnchors(c.axis, c.size);
        EXPECT_VEC2_NEAR(rt->sizeDelta(), c.sizeDelta.x, c.sizeDelta.y);
        // The resulting side is read back as well, so that size delta and rectangle are shown to
        // agree.
        float side =
            c.axis == RectTransform::Axis::Horizontal ? rt->rect().width : rt->rect().height;
        EXPECT_NEAR(side, c.size, kTolerance);
        EXPECT_VEC2_NEAR(rt->anchorMin(), c.anchorMin.x, c.anchorMin.y);
        EXPECT_VEC2_NEAR(rt->anchorMax(), c.anchorMax.x, c.anchorMax.y);
    }
}

TEST_F(RectTransformTest, WithoutAParentLayoutTheLocalPositionIsTheAnchoredPosition) {
    GameObject* plain = createObject("PlainParent");
    plain->transform()->setLocalPosition(Vector3(30, 40, 0));
    GameObject* child = GameObject::create("Child", plain->transform());
    RectTransform* rt = child->addComponent<RectTransform>();
    // Stretching over an empty rectangle adds nothing: the size stays the size delta and the
    // reference point stays at the parent's origin.
    rt->setAnchorMin(Vector2(0, 0));
    rt->setAnchorMax(Vector2(1, 1));
    rt->setPivot(Vector2(0, 0));
    rt->setSizeDelta(Vector2(60, 20));
    rt->setAnchoredPosition(Vector2(7, 8));
    EXPECT_RECT_NEAR(rt->rect(), 0, 0, 60, 20);
    EXPECT_EQ(rt->transform()->localPosition(), Vector3(7, 8, 0));
    EXPECT_RECT_NEAR(rt->parentRect(), 0, 0, 0, 0);
    // The plain parent's own position still counts in world space: 30 + 7 = 37 and 40 + 8 = 48.
    EXPECT_RECT_NEAR(worldRect(*rt), 37, 48, 60, 20);
}

TEST_F(RectTransformTest, ACopyOfATemplateKeepsItsLayoutAndLocalPlacement) {
    // In the second round the copy is switched on only after it has its parent, so the enabling
    // itself has to lay out the badge.
    for (bool activeTemplate : {true, false}) {
        SCOPED_TRACE(activeTemplate ? "active template" : "inactive template, activated later");
        // A stretched panel template with a badge pinned to its bottom-left corner; in the
        // template the panel has no parent, so its rectangle is only its size delta.
        GameObject* templ = GameObject::createTemplate("PanelTemplate");
        templ->setActive(activeTemplate);
        RectTransform* rt = templ->addComponent<RectTransform>();
        rt->setAnchorMin(Vector2(0, 0));
        rt->setAnchorMax(Vector2(1, 1));
        // Alone, the panel has the rectangle (20, 10, -40, -20). This size delta makes sense only
        // under a parent, as insets of 20 at the sides and 10 at top and bottom.
        rt->setSizeDelta(Vector2(-40, -20));
        GameObject* inner = GameObject::create("Inner", templ->transform());
        RectTransform* innerRt = inner->addComponent<RectTransform>();
        innerRt->setAnchorMin(Vector2(0, 0));
        innerRt->setAnchorMax(Vector2(0, 0));
        innerRt->setPivot(Vector2(0, 0));
        innerRt->setSizeDelta(Vector2(10, 10));
        innerRt->setAnchoredPosition(Vector2(3, 4));

        GameObject* copy = instantiate(templ, parent_->transform());
        ASSERT_NE(copy, nullptr);
        // The copy keeps the template's placement although the rectangle it is laid out in is now
        // another.
        EXPECT_EQ(copy->transform()->localPosition(), templ->transform()->localPosition());
        Transform* copyInner = copy->transform()->find("Inner");
        ASSERT_NE(copyInner, nullptr);
        if (!activeTemplate) {
            copy->setActive(true);
            // Read straight from the Transform: enabling brought the layout up to date.
            Vector3 p = copyInner->position();
            // The panel's left edge is 180 left of the parent's centre and the badge 3 further in,
            // so x is 823; y is 414. A call to rect() before this would sync the layout and hide a
            // missing update.
            EXPECT_NEAR(p.x, 1000 - 180 + 3, kTolerance);
            EXPECT_NEAR(p.y, 500 - 90 + 4, kTolerance);
        }
        RectTransform* copyRt = copy->getComponent<RectTransform>();
        ASSERT_NE(copyRt, nullptr);
        // 400 - 40 = 360 wide and 200 - 20 = 180 high, around the centred pivot.
        EXPECT_RECT_NEAR(copyRt->rect(), -180, -90, 360, 180);
        RectTransform* copyInnerRt = copyInner->getComponent<RectTransform>();
        ASSERT_NE(copyInnerRt, nullptr);
        EXPECT_VEC2_NEAR(copyInnerRt->anchoredPosition(), 3, 4);
        // Pinned to the copy's bottom-left corner, which now spans the parent.
        EXPECT_RECT_NEAR(worldRect(*copyInnerRt), 1000 - 180 + 3, 500 - 90 + 4, 10, 10);
        // The template itself is untouched.
        EXPECT_RECT_NEAR(innerRt->rect(), 0, 0, 10, 10);
        EXPECT_VEC2_NEAR(innerRt->anchoredPosition(), 3, 4);
        // Removed at once, so the next round starts without a copy under the shared parent.
        destroyImmediate(copy);
    }
}

TEST_F(RectTransformTest, MovedUnderAnotherParentTheChildrenFollowTheNewRectangle) {
    RectTransform* other = element("Other", nullptr);
    other->setSizeDelta(Vector2(100, 60));
    other->transform()->setLocalPosition(Vector3(-300, 0, 0));

    // setParent either keeps the local position or recomputes it to hold the world position. The
    // children have to follow the new rectangle in both cases.
    for (bool worldPositionStays : {false, true}) {
        SCOPED_TRACE(worldPositionStays ? "keeping world placement" : "keeping local placement");
        RectTransform* panel = element("Panel", parent_);
        panel->setAnchorMin(Vector2(0, 0));
        panel->setAnchorMax(Vector2(1, 1));
        panel->setSizeDelta(Vector2(0, 0));
        RectTransform* badge = element("Badge", panel);
        badge->setAnchorMin(Vector2(1, 1));
        badge->setAnchorMax(Vector2(1, 1));
        badge->setPivot(Vector2(1, 1));
        badge->setSizeDelta(Vector2(20, 20));
        badge->setAnchoredPosition(Vector2(-1, -1));
        Vector3 worldBefore = panel->transform()->position();

        // The panel shrinks from 400 x 200 to 100 x 60, so its top-right corner goes from (200,
        // 100) to (50, 30) and the badge's local position from (199, 99) to (49, 29).
        panel->transform()->setParent(other->transform(), worldPositionStays);
        // Read before rect() is called, so the later comparison can show that getters leave the
        // panel where it is.
        Vector3 local = panel->transform()->localPosition();
        EXPECT_RECT_NEAR(panel->rect(), -50, -30, 100, 60);
        if (worldPositionStays) {
            EXPECT_EQ(panel->transform()->position(), worldBefore);
        } else {
            EXPECT_EQ(local, Vector3::zero);
        }
        EXPECT_EQ(panel->transform()->localPosition(), local);  // reading moved nothing
        EXPECT_VEC2_NEAR(badge->anchoredPosition(), -1, -1);
        Rect panelWorld = worldRect(*panel);
        Rect badgeWorld = worldRect(*badge);
        // With its pivot at its own top-right corner, the badge keeps a gap of 1 to the panel's
        // edges, wherever the panel now stands.
        EXPECT_NEAR(badgeWorld.xMax(), panelWorld.xMax() - 1, kTolerance);
        EXPECT_NEAR(badgeWorld.yMax(), panelWorld.yMax() - 1, kTolerance);
    }
}

TEST_F(RectTransformTest, PositionInCanvasIsRelativeToTheRootCanvas) {
    Screen::setSize(2160, 3840);
    GameObject* canvasObject = createObject("Canvas");
    canvasObject->addComponent<RectTransform>();
    CanvasScaler* scaler = canvasObject->addComponent<CanvasScaler>();
    scaler->setUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    canvasObject->addComponent<Canvas>();
    RectTransform* canvasRt = canvasObject->getComponent<RectTransform>();
    // Stops the test early if the scaler does not give 2160 / 1080 = 2, since the numbers below
    // depend on that scale.
    ASSERT_NEAR(canvasRt->rect().width, 1080, kTolerance);

    RectTransform* holder = element("Holder", canvasRt);
    holder->setAnchoredPosition(Vector2(100, 50));
    RectTransform* item = element("Item", holder);
    item->setAnchoredPosition(Vector2(-20, 10));
    Vector3 p = item->positionInCanvas();
    // Both elements are centred in their parents, so the offsets simply add up: 100 - 20 = 80 and
    // 50 + 10 = 60.
    EXPECT_NEAR(p.x, 80, kTolerance);
    EXPECT_NEAR(p.y, 60, kTolerance);
    // In world (screen) space the canvas scale of 2 applies.
    EXPECT_NEAR(item->transform()->position().x, 1080 + 160, kTolerance);
    // Outside a canvas the answer is the world position.
    EXPECT_EQ(parent_->positionInCanvas(), parent_->transform()->position());
}

}  // namespace
}  // namespace engine
