#pragma once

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
};

}  // namespace engine
