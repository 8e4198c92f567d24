/*
 * Holds the table of built-in shaders, the registry that turns property names into integer ids,
 * and the property list of each material. Setters go through slot(), which finds or adds the entry
 * for an id. Typed getters go through find() and fall back to a default when it gives null. An id
 * has at most one entry in a material, and that entry has one kind at a time.
 */
#include "engine/render/material.h"

#include <fmt/format.h>

#include <array>
#include <map>

#include "engine/core/console.h"
#include "engine/render/texture.h"

namespace engine {

namespace {
// Shader pointers handed out point into this static array, so they stay valid for the run. Each
// index argument must match the entry's position, and entry 0 is the fallback for a null shader.
const std::array<Shader, 5>& builtInShaders() {
    static const std::array<Shader, 5> shaders{
        Shader("Unlit/Color", 0, false, false, false),
        Shader("Unlit/VertexColor", 1, true, false, false),
        Shader("Unlit/Texture", 2, true, true, false),
        Shader("Unlit/Transparent", 3, true, true, true),
        Shader("Lit/Diffuse", 4, false, true, false, true),
    };
    return shaders;
}

std::uint64_t nextMaterialId() {
    static std::uint64_t next = 0;
    return ++next;
}

// The texture getters return references, so "not set" needs a null pointer object that outlives
// the call.
const std::shared_ptr<Texture2D> kNoTexture;
const std::shared_ptr<RenderTexture> kNoRenderTexture;
}  // namespace

const Shader* Shader::find(std::string_view name) {
    for (const Shader& s : builtInShaders()) {
        if (s.name() == name) return &s;
    }
    Console::warning(fmt::format("[Shader] No built-in shader \"{}\"", name));
    return nullptr;
}

int Shader::propertyToID(std::string_view name) {
    // Local to the function so that it is built on first use: the static ids in material.h call
    // this during static initialisation. Nothing is erased, so size() + 1 is always a new id: the
    // first name gets 1, the second 2.
    static std::map<std::string, int, std::less<>> ids;
    auto it = ids.find(name);
    if (it != ids.end()) return it->second;
    const int id = static_cast<int>(ids.size()) + 1;
    ids.emplace(std::string(name), id);
    return id;
}

const Vector3 Material::kDefaultLightDirection = Vector3(1, -2, 1).normalized();
const Color Material::kDefaultAmbientColor = Color(0.2f, 0.2f, 0.2f, 1.0f);

Material::Material(const Shader* shader)
    : shader_(shader != nullptr ? shader : &builtInShaders()[0]), id_(nextMaterialId()) {}

// The property list is copied but its textures stay shared. The copy takes a fresh id, so batches
// sorted by id keep it apart from its source.
Material::Material(const Material& other)
    : name(other.name),
      shader_(other.shader_),
      renderQueue_(other.renderQueue_),
      properties_(other.properties_),
      id_(nextMaterialId()) {}

std::shared_ptr<Material> Material::create(std::string_view shaderName) {
    // An unknown name still gives a usable material: find() returns null and the constructor picks
    // "Unlit/Color", while the name keeps what was asked for.
    auto material = std::make_shared<Material>(Shader::find(shaderName));
    material->name = std::string(shaderName);
    return material;
}

void Material::setShader(const Shader* shader) {
    // Null is ignored here, so shader_ is never null and renderQueue() can dereference it.
    if (shader != nullptr) shader_ = shader;
}

// The pointer is good only until the next new property, since push_back may move the list.
Material::Property* Material::slot(int id, Kind kind) {
    // A texture's value is its scale, (1, 1) until set.
    const Vector4 initial = kind == Kind::Texture ? Vector4(1, 1, 0, 0) : Vector4();
    for (Property& p : properties_) {
        if (p.id == id) {
            if (p.kind != kind) {
                // A change of kind starts afresh: setFloat on an id that held a texture drops the
                // texture and its scale.
                p = Property{id, kind, initial, nullptr, nullptr};
            }
            return &p;
        }
    }
    properties_.push_back(Property{id, kind, initial, nullptr, nullptr});
    return &properties_.back();
}

const Material::Property* Material::find(int id, Kind kind) const {
    for (const Property& p : properties_) {
        // A value stored as another kind counts as unset, though hasProperty() still answers true
        // for it.
        if (p.id == id) return p.kind == kind ? &p : nullptr;
    }
    return nullptr;
}

bool Material::hasProperty(int id) const {
    for (const Property& p : properties_) {
        if (p.id == id) return true;
    }
    return false;
}

void Material::setColor(int id, const Color& value) {
    slot(id, Kind::Color)->value = value.toVector4();
}

Color Material::getColor(int id) const {
    const Property* p = find(id, Kind::Color);
    if (p != nullptr) return Color(p->value);
    // These are factors in a product, so white leaves the result unchanged.
    if (id == kColor || id == kTintColor || id == kColourFill || id == kLightColor)
        return Color::white;
    return id == kAmbientColor ? kDefaultAmbientColor : Color::clear;
}

void Material::setFloat(int id, float value) {
    slot(id, Kind::Float)->value = Vector4(value, 0, 0, 0);
}

float Material::getFloat(int id) const {
    const Property* p = find(id, Kind::Float);
    return p == nullptr ? 0.0f : p->value.x;
}

void Material::setVector(int id, const Vector4& value) {
    slot(id, Kind::Vector)->value = value;
}

Vector4 Material::getVector(int id) const {
    const Property* p = find(id, Kind::Vector);
    if (p != nullptr) return p->value;
    return id == kLightDirection ? Vector4(kDefaultLightDirection) : Vector4();
}

void Material::setTexture(int id, std::shared_ptr<Texture2D> value) {
    Property* p = slot(id, Kind::Texture);
    // The scale in value survives a swap of texture.
    p->texture = std::move(value);
    p->renderTexture.reset();
}

void Material::setRenderTexture(int id, std::shared_ptr<RenderTexture> value) {
    Property* p = slot(id, Kind::Texture);
    p->renderTexture = std::move(value);
    p->texture.reset();
}

const std::shared_ptr<RenderTexture>& Material::getRenderTexture(int id) const {
    const Property* p = find(id, Kind::Texture);
    return p == nullptr ? kNoRenderTexture : p->renderTexture;
}

void Material::setTextureScale(int id, const Vector2& scale) {
    Property* p = slot(id, Kind::Texture);
    p->value.x = scale.x;
    p->value.y = scale.y;
}

Vector2 Material::getTextureScale(int id) const {
    const Property* p = find(id, Kind::Texture);
    return p == nullptr ? Vector2(1, 1) : Vector2(p->value.x, p->value.y);
}

const std::shared_ptr<Texture2D>& Material::getTexture(int id) const {
    const Property* p = find(id, Kind::Texture);
    return p == nullptr ? kNoTexture : p->texture;
}

}  // namespace engine
