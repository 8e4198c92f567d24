// The golf toy played end to end: the application's scenes boot straight into it
// (single-game mode), the start button is clicked and a seeded player pulls and releases
// through the input queue that the window fills, for two minutes of game time at the
// fixture's fixed step. Every shot ends on the flag or in a kill zone (or rests and is shot
// again); the win and fail markers shown match the trigger entries the test counted.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/contact2d.h"
#include "framework/core/events/notification_server.h"
#include "framework/presentation/menu/menu_controller.h"
#include "games/pellowin/level.h"
#include "games/pellowin/pellowin.h"
#include "games/pellowin/pellowin_control.h"
#include "testing/shell/single_game_fixture.h"

namespace Pellowin {
namespace {

using engine::GameObject;
using engine::Input;
using engine::InputEvent;
using engine::Vector2;

// The test's own count of how shots end: the first flag or kill trigger a ball enters
// after a release.
struct ShotLedger {
    bool open = false;
    int flags = 0;
    int kills = 0;
};

class ShotProbe : public engine::Behaviour, public engine::ContactReceiver2D {
    ENGINE_COMPONENT(PellowinTest, ShotProbe)

  public:
    ShotLedger* ledger = nullptr;
    bool flag = false;

    void onTriggerEnter2D(engine::Collider2D* other) override {
        if (ledger == nullptr || !ledger->open) return;
        if (other->gameObject()->getComponent<Physics2DBall>() == nullptr) return;
        ledger->open = false;
        ++(flag ? ledger->flags : ledger->kills);
    }
};

class PellowinPlayTest : public testsupport::SingleGameFixture<> {
  protected:
    void SetUp() override {
        SingleGameFixture::SetUp();
        bootInto(module(), std::string(kScene), "StartPanel");
    }
    void sendEvent(InputEvent event) {
        Input::queueEvent(event);
        runFrames(1);
    }
    static GameObject* named(std::string_view name) {
        for (auto* t : engine::findObjectsOfType<engine::Transform>(true))
            if (t->gameObject()->name() == name) return t->gameObject();
        return nullptr;
    }
};

TEST_F(PellowinPlayTest, SeededShotsEndOnTheFlagOrInAKillZoneAndThePanelShowsEachOutcome) {
    press("StartPanel", "StartButton", 1);
    ASSERT_TRUE(runUntil([] { return MenuController::panelIsShowing("gamePanel"); }, 120));
    runFrames(30);

    ShotLedger ledger;
    for (const char* trigger :
         {"Flag", "Water", "KillTop", "KillBottom", "KillLeft", "KillRight"}) {
        GameObject* object = named(trigger);
        ASSERT_NE(object, nullptr) << trigger;
        auto* probe = object->addComponent<ShotProbe>();
        probe->ledger = &ledger;
        probe->flag = std::string(trigger) == "Flag";
    }
    GameObject* win = named("WinMarker");
    GameObject* fail = named("FailMarker");
    ASSERT_NE(win, nullptr);
    ASSERT_NE(fail, nullptr);
    int launches = 0;
    NotificationServer::instance().addObserver(named("Hint"), "BallsShouldLaunchNotification", [&] {
        ++launches;
        ledger.open = true;
    });

    std::mt19937 random(20261228u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int winsShown = 0;
    int failsShown = 0;
    bool winWas = false;
    bool failWas = false;
    // Each frame: the markers that came up since the last one.
    auto watch = [&] {
        if (win->activeSelf() && !winWas) ++winsShown;
        if (fail->activeSelf() && !failWas) ++failsShown;
        winWas = win->activeSelf();
        failWas = fail->activeSelf();
    };
    const std::int64_t frames = 60 * 120;
    const std::int64_t first = engine::Time::frameCount();
    while (engine::Time::frameCount() - first < frames) {
        // A press anywhere on the middle of the screen; a pull of 0.5 to 5 units (24 to 240
        // pixels), mostly down and to either side so that many shots go up the field.
        const Vector2 down(120.0f + 300.0f * unit(random), 300.0f + 400.0f * unit(random));
        const float angle = -1.5708f + (unit(random) - 0.5f) * 1.6f;
        const float length = 24.0f + 216.0f * unit(random);
        const Vector2 pull(std::cos(angle) * length, std::sin(angle) * length);
        sendEvent(InputEvent::mouseDown(down));
        for (int step = 1; step <= 6; ++step) {
            sendEvent(InputEvent::mouseMove(down + pull * (static_cast<float>(step) / 6.0f)));
            watch();
        }
        sendEvent(InputEvent::mouseUp(down + pull));
        // The shot's outcome and the reset after it, or a ball that came to rest.
        for (int f = 0; f < 60 * 8; ++f) {
            runFrames(1);
            watch();
            if (!win->activeSelf() && !fail->activeSelf() && !ledger.open && f > 0) break;
        }
        runFrames(2);
        watch();
    }
    std::printf("[golf] %d launches, %d flags, %d kills\n", launches, ledger.flags, ledger.kills);
    EXPECT_GT(launches, 20);
    EXPECT_GT(ledger.flags, 0) << "some seeded shots reach the flag";
    EXPECT_GT(ledger.kills, 0);
    EXPECT_EQ(winsShown, ledger.flags);
    EXPECT_EQ(failsShown, ledger.kills);
    EXPECT_EQ(PellowinControl::solveCount + PellowinControl::failCount, 0);
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
}

}  // namespace
}  // namespace Pellowin
