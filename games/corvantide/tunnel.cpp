/*
 * Builds a tube from lanes laid side by side around a cross-section shape, and turns, morphs and
 * colours them each frame. MakeTunnel() draws the dimensions and must run before CreateSegments(),
 * which makes the lanes from them. The shapes, the morph timing and the colour rotation come from
 * the shared TunnelController. The conversions at the end translate between edge points (distance
 * around the rim), depth, world space and the screen, and rely on the lane transforms that
 * PositionSegment() sets.
 */
#include "games/corvantide/tunnel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/render/screen.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "games/corvantide/challenge.h"
#include "games/corvantide/corvantide_control.h"
#include "games/corvantide/tunnel_controller.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace Corvantide {

// ---- TunnelSegment ----

void TunnelSegment::start() {
    stateStack_.push_back(SegmentState::Normal);
    currentState_ = SegmentState::Normal;
}

// The same state may be added more than once; each addition then needs its own RemoveState(),
// which erases a single entry.
void TunnelSegment::AddState(SegmentState state) {
    stateStack_.push_back(state);
    refresh();
}

void TunnelSegment::RemoveState(SegmentState state) {
    auto it = std::find(stateStack_.begin(), stateStack_.end(), state);
    if (it != stateStack_.end()) stateStack_.erase(it);
    refresh();
}

const SegmentStateHighlight* TunnelSegment::HighlightForState(SegmentState state) const {
    for (const SegmentStateHighlight& h : states) {
        if (h.state == state) return &h;
    }
    return nullptr;
}

void TunnelSegment::refresh() {
    if (stateStack_.empty()) return;
    // The state with the highest enum value wins, not the latest one added, so removing a lower
    // state leaves the highlight as it is.
    currentState_ = *std::max_element(
        stateStack_.begin(), stateStack_.end(),
        [](SegmentState a, SegmentState b) { return static_cast<int>(a) < static_cast<int>(b); });
    const SegmentStateHighlight* h = HighlightForState(currentState_);
    // A state without a highlight entry or material keeps the material that was set before.
    if (engine::Renderer* r = highlightRenderer.get();
        r != nullptr && h != nullptr && h->material) {
        r->setSharedMaterial(h->material);
    }
}

// ---- Tunnel ----

void Tunnel::awake() {
    NotificationServer::instance().addObserver(gameObject(), "transitionDone",
                                               [this] { TransitionDone(); });
}

void Tunnel::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(), "transitionDone");
}

// Eases a 0 to 1 fraction as x - sin(2πx) / 2π, whose slope is 0 at both ends, so a morph starts
// and stops without a jerk. 0.25 gives about 0.09, 0.5 stays 0.5 and 0.75 gives about 0.91.
float Tunnel::SeamlessRamp(float x) {
    return x + std::sin(2.0f * x * Mathf::PI) * -0.15915494f;
}

void Tunnel::pickNextShape() {
    TunnelController* controller = TunnelController::find();
    const int count = controller != nullptr ? static_cast<int>(controller->shapes.size()) : 0;
    // With fewer than two shapes the redraw loop below could never find a different one, so the
    // tube keeps its shape.
    if (count < 2) {
        nextShape = currShape;
        return;
    }
    do {
        nextShape = engine::Random::range(0, count);
    } while (nextShape == currShape);
}

void Tunnel::MakeTunnel() {
    divisions = divisionsRange.random();
    // The lane width and the colour positions are divided by this count, so it must be at least 1.
    if (divisions < 1) {
        ZDebug::LogError(fmt::format("Tunnel: {} lanes drawn from {}; using 1", divisions,
                                     divisionsRange.ToString()));
        divisions = 1;
    }
    length = lengthRange.random();
    rotateSpeed = rotateSpeedRange.random();
    // The circumference shared out among the lanes: radius 10 and 24 lanes give about 2.62 units
    // each.
    segmentWidth = normalRadius * 3.1415927f * 2.0f / static_cast<float>(divisions);
    TunnelController* controller = TunnelController::find();
    const int count = controller != nullptr ? static_cast<int>(controller->shapes.size()) : 0;
    currShape = count > 0 ? engine::Random::range(0, count) : 0;
    pickNextShape();
    reverseControls = ChallengeManager::GetCondition("reverseControls", false);
}

