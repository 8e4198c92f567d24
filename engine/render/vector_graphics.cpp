/*
 * Turns JSON descriptions of filled shapes into coloured triangles and keeps the results by name.
 * A file passes a size check, is parsed, and has its shapes added one by one to shared position,
 * colour and index lists; polygons are ear-clipped, while circles and rounded rectangles become
 * fans. Lookups and name listings first load the assets folder once, into a library shared by the
 * whole process. Drawing then only scales the stored positions into a target rectangle and appends
 * them to a mesh.
 */
#include "engine/render/vector_graphics.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <set>
#include <sstream>

#include "engine/core/console.h"
#include "engine/core/text_asset.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Twice the signed area of triangle abc: positive when c lies left of the line from a to b, 0 when
// the three are in line. For (0, 0), (4, 0), (0, 4) it gives 16. Differences are taken in double
// to keep the sign reliable for close float coordinates.
double cross(const Vector2& a, const Vector2& b, const Vector2& c) {
    return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
           (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
}

int sign(double v) {
    return (v > 0.0) - (v < 0.0);
}

// Tests only the bounding box of ab, so it is an answer about the segment only when p is already
// known to lie on the line through a and b.
bool onSegment(const Vector2& a, const Vector2& b, const Vector2& p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// Whether segments ab and cd share any point.
bool segmentsMeet(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d) {
    int d1 = sign(cross(a, b, c));
    int d2 = sign(cross(a, b, d));
    int d3 = sign(cross(c, d, a));
    int d4 = sign(cross(c, d, b));
    // A proper crossing: the ends of each segment lie strictly on opposite sides of the other.
    if (d1 != d2 && d3 != d4 && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0) return true;
    // A zero means an end lies on the other segment's line. The box test then tells touching or
    // overlapping segments from ones that are merely in line: (0, 0)-(1, 0) and (2, 0)-(3, 0) do
    // not meet.
    return (d1 == 0 && onSegment(a, b, c)) || (d2 == 0 && onSegment(a, b, d)) ||
           (d3 == 0 && onSegment(c, d, a)) || (d4 == 0 && onSegment(c, d, b));
}

bool insideTriangle(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& p) {
    // Counter-clockwise triangle; points on an edge count as inside.
    return cross(a, b, p) >= 0.0 && cross(b, c, p) >= 0.0 && cross(c, a, p) >= 0.0;
}

// `ok` carries the outcome, because the white returned on failure is also a valid colour.
Color parseColor(const std::string& text, bool& ok) {
    ok = false;
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return Color::white;
    float c[4] = {0, 0, 0, 1};
    // i takes 1, 3, 5 and, with alpha, 7, so i / 2 is the channel 0 to 3. "80" gives 8 * 16 + 0 =
    // 128, stored as 128 / 255. Without the last pair alpha keeps its initial 1.
    for (std::size_t i = 1; i < text.size(); i += 2) {
        int v = 0;
        for (std::size_t k = i; k < i + 2; ++k) {
            char ch = text[k];
            int d = ch >= '0' && ch <= '9'   ? ch - '0'
                    : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                    : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                             : -1;
            if (d < 0) return Color::white;
            v = v * 16 + d;
        }
        c[i / 2] = static_cast<float>(v) / 255.0f;
    }
    ok = true;
    return Color(c[0], c[1], c[2], c[3]);
}

// Numbers of a shape: each must be a JSON number whose float value is finite.
bool readNumber(const Json& j, float& out) {
    if (!j.is_number()) return false;
    // The finite test comes after narrowing: 1e300 is finite as a double but not as a float, and
    // must not reach the geometry.
    out = static_cast<float>(j.get<double>());
    return std::isfinite(out);
}

bool readPoint(const Json& j, Vector2& out) {
    return j.is_array() && j.size() == 2 && readNumber(j[0], out.x) && readNumber(j[1], out.y);
}

bool readRect(const Json& j, Rect& out) {
    return j.is_array() && j.size() == 4 && readNumber(j[0], out.x) && readNumber(j[1], out.y) &&
           readNumber(j[2], out.width) && readNumber(j[3], out.height);
}

// Joins the centre to each edge of the ring, giving as many triangles as ring points. The ring
// must run counter-clockwise and be visible from the centre, or triangles would turn over or
// overlap.
void appendFan(const Vector2& center, const std::vector<Vector2>& ring, const Color& color,
               VectorImageData& image) {
    const auto base = static_cast<std::uint32_t>(image.positions.size());
    image.positions.push_back(center);
    image.colors.push_back(color);
    for (const Vector2& p : ring) {
        image.positions.push_back(p);
        image.colors.push_back(color);
    }
    const auto n = static_cast<std::uint32_t>(ring.size());
    for (std::uint32_t i = 0; i < n; ++i) {
        // The modulo closes the ring: with 4 points the last triangle is base, base + 4, base + 1.
        image.indices.insert(image.indices.end(), {base, base + 1 + i, base + 1 + (i + 1) % n});
    }
}

// One shape into the image; an empty answer on success, else what is wrong with it.
std::string addShape(const Json& shape, VectorImageData& image) {
    if (!shape.is_object()) return "is not an object";
    auto kindIt = shape.find("kind");
    if (kindIt == shape.end() || !kindIt->is_string()) return "has no \"kind\"";
    const std::string kind = kindIt->get<std::string>();
    Color color = Color::white;
    if (auto it = shape.find("color"); it != shape.end()) {
        bool ok = it->is_string();
        if (ok) color = parseColor(it->get<std::string>(), ok);
        if (!ok) return "has a bad \"color\" (expected \"#RRGGBB\" or \"#RRGGBBAA\")";
    }

    if (kind == "polygon") {
        auto it = shape.find("points");
        if (it == shape.end() || !it->is_array()) return "polygon has no \"points\" list";
        if (it->size() < 3) {
            return fmt::format("polygon has too few points ({}, at least 3)", it->size());
        }
        if (it->size() > kMaxPolygonPoints) {
            return fmt::format("polygon has too many points ({}, at most {})", it->size(),
                               kMaxPolygonPoints);
        }
        std::vector<Vector2> points(it->size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (!readPoint((*it)[i], points[i])) {
                return fmt::format("polygon point {} is not two finite numbers", i);
            }
        }
        // Taken before the points are appended, so that index base + i will name point i.
        const auto base = static_cast<std::uint32_t>(image.positions.size());
        // Runs before any position is stored, so a refused polygon leaves the lists as they were.
        if (!tessellatePolygon(points, base, image.indices)) {
            return "polygon is not simple (fewer than 3 distinct corners, no area, or crossing "
                   "edges)";
        }
        // Repeated points are stored too, although no triangle uses them; leaving them out would
        // shift the numbers the indices were built on.
        for (const Vector2& p : points) {
            image.positions.push_back(p);
            image.colors.push_back(color);
        }
        return {};
    }
    if (kind == "circle") {
        Vector2 center;
        float radius = 0.0f;
        auto c = shape.find("center");
        auto r = shape.find("radius");
        if (c == shape.end() || !readPoint(*c, center)) {
            return "circle \"center\" is not two finite numbers";
        }
        if (r == shape.end() || !readNumber(*r, radius) || radius <= 0.0f) {
            return "circle \"radius\" is not a finite number above 0";
        }
        std::vector<Vector2> ring(kCircleSegments);
        // Steps of 7.5° for 48 segments. The point at 360° is not made, since it would repeat the
        // first and the fan closes by itself.
        for (int i = 0; i < kCircleSegments; ++i) {
            double a = 2.0 * std::numbers::pi * i / kCircleSegments;
            ring[i] = Vector2(center.x + radius * static_cast<float>(std::cos(a)),
                              center.y + radius * static_cast<float>(std::sin(a)));
        }
        appendFan(center, ring, color, image);
        return {};
    }
    if (kind == "roundedRect") {
        Rect rect;
        float radius = 0.0f;
        auto rr = shape.find("rect");
        if (rr == shape.end() || !readRect(*rr, rect) || rect.width <= 0.0f ||
            rect.height <= 0.0f) {
            return "roundedRect \"rect\" is not [x, y, width, height] with a size above 0";
        }
        if (auto r = shape.find("radius"); r != shape.end()) {
            if (!readNumber(*r, radius) || radius < 0.0f) {
                return "roundedRect \"radius\" is not a finite number of at least 0";
            }
        }
        // A larger radius would make the corner arcs overlap: a 60 x 40 rectangle asked for radius
        // 50 gets 20.
        radius = std::min(radius, 0.5f * std::min(rect.width, rect.height));
        std::vector<Vector2> ring;
        // Square corners need one point each; the arc loop would put nine equal points on a corner
        // and fill the fan with empty triangles.
        if (radius <= 0.0f) {
            ring = {rect.min(), Vector2(rect.xMax(), rect.y), rect.max(),
                    Vector2(rect.x, rect.yMax())};
        } else {
            // Corner centres counter-clockwise from the bottom-right, each turning 90°.
            const Vector2 centres[4] = {
                Vector2(rect.xMax() - radius, rect.y + radius),
                Vector2(rect.xMax() - radius, rect.yMax() - radius),
                Vector2(rect.x + radius, rect.yMax() - radius),
                Vector2(rect.x + radius, rect.y + radius),
            };
            for (int corner = 0; corner < 4; ++corner) {
                // Both ends of the arc are included, so 8 segments give 9 points a corner and 36
                // in all. The straight sides are the ring edges from one corner's last point to
                // the next one's first.
                for (int k = 0; k <= kCornerSegments; ++k) {
                    // Corner 0 sweeps from -90° to 0°, corner 1 from 0° to 90°, and so on, which
                    // keeps the whole ring counter-clockwise.
                    double a = std::numbers::pi * 0.5 * (corner - 1) +
                               std::numbers::pi * 0.5 * k / kCornerSegments;
                    ring.emplace_back(centres[corner].x + radius * static_cast<float>(std::cos(a)),
                                      centres[corner].y + radius * static_cast<float>(std::sin(a)));
                }
            }
        }
        appendFan(rect.center(), ring, color, image);
        return {};
    }
    return fmt::format("has an unknown kind \"{}\" (polygon, circle or roundedRect)", kind);
}

// The transparent comparator lets a string_view be looked up without building a string. Map nodes
// do not move, so a pointer handed out by get() survives the adding of other names. `warned` holds
// the unknown names already reported.
struct Library {
    std::map<std::string, VectorImageData, std::less<>> images;
    std::set<std::string, std::less<>> warned;
    bool loaded = false;
};

Library& library() {
    static Library l;
    return l;
}

void ensureLoaded() {
    Library& l = library();
    if (l.loaded) return;
    // Set whatever the load brings, so a missing folder is not searched for again at each lookup.
    // An image added before the first lookup is replaced by a folder file of the same name; one
    // added afterwards replaces the file's.
    l.loaded = true;
    const std::string folder = Assets::path("vector");
    if (!folder.empty() && std::filesystem::is_directory(folder)) VectorLibrary::loadFolder(folder);
}

}  // namespace

// Works on a list of point numbers rather than points, so repeats and flat corners can be dropped
// while the output still refers to the caller's numbering. The checks come first because clipping
// relies on a simple, counter-clockwise outline. Comparing the edges pairwise takes quadratic
// time, and clipping can take cubic time, so callers should bound the point count.
bool tessellatePolygon(std::span<const Vector2> points, std::uint32_t base,
                       std::vector<std::uint32_t>& indices) {
    // Corners without repeats (a closing point equal to the first one included).
    std::vector<std::uint32_t> v;
    v.reserve(points.size());
    for (std::uint32_t i = 0; i < points.size(); ++i) {
        // Only neighbours are compared; equal corners further apart make the outline touch itself,
        // which the edge test below refuses.
        if (!v.empty() && points[v.back()] == points[i]) continue;
        v.push_back(i);
    }
    while (v.size() > 1 && points[v.front()] == points[v.back()]) v.pop_back();
    const std::size_t n = v.size();
    if (n < 3) return false;

    // Shoelace sum, twice the signed area: positive for counter-clockwise. The sign decides the
    // reversal further down.
    double area2 = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2& a = points[v[i]];
        const Vector2& b = points[v[(i + 1) % n]];
        area2 += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    // The second test also stops NaN and infinite coordinates, which would make the later sign
    // tests meaningless.
    if (area2 == 0.0 || !std::isfinite(area2)) return false;
    // Simple: no two edges meet except neighbours at their shared corner.
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            // Neighbouring edges share a corner and would always be reported as meeting; the
            // second condition covers the last edge and the first. In a triangle all pairs are
            // neighbours, so nothing is compared.
            if (j == i + 1 || (i == 0 && j == n - 1)) continue;
            if (segmentsMeet(points[v[i]], points[v[(i + 1) % n]], points[v[j]],
                             points[v[(j + 1) % n]])) {
                return false;
            }
        }
    }
    // From here on a positive cross product means a convex corner, and the triangles come out
    // counter-clockwise for either input winding.
    if (area2 < 0.0) std::reverse(v.begin(), v.end());

    // Where this polygon's output begins, so that a failure can take back its triangles without
    // touching earlier ones.
    const std::size_t first = indices.size();
    // Each pass cuts one ear or drops one flat corner, or fails, so the loop ends. For (0, 0), (5,
    // 0), (10, 0), (10, 10), (0, 10) it cuts 4, 0, 1 and then 4, 1, 2, and leaves 2, 3, 4: areas
    // 25, 25 and 50, together the full 100.
    while (v.size() > 3) {
        const std::size_t m = v.size();
        bool clipped = false;
        for (std::size_t i = 0; i < m && !clipped; ++i) {
            // Adding m before subtracting keeps the unsigned index from wrapping below zero at i =
            // 0.
            const std::uint32_t ip = v[(i + m - 1) % m];
            const std::uint32_t ic = v[i];
            const std::uint32_t in = v[(i + 1) % m];
            const Vector2& a = points[ip];
            const Vector2& b = points[ic];
            const Vector2& c = points[in];
            if (cross(a, b, c) <= 0.0) continue;  // reflex or flat
            bool ear = true;
            // A corner is an ear only if no other remaining corner lies in or on its triangle;
            // otherwise the cut could run outside the polygon or through that corner.
            for (std::uint32_t k : v) {
                if (k == ip || k == ic || k == in) continue;
                if (insideTriangle(a, b, c, points[k])) {
                    ear = false;
                    break;
                }
            }
            if (!ear) continue;
            indices.insert(indices.end(), {base + ip, base + ic, base + in});
            // Erasing shifts the later corners, so the search ends here and starts again on the
            // shorter list.
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        if (clipped) continue;
        // No ear: drop a corner that lies on the line of its neighbours, which adds no area.
        bool dropped = false;
        for (std::size_t i = 0; i < m; ++i) {
            if (cross(points[v[(i + m - 1) % m]], points[v[i]], points[v[(i + 1) % m]]) == 0.0) {
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
                dropped = true;
                break;
            }
        }
        if (!dropped) {
            indices.resize(first);
            return false;
        }
    }
    // The last three may be in line after the cuts; they then cover no area, and the polygon still
    // counts as done.
    if (cross(points[v[0]], points[v[1]], points[v[2]]) != 0.0) {
        indices.insert(indices.end(), {base + v[0], base + v[1], base + v[2]});
    }
    return true;
}

