// The dinosaur terrarium's recorded-sound reader on arbitrary bytes: it must never read
// past the data or crash; a refused file gives no sounds, and an accepted one writes back
// to the same bytes.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "games/drevin/dinosaur_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Drevin::DrevinDinosaurDataObject;
    DrevinDinosaurDataObject::Import imported = DrevinDinosaurDataObject::ImportSounds(data, size);
    if (!imported.ok()) {
        if (!imported.sounds.empty()) std::abort();
        return 0;
    }
    DrevinDinosaurDataObject dino;
    dino.Sounds = std::move(imported.sounds);
    const auto again = dino.ExportSounds();
    if (!again || *again != std::vector<std::uint8_t>(data, data + size)) std::abort();
    return 0;
}
