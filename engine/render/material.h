#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {

class RenderTexture;
class Texture2D;

// Render queues: lower draws first. Opaque geometry sorts front to back within a queue,
// the transparent queue and above back to front.
namespace RenderQueue {
inline constexpr int Geometry = 2000;
inline constexpr int Transparent = 3000;
}  // namespace RenderQueue

// One of the built-in shaders. Every unlit shader multiplies the "_Color" and
// "_TintColor" properties in (both white when unset); the others add vertex colours, the
// "_MainTex" texture (scaled by its texture scale) and alpha blending:
//   "Unlit/Color"        colour only
//   "Unlit/VertexColor"  vertex colours
//   "Unlit/Texture"      texture × vertex colours
//   "Unlit/Transparent"  texture × vertex colours, blended, no depth write, queue 3000
// and one lit shader, opaque (queue 2000), for meshes with normals:
//   "Lit/Diffuse"        "_Color" × "_ColourFill" × "_MainTex" (when set), times the
//                        light: "_AmbientColor" + "_LightColor" × max(0, n · l), where l
//                        points against "_LightDirection" (the way the one directional
//                        light shines, in world space). Vertices without a normal take
//                        the full light.
class Shader {
  public:
    // nullptr (with a warning) for an unknown name.
    static const Shader* find(std::string_view name);
    // A per-run integer for a property name: the same name gives the same id for the
    // whole run; ids of different names differ. Faster than names in hot paths.
    static int propertyToID(std::string_view name);

    const std::string& name() const { return name_; }
    bool usesVertexColor() const { return vertexColor_; }
    bool usesTexture() const { return texture_; }
    bool blends() const { return blend_; }
    bool writesDepth() const { return !blend_; }
    // Lit by the material's directional light and ambient colour (needs mesh normals).
    bool lit() const { return lit_; }
    int renderQueue() const { return blend_ ? RenderQueue::Transparent : RenderQueue::Geometry; }
    // Position in the built-in list (the backend's program index).
    int index() const { return index_; }

    Shader(std::string name, int index, bool vertexColor, bool texture, bool blend,
           bool lit = false)
        : name_(std::move(name)),
          index_(index),
          vertexColor_(vertexColor),
          texture_(texture),
          blend_(blend),
          lit_(lit) {}

  private:
    std::string name_;
    int index_;
    bool vertexColor_;
    bool texture_;
    bool blend_;
    bool lit_;
};

// A shader and its property values. Renderers hold materials by shared pointer: one
// material shared by many renderers, or a renderer's own copy (Renderer::material()).
class Material {
  public:
    static inline const int kColor = Shader::propertyToID("_Color");
    static inline const int kMainTex = Shader::propertyToID("_MainTex");
    static inline const int kTintColor = Shader::propertyToID("_TintColor");
    // The lit shader's properties.
    static inline const int kColourFill = Shader::propertyToID("_ColourFill");
    static inline const int kLightDirection = Shader::propertyToID("_LightDirection");
    static inline const int kLightColor = Shader::propertyToID("_LightColor");
    static inline const int kAmbientColor = Shader::propertyToID("_AmbientColor");
    // What the lit shader uses where they are not set (the direction is (1, -2, 1)
    // normalised: from above, left and the default camera's side).
    static const Vector3 kDefaultLightDirection;
    static const Color kDefaultAmbientColor;

    // A null shader becomes "Unlit/Color".
    explicit Material(const Shader* shader);
    static std::shared_ptr<Material> create(std::string_view shaderName);

    const Shader* shader() const { return shader_; }
    void setShader(const Shader* shader);
    std::string name;