std::optional<VectorImageData> parseVectorImage(std::string_view name, std::string_view json) {
    auto refuse = [&](const std::string& why) {
        Console::error(fmt::format("[VectorImage] \"{}\" refused: {}", name, why));
        return std::nullopt;
    };
    if (json.size() > kMaxVectorFileBytes) {
        return refuse(
            fmt::format("{} bytes, over the limit of {}", json.size(), kMaxVectorFileBytes));
    }
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // tested next.
    Json doc = Json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return refuse("not a JSON object");
    VectorImageData image;
    image.name = std::string(name);
    auto vb = doc.find("viewBox");
    // A size above 0 is required because appendInRect divides by it.
    if (vb == doc.end() || !readRect(*vb, image.viewBox) || image.viewBox.width <= 0.0f ||
        image.viewBox.height <= 0.0f) {
        return refuse("\"viewBox\" is not [x, y, width, height] with a size above 0");
    }
    auto shapes = doc.find("shapes");
    // The list must exist but may be empty, which gives an image without triangles.
    if (shapes == doc.end() || !shapes->is_array()) return refuse("no \"shapes\" list");
    for (std::size_t i = 0; i < shapes->size(); ++i) {
        // Sizes before the shape, to which a failed one is rolled back. Colours need no mark of
        // their own, as they grow in step with positions.
        const std::size_t positions = image.positions.size();
        const std::size_t indices = image.indices.size();
        std::string fault = addShape((*shapes)[i], image);
        if (fault.empty()) {
            ++image.shapeCount;
            continue;
        }
        image.positions.resize(positions);
        image.colors.resize(positions);
        image.indices.resize(indices);
        Console::error(
            fmt::format("[VectorImage] \"{}\" shape {}: {}: shape skipped", name, i, fault));
    }
    return image;
}

