#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// PNG files of RGBA8 pictures, rows bottom-up in memory (as the renderer reads them).
struct Png {
    // Writes through a temporary file beside `path`, then renames it over `path`, so a
    // reader never sees half a file. False (with an error line) when it could not.
    static bool writeAtomically(const std::string& path, int width, int height,
                                const std::vector<std::uint8_t>& rgba);
    // Any PNG, converted to RGBA8. False (with a warning) for a missing or bad file.
    static bool read(const std::string& path, int& width, int& height,
                     std::vector<std::uint8_t>& rgba);
    // A PNG held in memory, converted to RGBA8. False (rgba empty) for bytes that are not
    // a whole PNG, or whose width or height is 0 or above maxSide (checked from the header,
    // before any pixel memory is taken).
    static bool decode(const std::uint8_t* data, std::size_t size, int& width, int& height,
                       std::vector<std::uint8_t>& rgba, int maxSide = 16384);
};

}  // namespace engine
