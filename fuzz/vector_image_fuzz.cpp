// Fuzzes the vector image reader and its tessellator with any text as an image file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/console.h"
#include "engine/render/vector_graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Console::setLevel(engine::LogLevel::None);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto image = engine::parseVectorImage("fuzz", text);
    if (image) {
        for (std::uint32_t index : image->indices) {
            if (index >= image->positions.size()) __builtin_trap();
        }
    }
    return 0;
}
