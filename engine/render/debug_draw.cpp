/*
 * Queues debug lines from static calls and, in the host component's lateUpdate, moves them to a
 * shown list drawn by pooled line renderers. drawLine makes the host when there is none; the queue
 * is what the two classes share.
 */
#include "engine/render/debug_draw.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

Ref<DebugLines>& host() {
    static Ref<DebugLines> shared;
    return shared;
}

void ensureHost() {
    if (host().get()) return;
    SceneManager* scenes = SceneManager::current();
    // Without an active scene no host is made; the line still joins the pending list and waits for
    // one.
    if (!scenes || !scenes->activeScene()) return;
    GameObject* object = scenes->activeScene()->createObject("DebugLines");
    scenes->dontDestroyOnLoad(object);
    host() = object->addComponent<DebugLines>();
}

}  // namespace

void DebugDraw::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) pending_.clear();
}

void DebugDraw::reset() {
    enabled_ = false;
    color_ = Color::white;
    pending_.clear();
    pending_.shrink_to_fit();
    host().reset();
}

void DebugDraw::drawLine(const Vector3& start, const Vector3& end, const Color& color,
                         double duration) {
    if (!enabled_) return;
    ensureHost();
    // A line made at time 2 for 1.5 seconds is kept until 3.5.
    pending_.push_back({start, end, color, duration > 0 ? Time::timeAsDouble() + duration : 0});
}

void DebugDraw::drawWireSphere(const Vector3& centre, float radius) {
    if (!enabled_) return;
    constexpr int kSegments = 24;
    for (int plane = 0; plane < 3; ++plane) {
        auto at = [&](int i) {
            const float a = 2.0f * Mathf::PI * static_cast<float>(i) / kSegments;
            const float c = radius * std::cos(a);
            const float s = radius * std::sin(a);
            if (plane == 0) return centre + Vector3(c, s, 0);
            if (plane == 1) return centre + Vector3(c, 0, s);
            return centre + Vector3(0, c, s);
        };
        // The last segment ends at i = 24, a full turn, which closes the circle; a sphere costs 72
        // lines.
        for (int i = 0; i < kSegments; ++i) drawLine(at(i), at(i + 1));
    }
}

void DebugLines::lateUpdate() {
    const double now = Time::timeAsDouble();
    // Expired lines go before new ones come in: a one-frame line has until 0 and would otherwise
    // be removed without being shown.
    std::erase_if(shown_, [now](const DebugDraw::Line& line) { return line.until <= now; });
    shown_.insert(shown_.end(), DebugDraw::pending_.begin(), DebugDraw::pending_.end());
    DebugDraw::pending_.clear();
    // The pool grows to the largest count shown and keeps that size; spare renderers are disabled
    // below.
    while (pool_.size() < shown_.size()) {
        GameObject* child = GameObject::create("DebugLine", transform());
        auto* renderer = child->addComponent<LineRenderer>();
        renderer->startWidth = kWidth;
        renderer->endWidth = kWidth;
        renderer->minPixelWidth = kMinPixelWidth;
        pool_.push_back(renderer);
    }
    for (std::size_t i = 0; i < pool_.size(); ++i) {
        LineRenderer* renderer = pool_[i];
        const bool used = i < shown_.size();
        renderer->setEnabled(used);
        if (!used) continue;
        renderer->setPositions({shown_[i].start, shown_[i].end});
        renderer->startColor = shown_[i].color;
        renderer->endColor = shown_[i].color;
    }
}

}  // namespace engine