    // The shader's queue unless set (-1 goes back to the shader's).
    int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : shader_->renderQueue(); }
    void setRenderQueue(int queue) { renderQueue_ = queue < 0 ? -1 : queue; }

    // Properties by name or id. Getters answer the neutral value when the property was
    // never set: white for "_Color", "_TintColor", "_ColourFill" and "_LightColor", the
    // defaults above for "_AmbientColor" and "_LightDirection", else a clear colour, 0, a
    // zero vector, null.
    void setColor(std::string_view name, const Color& value) {
        setColor(Shader::propertyToID(name), value);
    }
    void setColor(int id, const Color& value);
    Color getColor(std::string_view name) const { return getColor(Shader::propertyToID(name)); }
    Color getColor(int id) const;
    void setFloat(std::string_view name, float value) {
        setFloat(Shader::propertyToID(name), value);
    }
    void setFloat(int id, float value);
    float getFloat(std::string_view name) const { return getFloat(Shader::propertyToID(name)); }
    float getFloat(int id) const;
    void setVector(std::string_view name, const Vector4& value) {
        setVector(Shader::propertyToID(name), value);
    }
    void setVector(int id, const Vector4& value);
    Vector4 getVector(std::string_view name) const { return getVector(Shader::propertyToID(name)); }
    Vector4 getVector(int id) const;
    void setTexture(std::string_view name, std::shared_ptr<Texture2D> value) {
        setTexture(Shader::propertyToID(name), std::move(value));
    }
    void setTexture(int id, std::shared_ptr<Texture2D> value);
    const std::shared_ptr<Texture2D>& getTexture(std::string_view name) const {
        return getTexture(Shader::propertyToID(name));
    }
    const std::shared_ptr<Texture2D>& getTexture(int id) const;
    // A texture property may name a render texture instead of a picture: it is sampled as
    // the camera drawing into it left it (cameras with a target draw first in a frame).
    // Setting a picture or a render texture on a property replaces the other.
    void setRenderTexture(std::string_view name, std::shared_ptr<RenderTexture> value) {
        setRenderTexture(Shader::propertyToID(name), std::move(value));
    }
    void setRenderTexture(int id, std::shared_ptr<RenderTexture> value);
    const std::shared_ptr<RenderTexture>& getRenderTexture(std::string_view name) const {
        return getRenderTexture(Shader::propertyToID(name));
    }
    const std::shared_ptr<RenderTexture>& getRenderTexture(int id) const;
    // How often a texture property's picture repeats across the texture coordinates
    // ((1, 1) unless set): coordinates are multiplied by it before sampling, so (3, 1)
    // shows the picture three times along u on a texture that repeats (Texture2D's wrap
    // mode). Applies where the material's own texture is sampled.
    void setTextureScale(std::string_view name, const Vector2& scale) {
        setTextureScale(Shader::propertyToID(name), scale);
    }
    void setTextureScale(int id, const Vector2& scale);
    Vector2 getTextureScale(std::string_view name) const {
        return getTextureScale(Shader::propertyToID(name));
    }
    Vector2 getTextureScale(int id) const;
    bool hasProperty(int id) const;

    Color color() const { return getColor(kColor); }
    void setColor(const Color& value) { setColor(kColor, value); }
    const std::shared_ptr<Texture2D>& mainTexture() const { return getTexture(kMainTex); }
    void setMainTexture(std::shared_ptr<Texture2D> value) {
        setTexture(kMainTex, std::move(value));
    }
    const std::shared_ptr<RenderTexture>& mainRenderTexture() const {
        return getRenderTexture(kMainTex);
    }
    Vector2 mainTextureScale() const { return getTextureScale(kMainTex); }
    void setMainTextureScale(const Vector2& scale) { setTextureScale(kMainTex, scale); }

    // Distinct for every material made in the run: the sort key of batches.
    std::uint64_t id() const { return id_; }

    Material(const Material& other);
    Material& operator=(const Material&) = delete;

  private:
    enum class Kind : std::uint8_t { Color, Float, Vector, Texture };
    struct Property {
        int id;
        Kind kind;
        // The value; for a texture, its scale in x and y.
        Vector4 value;
        std::shared_ptr<Texture2D> texture;
        std::shared_ptr<RenderTexture> renderTexture;
    };
    Property* slot(int id, Kind kind);
    const Property* find(int id, Kind kind) const;

    const Shader* shader_;
    int renderQueue_ = -1;
    std::vector<Property> properties_;
    std::uint64_t id_;
};

}  // namespace engine