void Tunnel::CreateSegments() {
    const bool invisible = ChallengeManager::GetCondition("invisibleTunnel", false);
    engine::GameObject* source = invisible ? invisibleSegmentTemplate.get() : segmentTemplate.get();
    engine::Transform* parent = segmentParent.get() != nullptr ? segmentParent.get() : transform();
    if (source == nullptr) {
        ZDebug::LogError("Tunnel: no lane template; the tube has no lanes");
        return;
    }
    segments.clear();
    for (int i = 0; i < divisions; ++i) {
        engine::GameObject* lane = engine::instantiate(source, parent);
        lane->setName(fmt::format("Segment #{}", i));
        TunnelSegment* segment = lane->getComponent<TunnelSegment>();
        if (segment == nullptr) segment = lane->addComponent<TunnelSegment>();
        segments.emplace_back(segment);
        if (engine::GameObject* spikeSource = spikeTemplate.get()) {
            // The spike becomes a sibling of the lane, not its child, because the lane's scale
            // follows its width and the tube's length and would stretch it.
            segment->spike = engine::instantiate(spikeSource, parent);
        }
        PositionSegment(*segment, i, false);
    }
    // Degrees per edge unit, used by DeltaEdgePoint(): a circumference of 62.83 gives about 5.73.
    multFactor = 360.0f / (static_cast<float>(divisions) * segmentWidth);
}

void Tunnel::PositionSegment(TunnelSegment& segment, int i, bool log) {
    TunnelController* controller = TunnelController::find();
    if (controller == nullptr || controller->shapes.empty()) return;
    const auto& shapes = controller->shapes;
    // The clamp keeps the stored index inside the controller's current shape list.
    const TunnelShape& current = shapes[static_cast<std::size_t>(
        std::clamp(currShape, 0, static_cast<int>(shapes.size()) - 1))];
    auto [start, end] = current.EndPointsForSegment(i, rotation, segmentWidth);
    const float T = CorvantideControl::elapsedGameTime;
    const float morphStart = controller->nextTransitionTime;
    const float duration = controller->shapeTransitionDuration;
    // Outside this window the current shape is used unblended. TransitionDone() therefore has to
    // make the next shape current when the window closes, or the lanes would jump back to the old
    // one. With a start at 12 and a duration of 2, time 12.5 is fraction 0.25 and blends by about
    // 0.09.
    if (T > morphStart && T < morphStart + duration) {
        const float u = SeamlessRamp((T - morphStart) / duration);
        const TunnelShape& next = shapes[static_cast<std::size_t>(
            std::clamp(nextShape, 0, static_cast<int>(shapes.size()) - 1))];
        auto [nextStart, nextEnd] = next.EndPointsForSegment(i, rotation, segmentWidth);
        start = Vector2::lerpUnclamped(start, nextStart, u);
        end = Vector2::lerpUnclamped(end, nextEnd, u);
    }
    // Lane 18 of 24 with a colour rotation of 0.5 lands at 1.25 and wraps to 0.25.
    const float colourPoint = Mathf::repeat(
        static_cast<float>(i) / static_cast<float>(divisions) + controller->colorRotation, 1.0f);
    const engine::Color colour = tunnelColors.evaluate(colourPoint);
    if (log) ZDebug::Log(fmt::format("segment: {}; color point: {}", i, colourPoint));

    const Vector2 chord = end - start;
    const Vector2 mid = (start + end) * 0.5f;
    // The chord turned a quarter clockwise: at the top of the tube a chord of (1, 0) gives (0,
    // -1), which points at the axis. Used as the lane's up, it makes the lane's local x run from
    // end to start, which is why the conversions below flip the sign of x.
    const Vector3 inward(chord.y, -chord.x, 0.0f);
    engine::Transform* t = segment.transform();
    t->setLocalPosition(Vector3(mid.x, mid.y, 0.0f));
    if (inward.sqrMagnitude() > 0.0f)
        t->setLocalRotation(Quaternion::lookRotation(Vector3::forward, inward));
    // The scale turns local x from -0.5 to 0.5 into the lane's width and local z from 0 to 1 into
    // the tube's length.
    t->setLocalScale(Vector3(chord.magnitude(), 1.0f, length));
    if (engine::Renderer* main = segment.mainRenderer.get()) main->material()->setColor(colour);
    if (engine::GameObject* spike = segment.spike.get())
        spike->transform()->setLocalPosition(Vector3(mid.x, mid.y, length));
}

