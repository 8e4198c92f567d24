/*
 * Evaluates and edits a chain of cubic segments. The queries turn a chain-wide t into a segment
 * and a local t, evaluate that segment in local space and pass the result through the transform.
 * The edits change the point list and then call EnforceMode, which recomputes one handle from the
 * opposite one. They keep 3n + 1 points matched by n + 1 modes, and on a loop they also keep the
 * last point and mode equal to the first.
 */
#include "framework/presentation/spline/bezier_spline.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/spline/bezier.h"
#include "framework/presentation/spline/bezier_spline_mesh.h"

using engine::Vector3;

// loop_ is set first because SetControlPoint acts on it: moving point 0 by nothing takes the loop
// branch, which snaps the last point onto the first and enforces the shared mode. Clearing the
// loop moves no point.
void BezierSpline::setLoop(bool value) {
    loop_ = value;
    if (value && !modes.empty()) {
        modes.back() = modes.front();
        SetControlPoint(0, points[0]);
    }
}

// With three segments, t = 0.5 becomes 1.5: segment 1, local t 0.5, first point 3. A t of 1 or
// more is handled apart, since scaling it would give a segment past the last one.
int BezierSpline::segmentFor(float& t) const {
    if (t >= 1.0f) {
        t = 1.0f;
        return ControlPointCount() - 4;
    }
    t = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(PointCount());
    const int i = static_cast<int>(t);
    t -= static_cast<float>(i);
    return i * 3;
}

Vector3 BezierSpline::GetPoint(float t) const {
    const int i = segmentFor(t);
    return transform()->transformPoint(
        Bezier::GetPoint(points[i], points[i + 1], points[i + 2], points[i + 3], t));
}

// transformPoint also adds the object's position, so that is subtracted again, leaving rotation
// and scale. The derivative is taken over the segment's own t, not the chain's.
Vector3 BezierSpline::GetVelocity(float t) const {
    const int i = segmentFor(t);
    return transform()->transformPoint(Bezier::GetFirstDerivative(
               points[i], points[i + 1], points[i + 2], points[i + 3], t)) -
           transform()->position();
}

Vector3 BezierSpline::GetDirection(float t) const {
    return GetVelocity(t).normalized();
}

float BezierSpline::GetWorldSpaceLength(float calculationGranularity) const {
    // The negated comparison turns away NaN as well as 0 and negative steps, none of which would
    // get the loop to its end.
    if (calculationGranularity > 1.0f || !(calculationGranularity > 0.0f)) return 0.0f;
    const Vector3 scale = transform()->lossyScale();
    Vector3 previous = Vector3::scale(GetPoint(0.0f), scale);
    float length = 0.0f;
    for (float t = calculationGranularity; t <= 1.0f; t += calculationGranularity) {
        const Vector3 sample = Vector3::scale(GetPoint(t), scale);
        length += Vector3::distance(previous, sample);
        previous = sample;
    }
    return length;
}

// On a loop, moving either end moves both ends and the handles next to them by the same delta. A
// handle moves alone, and EnforceMode then adjusts its opposite.
void BezierSpline::SetControlPoint(int index, const Vector3& point) {
    const int count = ControlPointCount();
    if (index % 3 == 0) {
        const Vector3 delta = point - points[index];
        if (loop_ && index == 0) {
            points[1] += delta;
            points[count - 2] += delta;
            points[count - 1] = point;
        } else if (loop_ && index == count - 1) {
            points[0] = point;
            points[1] += delta;
            points[index - 1] += delta;
        } else {
            if (index > 0) points[index - 1] += delta;
            if (index + 1 < count) points[index + 1] += delta;
        }
    }
    points[index] = point;
    EnforceMode(index);
}

void BezierSpline::SetControlPointMode(int index, BezierControlPointMode mode) {
    // Points 2, 3 and 4 all map to mode 1: a joining point shares its mode with the handle on each
    // side.
    const int m = (index + 1) / 3;
    modes[m] = mode;
    if (loop_) {
        const int last = static_cast<int>(modes.size()) - 1;
        if (m == 0)
            modes[last] = mode;
        else if (m == last)
            modes[0] = mode;
    }
    EnforceMode(index);
}

