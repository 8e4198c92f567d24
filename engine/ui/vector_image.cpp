/*
 * Looks the stored image up by name on each mesh build and appends its shapes to the caller's
 * mesh, skipping the lookup when no name is set.
 */
#include "engine/ui/vector_image.h"

#include "engine/render/vector_graphics.h"

namespace engine {

void VectorImage::populateMesh(const Rect& rect, const Color& tint, Mesh2D& out) const {
    if (imageName_.empty()) return;
    const VectorImageData* image = VectorLibrary::get(imageName_);
    if (image != nullptr) VectorLibrary::appendInRect(*image, rect, tint, out);
}

}  // namespace engine
