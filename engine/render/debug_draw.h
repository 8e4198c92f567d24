#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"

namespace engine {

class LineRenderer;

// Debug lines in world space, in a settable colour. Off by default, and then free: every
// call returns at once and nothing is kept. When on, the first line made in a frame puts a
// "DebugLines" object (kept across scene loads) in the active scene; its DebugLines
// component shows the lines through line renderers in its lateUpdate, for one frame or
// for the duration given. Lines made after that lateUpdate show from the next frame.
// Main thread only.
class DebugDraw {
  public:
    struct Line {
        Vector3 start;
        Vector3 end;
        Color color;
        double until = 0;  // game time to keep it until; 0: one frame
    };

    static void setEnabled(bool enabled);
    static bool enabled() { return enabled_; }
    static void setColor(const Color& color) { color_ = color; }
    static Color color() { return color_; }

    static void drawLine(const Vector3& start, const Vector3& end) { drawLine(start, end, color_); }
    static void drawLine(const Vector3& start, const Vector3& end, const Color& color,
                         double duration = 0);
    // From start to start + direction.
    static void drawRay(const Vector3& start, const Vector3& direction) {
        drawLine(start, start + direction);
    }
    // Three great circles (x-y, x-z and y-z planes) of 24 segments each.
    static void drawWireSphere(const Vector3& centre, float radius);

    // The lines waiting for the next lateUpdate of the host.
    static const std::vector<Line>& pendingLines() { return pending_; }
    static void reset();

  private:
    friend class DebugLines;
    static inline bool enabled_ = false;
    static inline Color color_ = Color::white;
    static inline std::vector<Line> pending_;
};

// Shows the debug lines: one pooled child line renderer per line.
class DebugLines : public Behaviour {
    ENGINE_COMPONENT(engine, DebugLines)

  public:
    static constexpr float kWidth = 0.02f;
    // However far or thin, a debug line shows at least this wide on screen.
    static constexpr float kMinPixelWidth = 2.0f;
    void lateUpdate() override;
    // Lines shown in the last lateUpdate.
    std::size_t shownCount() const { return shown_.size(); }

  private:
    std::vector<DebugDraw::Line> shown_;
    std::vector<LineRenderer*> pool_;
};

}  // namespace engine
