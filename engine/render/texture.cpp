/*
 * Holds pixel pictures on the CPU side, a shared table of them by name, and the handles of
 * textures that cameras draw into. Revision numbers tie these to their GPU copies: a change of
 * pixels or size raises the number. Calls that need the backend go through the current render
 * system, which may be absent.
 */
#include "engine/render/texture.h"

#include <fmt/format.h>

#include <map>

#include "engine/core/console.h"
#include "engine/render/render_system.h"

namespace engine {

namespace {
// Textures start from a revision no other texture had, so a GPU copy kept under a freed
// texture's address is never taken for a new texture's.
std::uint64_t nextRevision() {
    // The first call returns 1048577 and the next 2097153, which leaves 1048576 numbers for one
    // texture's apply() calls before it reaches the start of the next.
    static std::uint64_t next = 1;
    next += 1u << 20;
    return next;
}

std::map<std::string, std::shared_ptr<Texture2D>>& spriteTable() {
    static std::map<std::string, std::shared_ptr<Texture2D>> table;
    return table;
}
}  // namespace

Texture2D::Texture2D() {
    image_.revision = nextRevision();
}

Texture2D::Texture2D(int width, int height) : Texture2D() {
    image_.width = std::max(width, 0);
    image_.height = std::max(height, 0);
    // Opaque white; a negative side has become 0 above, which gives an empty picture.
    image_.rgba.assign(static_cast<std::size_t>(image_.width) * image_.height * 4, 255);
}

bool Texture2D::setPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    // Signs are tested first, because a negative side cast to size_t would become a huge number.
    if (width < 0 || height < 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        Console::warning(fmt::format("[Texture2D] Refused pixels: {} bytes for {} x {}",
                                     rgba.size(), width, height));
        return false;
    }
    image_.width = width;
    image_.height = height;
    image_.rgba = std::move(rgba);
    apply();
    return true;
}

void Texture2D::apply() {
    ++image_.revision;
}

void Sprites::add(const std::string& name, std::shared_ptr<Texture2D> texture) {
    if (texture) {
        spriteTable()[name] = std::move(texture);
    } else {
        spriteTable().erase(name);
    }
}

std::shared_ptr<Texture2D> Sprites::find(const std::string& name) {
    auto& table = spriteTable();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

void Sprites::clear() {
    spriteTable().clear();
}

// Starts at 1 x 1, so a size that setSize refuses still leaves a valid one; a refused depth
// likewise leaves the default of 24.
RenderTexture::RenderTexture(int width, int height, int depthBits) : width_(1), height_(1) {
    setSize(width, height);
    if (depthBits == 0 || depthBits == 16 || depthBits == 24) {
        depth_ = depthBits;
    } else {
        Console::warning(fmt::format(
            "[RenderTexture] A depth buffer has 0, 16 or 24 bits, not {}; 24 taken", depthBits));
    }
}

RenderTexture::~RenderTexture() {
    // The backend files its copy under this address, so it must drop it before the address can be
    // used again.
    if (RenderSystem* system = RenderSystem::current()) system->backend().forget(this);
}

void RenderTexture::release() {
    if (RenderSystem* system = RenderSystem::current()) system->backend().forget(this);
    created_ = false;
    ++revision_;
}

bool RenderTexture::setSize(int width, int height) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192) {
        Console::warning(fmt::format("[RenderTexture] Refused size {} x {}", width, height));
        return false;
    }
    width_ = width;
    height_ = height;
    ++revision_;
    return true;
}

bool RenderTexture::readPixels(std::vector<std::uint8_t>& rgba) const {
    // Emptied first, so the early return below leaves no old pixels with the caller.
    rgba.clear();
    RenderSystem* system = RenderSystem::current();
    if (system == nullptr) {
        Console::warning("[RenderTexture] readPixels: no render system");
        return false;
    }
    return system->backend().readPixels(this, width_, height_, rgba);
}

}  // namespace engine
