#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/text_asset.h"

namespace engine {

// A downloadable archive of named text assets. The format (all integers little-endian):
//
//   header   4 bytes "ARCA", u16 format version (1), u16 reserved (0), u32 asset count
//   assets   per asset: u32 name length, the name (UTF-8, not empty, unique),
//            u32 text length, the text (UTF-8)
//
// Nothing may follow the last asset. The reader checks every length against the bytes
// left before it reads, and refuses a wrong magic, another version, a reserved field that is not 0,
// more than kMaxAssets assets, a name longer than kMaxNameLength, an empty or repeated name, an
// archive larger than kMaxArchiveSize, a short read or trailing bytes, with a reason.
class AssetArchive {
  public:
    static constexpr std::uint16_t kFormatVersion = 1;
    static constexpr std::uint32_t kMaxAssets = 4096;
    static constexpr std::uint32_t kMaxNameLength = 1024;
    static constexpr std::size_t kMaxArchiveSize = 16u * 1024u * 1024u;

    AssetArchive() = default;

    // The archive in bytes, or none with the reason in error.
    static std::optional<AssetArchive> read(std::span<const std::uint8_t> bytes,
                                            std::string* error = nullptr);
    // The bytes of an archive of these assets (tests and tools build archives with it).
    static std::vector<std::uint8_t> write(const std::vector<TextAsset>& assets);

    // The text asset of that name; none when the archive holds none.
    std::optional<TextAsset> loadAsset(std::string_view name) const;
    const std::vector<TextAsset>& assets() const { return assets_; }
    // "AssetArchive(<count> assets, <bytes> bytes)".
    std::string description() const;
    // Drops the assets; assets already loaded from it stay valid (they are copies).
    void unload() { assets_.clear(); }

  private:
    std::vector<TextAsset> assets_;
    std::size_t size_ = 0;
};

}  // namespace engine
