#pragma once

// Test support: a fixture that runs its base fixture with a real 270 x 480 OpenGL window
// and a render system drawing into it, the screen sized to match. Without a display, or
// when no window opens, the test is skipped (CTest runs these under xvfb-run).

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/platform/window.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"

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
        window_ = engine::Window::open(
            ::testing::UnitTest::GetInstance()->current_test_info()->name(), kWidth, kHeight);
        if (!window_) GTEST_SKIP() << "no OpenGL 3.3 window";
        Base::SetUp();
        engine::Screen::setSize(kWidth, kHeight);
        system_ = std::make_unique<engine::RenderSystem>(engine::GlRenderBackend::create(nullptr));
    }
    void TearDown() override {
        system_.reset();
        Base::TearDown();
        window_.reset();
    }

    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::RenderSystem> system_;
};

}  // namespace testsupport