void Tunnel::ColourSegment(TunnelSegment& segment, int i) {
    TunnelController* controller = TunnelController::find();
    const float rotationOffset = controller != nullptr ? controller->colorRotation : 0.0f;
    const engine::Color g = tunnelColors.evaluate(Mathf::repeat(
        static_cast<float>(i) / static_cast<float>(divisions) + rotationOffset, 1.0f));
    // pingPong makes warningPulseSpeed both the rise time in seconds and the peak of p. At 0.5
    // with intensity 1, the lane goes from its own colour to half white in half a second and back
    // again.
    const float p = Mathf::pingPong(engine::Time::time(), warningPulseSpeed);
    const engine::Color colour =
        engine::Color::lerp(engine::Color::white, g, 1.0f - p * warningPulseIntensity);
    if (engine::Renderer* main = segment.mainRenderer.get()) main->material()->setColor(colour);
}

void Tunnel::TransitionDone() {
    // The finished morph's target becomes current, and the following target is drawn at once so
    // that it is ready before the next morph.
    currShape = nextShape;
    pickNextShape();
}

void Tunnel::ActivateRandomSpike() {
    if (segments.empty()) return;
    // The draw ignores spike states, so a lane whose spike is already awake or gone makes this
    // call do nothing.
    const int lane = engine::Random::range(0, static_cast<int>(segments.size()));
    TunnelSegment* segment = segments[static_cast<std::size_t>(lane)].get();
    if (segment == nullptr) return;
    if (engine::GameObject* spike = segment->spike.get()) spike->sendMessage("ActivateIfDormant");
}

void Tunnel::update() {
    TunnelController* controller = TunnelController::find();
    if (controller == nullptr) return;
    if (!CorvantideControl::inUnpausedGameplay() && !controller->inLevelTransition) return;
    rotation += rotateSpeed * engine::Time::deltaTime();
    const bool isCurrent = controller->currTunnel.get() == this;
    const bool transition = controller->inLevelTransition;
    // Rotation has already advanced above, but lanes are moved for one role at a time: the current
    // tube outside a level transition, a tube that is not current during one.
    if (!((isCurrent && !transition) || (!isCurrent && transition))) return;
    // The shapes belong to the controller and are shared, so they are recalculated for this tube's
    // rotation before its lanes read them.
    controller->RecalculateShapes(rotation);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (TunnelSegment* s = segments[i].get()) PositionSegment(*s, static_cast<int>(i), false);
    }
    if (controller->upcomingLevelTransition) {
        // Runs after PositionSegment(), which has just set the plain gradient colour that the
        // warning pulse replaces.
        for (std::size_t i = 0; i < segments.size(); ++i) {
            if (TunnelSegment* s = segments[i].get()) ColourSegment(*s, static_cast<int>(i));
        }
    }
}

// ---- Conversions ----

int Tunnel::laneIndex(float edgePoint) const {
    const int n = static_cast<int>(segments.size());
    float e = edgePoint / segmentWidth;
    if (e > static_cast<float>(n) - 0.5f) e -= static_cast<float>(n);
    return std::clamp(static_cast<int>(Mathf::round(e)), 0, n - 1);
}

TunnelSegment* Tunnel::EdgePointToSegment(float edgePoint) const {
    if (segments.empty() || !(segmentWidth > 0.0f)) return nullptr;
    return segments[static_cast<std::size_t>(laneIndex(edgePoint))].get();
}

Vector3 Tunnel::EdgePointToPosition(float edgePoint, float z) const {
    if (segments.empty() || !(segmentWidth > 0.0f)) return Vector3();
    const int n = static_cast<int>(segments.size());
    float e = edgePoint / segmentWidth;
    if (e > static_cast<float>(n) - 0.5f) e -= static_cast<float>(n);
    const int k = std::clamp(static_cast<int>(Mathf::round(e)), 0, n - 1);
    // The position across the lane, from 0 at its start through 0.5 at its centre. An e of 2.25
    // gives lane 2, f 0.75 and local x -0.25, a quarter lane past the centre.
    const float f = Mathf::repeat(e + 0.5f, 1.0f);
    TunnelSegment* lane = segments[static_cast<std::size_t>(k)].get();
    if (lane == nullptr) return Vector3();
    return lane->transform()->transformPoint(
        Vector3(0.5f - f, 0.0f, length != 0.0f ? z / length : 0.0f));
}

