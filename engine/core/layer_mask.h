#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// Layers are 0..31 (GameObject::layer); a mask has bit n set for layer n. Layer names
// are process-wide: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water",
// 5 "UI" are named from the start; games name the others with setLayerName().
class LayerMask {
  public:
    static constexpr int kLayerCount = 32;
    static constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
    // Every layer except "Ignore Raycast": the default mask of ray casts and overlaps.
    static constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << 2);

    constexpr LayerMask() = default;
    constexpr LayerMask(std::uint32_t value_) : value(value_) {}
    constexpr operator std::uint32_t() const { return value; }

    constexpr bool contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && (value & (1u << layer)) != 0;
    }

    // -1 for a name no layer bears.
    static int nameToLayer(std::string_view name);
    // Empty text for an unnamed layer or one out of range.
    static std::string layerToName(int layer);
    // Names layer 0..31; other layers are refused with an error.
    static void setLayerName(int layer, std::string name);
    // The mask of the named layers; unknown names are skipped.
    static std::uint32_t getMask(std::initializer_list<std::string_view> names);

    std::uint32_t value = 0;
};

}  // namespace engine
