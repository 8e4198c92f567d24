#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/render/mesh2d.h"

namespace engine {

// A stored vector image: filled shapes in a view box (y up), tessellated once when it is
// loaded into coloured triangles in view-box units. The file format is described in
// docs/engine-vector-images.md.
struct VectorImageData {
    std::string name;
    Rect viewBox;
    std::vector<Vector2> positions;
    std::vector<Color> colors;
    std::vector<std::uint32_t> indices;  // three per triangle, shapes in file order
    std::size_t shapeCount = 0;
};

// Ear clipping of a simple polygon (either winding, no holes). Appends three indices per
// triangle, numbered from `base`; false (nothing appended) when the polygon has fewer than
// three distinct corners, no area, or crossing edges.
bool tessellatePolygon(std::span<const Vector2> points, std::uint32_t base,
                       std::vector<std::uint32_t>& indices);

// Corner counts of the fans: circles and each quarter of a rounded rectangle.
inline constexpr int kCircleSegments = 48;
inline constexpr int kCornerSegments = 8;
// Files above this size are refused whole; polygons above this many points are refused.
inline constexpr std::size_t kMaxVectorFileBytes = 256 * 1024;
inline constexpr std::size_t kMaxPolygonPoints = 1024;

// Reads one image from its JSON text. A bad shape is refused with an error line naming the
// image, the shape and the fault, and the other shapes still load; a text that is too
// large, not JSON, or without a valid view box is refused whole (std::nullopt).
std::optional<VectorImageData> parseVectorImage(std::string_view name, std::string_view json);

// The images by name. On first use it loads every *.json file of the assets folder's
// "vector" folder (the name is the file name without ".json").
class VectorLibrary {
  public:
    // nullptr, with one warning per name, for an unknown name.
    static const VectorImageData* get(std::string_view name);
    // Loads the *.json files of `folder` (refused files are logged and skipped); answers
    // how many loaded. A name loaded again replaces the earlier image.
    static int loadFolder(const std::string& folder);
    // Reads one file (the size is checked before it is read).
    static bool loadFile(const std::string& path);
    static void add(VectorImageData image);
    static std::vector<std::string> names();

    // The image as a world-space mesh for a scene renderer: `pixelsPerUnit` view-box units
    // make one world unit, and the view box's point at `pivot` (fractions of its size)
    // stands at the origin. Vertex colours are the shape colours times `tint`. Appends to
    // `out`; false, with nothing appended, for an unknown name.
    static bool worldMesh(std::string_view name, const Color& tint, Mesh2D& out,
                          float pixelsPerUnit = 100.0f, Vector2 pivot = Vector2(0.5f, 0.5f));
    // Appends the image's triangles with its view box mapped onto `rect`.
    static void appendInRect(const VectorImageData& image, const Rect& rect, const Color& tint,
                             Mesh2D& out);
};

}  // namespace engine
