/*
 * Draws a rectangle as one quad, textured when its sprite is found and plain otherwise, cut off on
 * the right according to the fill amount.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/console.h"
#include "engine/render/texture.h"

namespace engine {

void Image::setFillAmount(float amount) {
    // std::clamp would let NaN through, as its comparisons are all false; infinities do clamp, to
    // 0 or 1.
    if (std::isnan(amount)) {
        Console::warning("[Image] " + name() + ": a fill amount must be a number; kept " +
                             std::to_string(fillAmount_),
                         this);
        return;
    }
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

void Image::populateMesh(const Rect& rect, const Color& tint, Mesh2D& out) const {
    const Image2D* picture = nullptr;
    if (!sprite_.empty()) {
        if (std::shared_ptr<Texture2D> texture = Sprites::find(sprite_)) {
            picture = &texture->image();
        } else if (!warnedMissing_) {
            Console::warning(
                "[Image] " + name() + ": no sprite \"" + sprite_ + "\"; showing the plain colour",
                this);
            warnedMissing_ = true;
        }
    }
    if (fillAmount_ <= 0.0f) return;
    // A mesh holds one picture: a textured quad after other triangles starts its own.
    if (picture != nullptr) out.image = picture;
    // Indices count from the vertices already in the mesh: with 8 present, the quad uses 8, 9, 10
    // and 8, 10, 11.
    const auto base = static_cast<std::uint32_t>(out.vertices.size());
    // Width and u shrink together, so the picture is cropped, not squeezed: x from 10, width 200
    // and fill 0.25 end at x 60 and u 0.25.
    const float right = rect.xMin() + rect.width * fillAmount_;
    const float u = fillAmount_;
    out.vertices.push_back(Vertex2D{Vector2(rect.xMin(), rect.yMin()), Vector2(0, 0), tint});
    out.vertices.push_back(Vertex2D{Vector2(rect.xMin(), rect.yMax()), Vector2(0, 1), tint});
    out.vertices.push_back(Vertex2D{Vector2(right, rect.yMax()), Vector2(u, 1), tint});
    out.vertices.push_back(Vertex2D{Vector2(right, rect.yMin()), Vector2(u, 0), tint});
    for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) out.indices.push_back(base + k);
}

}  // namespace engine
