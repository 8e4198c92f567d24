/*
 * Exercises Rect's edge setters, point containment and overlap with GoogleTest. The first test
 * changes one rectangle step by step, so its later expectations depend on the setters called
 * before them; the other two run a table of cases and then try rectangles with negative sizes.
 * Rect compares exactly while Vector2 compares with a tolerance, so Rect equality is only tried on
 * small whole numbers, which floats hold exactly.
 */
#include "engine/math/rect.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Rect, EdgesCentreAndSize) {
    Rect r(1, 2, 4, 6);
    EXPECT_EQ(r.xMin(), 1.0f);
    EXPECT_EQ(r.xMax(), 5.0f);
    EXPECT_EQ(r.yMin(), 2.0f);
    EXPECT_EQ(r.yMax(), 8.0f);
    EXPECT_EQ(r.center(), Vector2(3, 5));
    EXPECT_EQ(r.size(), Vector2(4, 6));
    EXPECT_EQ(Rect::minMaxRect(1, 2, 5, 8), r);
    // Moving the lower edge keeps the upper one.
    r.setXMin(0);
    // The top edge is at 8 here, so a bottom edge of 4 leaves a height of 4.
    r.setYMin(4);
    EXPECT_EQ(r, Rect(0, 4, 5, 4));
    r.setXMax(2);
    EXPECT_EQ(r.width, 2.0f);
    r.setCenter(Vector2(0, 0));
    EXPECT_EQ(r, Rect(-1, -2, 2, 4));
}

TEST(Rect, ContainsIsHalfOpen) {
    const Rect r(0, 0, 10, 5);
    struct Case {
        Vector2 point;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0}, true},  {{5, 2.5f}, true},     {{9.999f, 4.999f}, true}, {{10, 2}, false},
        {{5, 5}, false}, {{-0.001f, 1}, false}, {{5, -1}, false},         {{0, 4.99f}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.contains(c.point), c.inside) << c.point.x << "," << c.point.y;
    }
    // As stored, a point would need x >= 10 and x < 0 at once. Ordered, this is (0, 0, 10, 5),
    // which makes (10, 5) the excluded maximum corner.
    const Rect inverted(10, 5, -10, -5);
    EXPECT_FALSE(inverted.contains(Vector2(5, 2)));
    EXPECT_TRUE(inverted.contains(Vector2(5, 2), true));
    EXPECT_TRUE(inverted.contains(Vector2(0, 0), true));
    EXPECT_FALSE(inverted.contains(Vector2(10, 5), true));
}

TEST(Rect, OverlapsNeedsSharedArea) {
    const Rect a(0, 0, 10, 10);
    struct Case {
        Rect other;
        bool overlaps;
    };
    const Case cases[] = {
        {{5, 5, 10, 10}, true},    // corner overlap
        {{2, 2, 2, 2}, true},      // inside
        {{-5, -5, 20, 20}, true},  // around
        {{10, 0, 5, 5}, false},    // touching the right edge
        {{0, 10, 5, 5}, false},    // touching the top edge
        {{20, 20, 1, 1}, false},   // apart
        {{9.9f, 9.9f, 1, 1}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.overlaps(c.other), c.overlaps) << c.other.x << "," << c.other.y;
        EXPECT_EQ(c.other.overlaps(a), c.overlaps) << "reversed " << c.other.x;
    }
    const Rect inverted(12, 12, -4, -4);  // covers 8..12 on both axes
    // The plain test compares the stored corner, and 12 < 10 fails; ordered, the left edge is 8
    // and 8 < 10 holds.
    EXPECT_FALSE(a.overlaps(inverted));
    EXPECT_TRUE(a.overlaps(inverted, true));
    EXPECT_FALSE(Rect(20, 20, -4, -4).overlaps(a, true));
}

}  // namespace
}  // namespace engine