// The handle on the side of `index` stays and the opposite one is recomputed; for a joining point
// the incoming handle stays. With index 2 or 3, point 2 is fixed and 4 is enforced; with index 4
// it is the reverse. On an open chain the end points have a single handle, so there is nothing to
// align.
void BezierSpline::EnforceMode(int index) {
    const int m = (index + 1) / 3;
    const BezierControlPointMode mode = modes[m];
    const int lastMode = static_cast<int>(modes.size()) - 1;
    if (mode == BezierControlPointMode::Free || (!loop_ && (m == 0 || m == lastMode))) return;
    const int count = ControlPointCount();
    const int middle = m * 3;
    int fixed = 0;
    int enforced = 0;
    if (index <= middle) {
        // At the join of a loop the neighbours wrap round: with 7 points, the handles of point 0
        // are 5 and 1.
        fixed = middle - 1 < 0 ? count - 2 : middle - 1;
        enforced = middle + 1 >= count ? 1 : middle + 1;
    } else {
        fixed = middle + 1 >= count ? 1 : middle + 1;
        enforced = middle - 1 < 0 ? count - 2 : middle - 1;
    }
    Vector3 tangent = points[middle] - points[fixed];
    // Mirrored uses the tangent as it is, so both handles get the same length; Aligned keeps the
    // enforced handle's own length and changes only its direction.
    if (mode == BezierControlPointMode::Aligned) {
        tangent = tangent.normalized() * Vector3::distance(points[middle], points[enforced]);
    }
    points[enforced] = points[middle] + tangent;
}

void BezierSpline::AddPoint() {
    // Copied, because the appends below may reallocate the list.
    const Vector3 p = points.back();
    for (int k = 1; k <= 3; ++k) points.emplace_back(p.x + static_cast<float>(k), p.y, p.z);
    modes.push_back(modes.back());
    // The former last point is now an inner joining point with two handles, so its mode applies
    // from here on: with 7 points, that is index 3.
    EnforceMode(ControlPointCount() - 4);
    if (loop_) {
        points.back() = points.front();
        modes.back() = modes.front();
        EnforceMode(0);
    }
}

void BezierSpline::DeletePoint(int index) {
    const int count = ControlPointCount();
    if (index < 0 || index >= count || index % 3 != 0) {
        ZDebug::LogError(
            "[BezierSpline] Tried to delete an invalid index. You can only delete spline points, "
            "you can't delete their curve shape handles");
        return;
    }
    if (PointCount() <= 1) {
        ZDebug::LogError("[BezierSpline] A spline keeps at least one segment");
        return;
    }
    // Each case erases three points and one mode, which keeps the two lists in step. For inner
    // index 3 these are points 2 to 4 and mode 1.
    const auto at = [this](int i) { return points.begin() + i; };
    if (index == 0) {
        // The first joining point goes with its handle and the next point's incoming handle.
        points.erase(at(0), at(3));
        modes.erase(modes.begin());
    } else if (index == count - 1) {
        points.erase(at(count - 3), at(count));
        modes.pop_back();
    } else {
        points.erase(at(index - 1), at(index + 2));
        modes.erase(modes.begin() + index / 3);
    }
    // Removing an end leaves a different point there, so the loop has to be closed again.
    if (loop_) {
        points.back() = points.front();
        modes.back() = modes.front();
        EnforceMode(0);
    }
}

void BezierSpline::Reset() {
    points = {Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0), Vector3(4, 0, 0)};
    modes = {BezierControlPointMode::Free, BezierControlPointMode::Free};
}

void BezierSpline::start() {
    for (const engine::Ref<BezierSplineMesh>& mesh : meshes) {
        // Entries whose reference yields null are skipped.
        if (BezierSplineMesh* target = mesh.get()) target->UpdateMesh(this);
    }
}
