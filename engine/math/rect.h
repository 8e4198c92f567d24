#pragma once

#include <cmath>

#include "engine/math/vector2.h"

namespace engine {

// Axis-aligned rectangle from a corner (x, y) and a size. On screen, y grows upwards and
// (x, y) is the bottom-left corner. == is exact.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_)
        : x(x_), y(y_), width(width_), height(height_) {}
    constexpr Rect(const Vector2& position, const Vector2& size)
        : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static const Rect zero;
    static Rect minMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return Rect(xmin, ymin, xmax - xmin, ymax - ymin);
    }

    // The edges as stored: with a negative width xMax lies left of xMin.
    float xMin() const { return x; }
    float xMax() const { return x + width; }
    float yMin() const { return y; }
    float yMax() const { return y + height; }
    // Moving one edge keeps the opposite edge where it is.
    void setXMin(float v) {
        float oldMax = x + width;
        x = v;
        width = oldMax - x;
    }
    void setXMax(float v) { width = v - x; }
    void setYMin(float v) {
        float oldMax = y + height;
        y = v;
        height = oldMax - y;
    }
    void setYMax(float v) { height = v - y; }

    Vector2 position() const { return Vector2(x, y); }
    void setPosition(const Vector2& p) {
        x = p.x;
        y = p.y;
    }
    Vector2 size() const { return Vector2(width, height); }
    void setSize(const Vector2& s) {
        width = s.x;
        height = s.y;
    }
    Vector2 center() const { return Vector2(x + width * 0.5f, y + height * 0.5f); }
    void setCenter(const Vector2& c) {
        x = c.x - width * 0.5f;
        y = c.y - height * 0.5f;
    }
    Vector2 min() const { return Vector2(xMin(), yMin()); }
    Vector2 max() const { return Vector2(xMax(), yMax()); }

    // Half-open: the minimum edges belong to the rectangle, the maximum edges do not.
    // Without allowInverse a negative width or height contains nothing.
    bool contains(const Vector2& point, bool allowInverse = false) const {
        if (allowInverse) {
            Rect r = ordered();
            return point.x >= r.x && point.x < r.x + r.width && point.y >= r.y &&
                   point.y < r.y + r.height;
        }
        return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    }
    // Rectangles that only touch along an edge do not overlap.
    bool overlaps(const Rect& other, bool allowInverse = false) const {
        Rect a = *this;
        Rect b = other;
        if (allowInverse) {
            a = a.ordered();
            b = b.ordered();
        }
        return b.x + b.width > a.x && b.x < a.x + a.width && b.y + b.height > a.y &&
               b.y < a.y + a.height;
    }

  private:
    // The same area with a non-negative width and height.
    Rect ordered() const {
        return minMaxRect(std::fmin(x, x + width), std::fmin(y, y + height),
                          std::fmax(x, x + width), std::fmax(y, y + height));
    }
};

inline constexpr Rect Rect::zero{0.0f, 0.0f, 0.0f, 0.0f};

inline bool operator==(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
inline bool operator!=(const Rect& a, const Rect& b) {
    return !(a == b);
}

}  // namespace engine