// The pointer leads into the library, and a later add() of the same name changes the image it
// points to.
const VectorImageData* VectorLibrary::get(std::string_view name) {
    ensureLoaded();
    Library& l = library();
    auto it = l.images.find(name);
    if (it != l.images.end()) return &it->second;
    // insert() reports true only the first time, so repeated lookups in a frame loop do not flood
    // the log.
    if (l.warned.insert(std::string(name)).second) {
        Console::warning(fmt::format("[VectorImage] No vector image \"{}\"", name));
    }
    return nullptr;
}

bool VectorLibrary::loadFile(const std::string& path) {
    // "icons/star.json" is stored as "star", so files of the same name in different folders
    // replace each other.
    const std::string name = std::filesystem::path(path).stem().string();
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        Console::error(fmt::format("[VectorImage] \"{}\" refused: {} cannot be read", name, path));
        return false;
    }
    if (size > kMaxVectorFileBytes) {
        Console::error(fmt::format("[VectorImage] \"{}\" refused: {} bytes, over the limit of {}",
                                   name, size, kMaxVectorFileBytes));
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Catches a file that cannot be opened. An empty file passes here and is refused by the parser
    // as not a JSON object.
    if (!in) {
        Console::error(fmt::format("[VectorImage] \"{}\" refused: {} cannot be read", name, path));
        return false;
    }
    std::optional<VectorImageData> image = parseVectorImage(name, text.str());
    if (!image) return false;
    add(std::move(*image));
    return true;
}

