#pragma once

// Test support of the spline puzzle: the application's scenes booted straight into the game
// (the shell's single-game fixture, every log level recorded) with a fake advertising
// service that has a video ready and plays it to its end. Presses and taps go through the
// input queue that the window fills.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/ad_service.h"
#include "engine/render/camera.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/spline/bezier_spline.h"
#include "games/vexlet/playtime_overseer.h"
#include "games/vexlet/puzzle.h"
#include "games/vexlet/vexlet.h"
#include "testing/framework/framework_fixture.h"
#include "testing/shell/single_game_fixture.h"

namespace Vexlet {

template <class Base = FrameworkFixture>
class VexletBootFixture : public testsupport::SingleGameFixture<Base> {
    using Fixture = testsupport::SingleGameFixture<Base>;

  protected:
    void SetUp() override {
        Fixture::SetUp();
        if (this->IsSkipped()) return;
        ads = std::make_shared<engine::FakeAdService>();
        ads->setReady(true);
        engine::AdService::install(ads);
        this->verboseLogging = true;
        ASSERT_NO_FATAL_FAILURE(this->bootInto(module(), std::string(kScene), [] {
            const auto* overseer = engine::findObjectOfType<PlaytimeOverseer>();
            return overseer != nullptr && overseer->hasBooted &&
                   MenuController::panelIsShowing("MainMenu");
        }));
        driver = PlaytimeOverseer::instance();
        ASSERT_NE(driver, nullptr);
        // The last rewarded video lies longer ago than the least interval between two.
        GameStateController::setPlayerFloatForKey("LastVideoAd", -100.0f);
    }
    void TearDown() override {
        engine::AdService::install(nullptr);
        Fixture::TearDown();
    }

    void click(engine::GameObject* o) {
        ASSERT_NE(o, nullptr);
        this->clickAt(Fixture::centre(o));
    }
    // Presses the button at `path` below `parent` and lets the panels move.
    void pressIn(engine::GameObject* parent, const char* path, int settle = 30) {
        ASSERT_NE(parent, nullptr);
        engine::Transform* found = parent->transform()->find(path);
        ASSERT_NE(found, nullptr) << path;
        click(found->gameObject());
        this->runFrames(settle);
    }
    // A tap on the playfield, away from every button: the middle of the screen.
    void tapTrack() {
        this->clickAt(
            engine::Vector2(Fixture::kScreenWidth * 0.5f, Fixture::kScreenHeight * 0.45f));
    }

    Puzzle* puzzle() const { return driver->activePuzzle.get(); }
    // Frames until the active puzzle's paddle is inside its window (at most `frames`).
    bool waitUntilInside(int frames = 1200) {
        return this->runUntil(
            [this] { return puzzle() != nullptr && puzzle()->started && puzzle()->insideTarget; },
            frames);
    }
    bool waitUntilOutside(int frames = 1200) {
        return this->runUntil(
            [this] { return puzzle() != nullptr && puzzle()->started && !puzzle()->insideTarget; },
            frames);
    }

    int events(std::string_view name) const {
        int n = 0;
        for (const auto& e : this->analytics->events()) n += e.name == name ? 1 : 0;
        return n;
    }

    std::shared_ptr<engine::FakeAdService> ads;
    PlaytimeOverseer* driver = nullptr;
};

}  // namespace Vexlet
