#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/mesh2d.h"

namespace engine {

// A picture the renderer can sample: an RGBA8 Image2D (rows bottom-up). Edit the pixels
// with setPixels (or through image() and then apply()), so that the GPU copy follows.
class Texture2D {
  public:
    Texture2D();
    Texture2D(int width, int height);

    int width() const { return image_.width; }
    int height() const { return image_.height; }
    const Image2D& image() const { return image_; }
    Image2D& image() { return image_; }
    // `rgba` must hold width × height × 4 bytes; others are refused with a warning.
    bool setPixels(int width, int height, std::vector<std::uint8_t> rgba);
    // Marks the pixels as changed.
    void apply();
    // Clamp (the default) or Repeat, for coordinates beyond 0..1 (a material's texture
    // scale above 1 repeats the picture only on a repeating texture).
    TextureWrapMode wrapMode() const { return image_.wrapMode; }
    void setWrapMode(TextureWrapMode mode) { image_.wrapMode = mode; }

  private:
    Image2D image_;
};

// Named pictures for sprite renderers and user-interface images.
struct Sprites {
    // Replaces an earlier sprite of the same name; null removes it.
    static void add(const std::string& name, std::shared_ptr<Texture2D> texture);
    // nullptr when there is none of that name.
    static std::shared_ptr<Texture2D> find(const std::string& name);
    static void clear();
};

// A texture that a camera draws into. The GPU side is made on first use and follows size
// changes; pixels are read back as RGBA8 through the render system. Its depth buffer has
// 0 (none), 16 or 24 bits (24 with 8 of stencil, the default).
class RenderTexture {
  public:
    RenderTexture(int width, int height, int depthBits = 24);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Both sides from 1 to 8192; others are refused with a warning.
    bool setSize(int width, int height);
    int depth() const { return depth_; }
    // Bumps the revision, which every use compares, so the next draw or read makes the
    // GPU side anew.
    std::uint64_t revision() const { return revision_; }

    // Created until released: a released texture has no GPU side (it is freed at once)
    // and is made again, empty, when a camera next draws into it or `create` is called.
    bool isCreated() const { return created_; }
    void create() { created_ = true; }
    void release();
    // The pixels drawn so far are no longer wanted: the next use starts from a new,
    // undefined picture (no copy of the old one is kept or restored).
    void discardContents() { ++revision_; }

    // The pixels of the last frame drawn into it, rows bottom-up, 4 bytes a pixel. False
    // (and `rgba` empty) without a render system or with the null backend, which draws
    // nothing.
    bool readPixels(std::vector<std::uint8_t>& rgba) const;

  private:
    int width_;
    int height_;
    int depth_ = 24;
    std::uint64_t revision_ = 1;
    bool created_ = true;
};

}  // namespace engine