int VectorLibrary::loadFolder(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        // Subfolders are not entered, and the extension must match in case.
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            files.push_back(entry.path().string());
        }
    }
    if (ec) {
        Console::error(fmt::format("[VectorImage] Folder {} cannot be read", folder));
        return 0;
    }
    // Directory order is unspecified; sorting makes the order of loading and of log lines
    // repeatable.
    std::sort(files.begin(), files.end());
    int loaded = 0;
    for (const std::string& f : files) loaded += loadFile(f) ? 1 : 0;
    return loaded;
}

// Stores the image unchecked: the caller must supply a view box with a size above 0 and one colour
// per position, on which appendInRect relies.
void VectorLibrary::add(VectorImageData image) {
    Library& l = library();
    // The key is a copy, so the stored image keeps its own name as well.
    std::string name = image.name;
    l.images[std::move(name)] = std::move(image);
}

std::vector<std::string> VectorLibrary::names() {
    ensureLoaded();
    std::vector<std::string> out;
    for (const auto& [name, image] : library().images) out.push_back(name);
    return out;
}

void VectorLibrary::appendInRect(const VectorImageData& image, const Rect& rect, const Color& tint,
                                 Mesh2D& out) {
    // The axes scale separately, so a rectangle of other proportions stretches the image. A 400 x
    // 120 view box at the origin in Rect(-2, -0.6, 4, 1.2) gives 0.01 for both, and its corner
    // (400, 120) lands on (2, 0.6).
    const float sx = rect.width / image.viewBox.width;
    const float sy = rect.height / image.viewBox.height;
    // The mesh may already hold vertices, so the image's indices are moved past them.
    const auto base = static_cast<std::uint32_t>(out.vertices.size());
    out.vertices.reserve(out.vertices.size() + image.positions.size());
    for (std::size_t i = 0; i < image.positions.size(); ++i) {
        const Vector2& p = image.positions[i];
        out.vertices.push_back(
            {Vector2(rect.x + (p.x - image.viewBox.x) * sx, rect.y + (p.y - image.viewBox.y) * sy),
             Vector2(0.0f, 0.0f), image.colors[i] * tint});
    }
    out.indices.reserve(out.indices.size() + image.indices.size());
    for (std::uint32_t index : image.indices) out.indices.push_back(base + index);
}

bool VectorLibrary::worldMesh(std::string_view name, const Color& tint, Mesh2D& out,
                              float pixelsPerUnit, Vector2 pivot) {
    const VectorImageData* image = get(name);
    if (image == nullptr) return false;
    // The finite test is needed for NaN, which would slip through the comparison with 0.
    if (!std::isfinite(pixelsPerUnit) || pixelsPerUnit <= 0.0f) {
        Console::warning(
            fmt::format("[VectorImage] \"{}\": pixels per unit must be above 0; using 100", name));
        pixelsPerUnit = 100.0f;
    }
    const float w = image->viewBox.width / pixelsPerUnit;
    const float h = image->viewBox.height / pixelsPerUnit;
    // The pivot becomes the origin: at (0.5, 0.5) a mesh 4 units wide starts at x = -2, at (0, 0)
    // its lower left corner is the origin.
    appendInRect(*image, Rect(-pivot.x * w, -pivot.y * h, w, h), tint, out);
    return true;
}

}  // namespace engine
