/*
 * Moves RGBA8 pictures between memory and PNG through libpng's simplified API, flipping rows with
 * a negative stride because memory holds them bottom-up. Writing goes through a temporary file
 * that takes the final name only once its bytes are on disk. Both readers parse the header, check
 * the size, then allocate and decode; on failure they leave an empty buffer and a size of 0 by 0.
 */
#include "engine/render/png.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/console.h"

namespace engine {

bool Png::writeAtomically(const std::string& path, int width, int height,
                          const std::vector<std::uint8_t>& rgba) {
    // Widening before multiplying keeps the product from overflowing int. A 2 by 3 picture needs
    // exactly 2 * 3 * 4 = 24 bytes.
    if (width < 1 || height < 1 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        Console::error("[Png] Refused to write " + path + ": the pixels do not match the size");
        return false;
    }
    // The same directory means the same filesystem, which rename needs; the process id keeps two
    // processes off one temporary file.
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        Console::error("[Png] Cannot write " + temporary + ": " + std::strerror(errno));
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // A negative row stride writes the bottom-up rows top row first.
    const png_int_32 stride = -static_cast<png_int_32>(width) * 4;
    bool ok = png_image_write_to_stdio(&image, file, 0, rgba.data(), stride, nullptr) != 0;
    if (!ok) Console::error("[Png] Cannot encode " + path + ": " + image.message);
    // `ok` stands last so that the flush still runs after a failed encode. Data must reach the
    // disk before the rename, or a crash could leave the final name on an incomplete file.
    ok = std::fflush(file) == 0 && ::fsync(fileno(file)) == 0 && ok;
    // Closing comes first in the condition, so the handle is released whatever failed earlier.
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        Console::error("[Png] Cannot rename " + temporary + " to " + path + ": " +
                       std::strerror(errno));
        ok = false;
    }
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

bool Png::read(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    rgba.clear();
    width = height = 0;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        Console::warning("[Png] Cannot read " + path + ": " + image.message);
        return false;
    }
    // Set after the header is read, since that call fills in the file's own format; the size and
    // stride macros below depend on it.
    image.format = PNG_FORMAT_RGBA;
    // At the limit the buffer takes 16384 * 16384 * 4 bytes, which is 1 GiB.
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        Console::warning("[Png] Refused " + path + ": size out of range");
        // Needed when leaving between begin and finish; png_image_finish_read releases the state
        // itself, even on failure.
        png_image_free(&image);
        return false;
    }
    rgba.resize(PNG_IMAGE_SIZE(image));
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    if (png_image_finish_read(&image, nullptr, rgba.data(), stride, nullptr) == 0) {
        Console::warning("[Png] Cannot decode " + path + ": " + image.message);
        // Some rows may already be decoded, so the partial picture is dropped.
        rgba.clear();
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

bool Png::decode(const std::uint8_t* data, std::size_t size, int& width, int& height,
                 std::vector<std::uint8_t>& rgba, int maxSide) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    rgba.clear();
    width = height = 0;
    if (data == nullptr || size == 0 || png_image_begin_read_from_memory(&image, data, size) == 0) {
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    // Without the floor of 1, a negative maxSide would turn into a huge unsigned limit.
    const auto limit = static_cast<png_uint_32>(maxSide < 1 ? 1 : maxSide);
    if (image.width == 0 || image.height == 0 || image.width > limit || image.height > limit) {
        png_image_free(&image);
        return false;
    }
    rgba.resize(PNG_IMAGE_SIZE(image));
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    if (png_image_finish_read(&image, nullptr, rgba.data(), stride, nullptr) == 0) {
        rgba.clear();
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

}  // namespace engine
