#pragma once

// Test support: a fixture that runs its base fixture with a real 270 x 480 OpenGL window (or
// of the shape a test sets in `windowWidth` and `windowHeight` before SetUp)
// and a render system drawing into it, the screen sized to match, and reads back what a
// camera draws. Without a display, or when no window opens, the test is skipped (CTest
// runs these under xvfb-run).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"

namespace testsupport {

template <class Base>
class WindowFixture : public Base {
  protected:
    static constexpr int kWidth = 270;
    static constexpr int kHeight = 480;

    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0')
            GTEST_SKIP() << "no display (CTest runs this under xvfb-run)";
        window_ =
            engine::Window::open(::testing::UnitTest::GetInstance()->current_test_info()->name(),
                                 windowWidth, windowHeight);
        if (!window_) GTEST_SKIP() << "no OpenGL 3.3 window";
        Base::SetUp();
        engine::Screen::setSize(windowWidth, windowHeight);
        system_ = std::make_unique<engine::RenderSystem>(engine::GlRenderBackend::create(nullptr));
    }
    void TearDown() override {
        system_.reset();
        Base::TearDown();
        window_.reset();
    }

    // What the camera draws over the next frames, at the window's size: RGBA rows from
    // the bottom (empty when the picture cannot be read, with a failure).
    std::vector<std::uint8_t> cameraPicture(engine::Camera& camera, int frames) {
        auto target = std::make_shared<engine::RenderTexture>(windowWidth, windowHeight);
        camera.setTargetTexture(target);
        this->runFrames(frames);
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(target->readPixels(rgba));
        return rgba;
    }
    // The window's frame after the next frames (RGBA rows from the bottom; empty, with a
    // failure, when it cannot be read).
    std::vector<std::uint8_t> framePicture(int frames) {
        this->runFrames(frames);
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(system_->readFramePixels(rgba, w, h));
        EXPECT_EQ(w, windowWidth);
        EXPECT_EQ(h, windowHeight);
        return rgba;
    }
    // The window's size in pixels.
    int windowWidth = kWidth;
    int windowHeight = kHeight;

    // The pixel at a screen point of a picture of the default size, the point clamped to it.
    static engine::Color32 pixelAt(const std::vector<std::uint8_t>& rgba, int x, int y) {
        x = std::clamp(x, 0, kWidth - 1);
        y = std::clamp(y, 0, kHeight - 1);
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
        return engine::Color32(rgba[i], rgba[i + 1], rgba[i + 2], 255);
    }
    // The pixel where the camera shows a world point.
    static engine::Color32 pixelAt(const std::vector<std::uint8_t>& rgba,
                                   const engine::Camera& camera, const engine::Vector3& world) {
        const engine::Vector3 s = camera.worldToScreenPoint(world);
        return pixelAt(rgba, static_cast<int>(s.x), static_cast<int>(s.y));
    }

    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::RenderSystem> system_;
};

}  // namespace testsupport
