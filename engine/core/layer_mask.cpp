/*
 * Keeps one process-wide table of 32 layer names and turns names into layer numbers and bit masks.
 * Lookups and renames share that table, so a name given by setLayerName() counts from the next
 * nameToLayer() or getMask() call on.
 */
#include "engine/core/layer_mask.h"

#include <array>

#include "engine/core/console.h"

namespace engine {

namespace {
std::array<std::string, LayerMask::kLayerCount>& names() {
    static std::array<std::string, LayerMask::kLayerCount> table = [] {
        std::array<std::string, LayerMask::kLayerCount> t;
        t[0] = "Default";
        t[1] = "TransparentFX";
        t[2] = "Ignore Raycast";
        t[4] = "Water";
        t[5] = "UI";
        return t;
    }();
    return table;
}
}  // namespace

int LayerMask::nameToLayer(std::string_view name) {
    // Unnamed slots hold empty text, so without this check an empty name would match the first of
    // them, layer 3 at the start.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i) {
        if (names()[static_cast<std::size_t>(i)] == name) return i;
    }
    return -1;
}

std::string LayerMask::layerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return names()[static_cast<std::size_t>(layer)];
}

void LayerMask::setLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kLayerCount) {
        Console::error("[LayerMask] Layer " + std::to_string(layer) + " is out of range 0..31");
        return;
    }
    names()[static_cast<std::size_t>(layer)] = std::move(name);
}

std::uint32_t LayerMask::getMask(std::initializer_list<std::string_view> list) {
    std::uint32_t mask = 0;
    for (std::string_view n : list) {
        const int layer = nameToLayer(n);
        // "Water" and "UI" give 0x10 | 0x20 = 0x30. The -1 of an unknown name must not reach the
        // shift, where a negative count is undefined.
        if (layer >= 0) mask |= 1u << layer;
    }
    return mask;
}

}  // namespace engine
