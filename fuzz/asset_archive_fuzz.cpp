// The asset-archive reader on arbitrary bytes: it must never crash or read out of bounds,
// and an archive it accepts must write back to the very same bytes.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "engine/core/asset_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::string error;
    std::optional<engine::AssetArchive> archive = engine::AssetArchive::read(bytes, &error);
    if (!archive) {
        if (error.empty()) std::abort();  // every refusal names its reason
        return 0;
    }
    const std::vector<std::uint8_t> again = engine::AssetArchive::write(archive->assets());
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    for (const engine::TextAsset& asset : archive->assets()) {
        if (!archive->loadAsset(asset.name())) std::abort();
    }
    return 0;
}
