#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/network/cloud_time.h"
#include "framework/core/state/game_state_controller.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"

// A scene with a game state controller, booted from the harness's data folder.
class GameStateTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        harness().setClockFollowsFrames(false);
    }

    // Creates a controller and boots it; the boot completion comes one frame later.
    GameStateController* bootController() {
        auto* controller = createObject("GameState")->addComponent<GameStateController>();
        int completions = 0;
        controller->bootstrap([&] { ++completions; });
        EXPECT_EQ(completions, 0);
        runFrames(1);
        EXPECT_EQ(completions, 1);
        return controller;
    }

    // Records the names posted among those given, in order.
    void record(std::vector<std::string> names) {
        auto* owner = createObject("recorder");
        for (const auto& name : names)
            NotificationServer::instance().addObserver(owner, name,
                                                       [this, name] { posted.push_back(name); });
    }

    std::vector<std::string> posted;
};