float Tunnel::EdgePointSnappedToNearestSegment(float edgePoint) const {
    if (segments.empty() || !(segmentWidth > 0.0f)) return edgePoint;
    // The result may be a full circumference rather than 0; the lane lookups above treat the two
    // alike.
    return segmentWidth * Mathf::round(edgePoint / segmentWidth);
}

std::tuple<TunnelSegment*, TunnelSegment*, float> Tunnel::EdgePointToSegmentPair(
    float edgePoint) const {
    if (segments.empty() || !(segmentWidth > 0.0f)) return {nullptr, nullptr, 0.0f};
    const int n = static_cast<int>(segments.size());
    const float e = edgePoint / segmentWidth;
    const float fl = std::floor(e);
    const int a = std::clamp(static_cast<int>(fl), 0, n - 1);
    // The last lane pairs with lane 0: with 24 lanes, 23.4 gives lanes 23 and 0 with fraction 0.4.
    const int b = (a + 1) % n;
    return {segments[static_cast<std::size_t>(a)].get(),
            segments[static_cast<std::size_t>(b)].get(), e - fl};
}

Vector3 Tunnel::UpDirectionForEdgePoint(float edgePoint) const {
    auto [a, b, t] = EdgePointToSegmentPair(edgePoint);
    if (a == nullptr || b == nullptr) return Vector3();
    // Blending the up directions of neighbouring lanes lets the result turn gradually instead of
    // jumping at each lane border.
    return Vector3::slerp(a->transform()->up(), b->transform()->up(), t);
}

float Tunnel::DeltaEdgePoint(float a, float b) const {
    if (!(multFactor > 0.0f)) return 0.0f;
    // The signed shorter way round from a to b, found as an angle. On a circumference of 62.83,
    // going from 60 to 2 gives about +4.83 instead of -58. Until CreateSegments() has set
    // multFactor the result is 0.
    return Mathf::deltaAngle(a * multFactor, b * multFactor) / multFactor;
}

Vector2 Tunnel::DeltaCylinderPoint(const Vector2& a, const Vector2& b) const {
    return Vector2(DeltaEdgePoint(a.x, b.x), b.y - a.y);
}

Vector3 Tunnel::CylinderDirectionTo3DDirection(const Vector2& point, const Vector2& d) const {
    TunnelSegment* lane = EdgePointToSegment(point.x);
    if (lane == nullptr) return Vector3();
    // Depth runs along the lane's z, while growing edge points run against its x, hence the minus;
    // Direction3DToCylinderDirection() undoes the same flip.
    return lane->transform()->transformDirection(Vector3(-d.x, 0.0f, d.y));
}

Vector2 Tunnel::Direction3DToCylinderDirection(const Vector2& point, const Vector3& d) const {
    TunnelSegment* lane = EdgePointToSegment(point.x);
    if (lane == nullptr) return Vector2();
    const Vector3 v = lane->transform()->inverseTransformDirection(d);
    return Vector2(-v.x, v.z);
}

std::optional<float> Tunnel::ScreenPointToEdgePoint(const Vector2& screenPoint,
                                                    std::optional<Vector2> centrePoint,
                                                    float deadzone) const {
    const Vector2 centre = centrePoint ? *centrePoint
                                       : Vector2(static_cast<float>(engine::Screen::width() / 2),
                                                 static_cast<float>(engine::Screen::height() / 2));
    Vector2 d = screenPoint - centre;
    // This close to the centre the direction means little, so no edge point is returned and the
    // caller has to handle that case.
    if (d.sqrMagnitude() < deadzone * deadzone) return std::nullopt;
    if (reverseControls) d = Vector2(-d.x, -d.y);
    // With x passed first, the angle starts at screen up and grows clockwise, like the edge
    // points. A point straight to the right gives a quarter turn, which is 6 lane widths on a tube
    // of 24 lanes.
    float a = std::atan2(d.x, d.y);
    if (a < 0.0f) a += 6.2831855f;
    return segmentWidth * (a * static_cast<float>(divisions)) / 6.2831855f;
}

}  // namespace Corvantide
