// The hammer game late in a round: 30 zombies walking or rising, 5 knocked in flight, the
// head swung fully out with every link shown, a combo window and a camera shake running.
// One frame of every per-frame component with one 3D physics step (the fixed step equals
// the frame's) and its trigger checks, without drawing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/game_bench_setup.h"
#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "games/mallowcrag/cameras.h"
#include "games/mallowcrag/gameplay_manager.h"
#include "games/mallowcrag/mallowcrag.h"
#include "games/mallowcrag/player.h"
#include "games/mallowcrag/score.h"
#include "games/mallowcrag/shake_params.h"
#include "games/mallowcrag/zombie.h"
#include "testing/engine_harness.h"

namespace {

using namespace Mallowcrag;
using engine::Vector3;

constexpr int kWalkers = 30;
constexpr int kKnocked = 5;
constexpr double kStep = 1.0 / 60.0;

class LateRound {
  public:
    LateRound() : h_(kStep) {
        engine::Console::setLevel(engine::LogLevel::Error);
        engine::Time::setFixedDeltaTime(kStep);
        engine::Screen::setSize(1080, 1920);
        benchsupport::addGameServices(
            h_, {.objectFactory = false, .animationHelper = false, .cloudTime = false});
        buildScene(h_.scene());
        h_.runFrames(2);
        for (SubMenuController* menus : engine::findObjectsOfType<SubMenuController>())
            menus->bootstrap([] {});
        engine::findObjectOfType<MallowcragControl>()->playtimeShouldBegin();
        h_.runFrames(2);
        GameplayManager::StartRound();
        spawner_ = engine::findObjectOfType<ZombieController>();
        hammer_ = engine::findObjectOfType<PlayerHammerControl>();
        // The benchmark keeps the crowd itself: the spawner's loop stops, its zombies stay.
        spawner_->stopAllRoutines();
        while (static_cast<int>(spawner_->spawnedZombies.size()) < kWalkers + kKnocked)
            spawner_->SpawnZombie();
        // Held: the head goes all the way out.
        engine::Input::queueEvent(engine::InputEvent::keyDown(engine::KeyCode::Space));
        h_.runFrames(60);
        topUp();
        h_.runFrames(2);
    }
    bool playing() const { return GameplayManager::currentState() == RoundState::Playing; }
    bool allLinksShown() const {
        for (const auto& link : hammer_->hammerLinks) {
            if (!link->gameObject()->activeSelf()) return false;
        }
        return true;
    }

    // The crowd back in place: walkers and risers on a ring beyond the head's reach, the
    // knocked ones thrown again, the combo and the shake going on.
    void topUp() {
        for (int i = 0; i < kWalkers + kKnocked; ++i) {
            Zombie* z = spawner_->spawnedZombies[static_cast<std::size_t>(i)].get();
            const float angle = 6.2831853f * static_cast<float>(i) / (kWalkers + kKnocked);
            const Vector3 at = Vector3(std::cos(angle), 0.0f, std::sin(angle)) * 4.6f;
            z->gameObject()->setActive(false);
            z->transform()->setPosition(at);
            z->gameObject()->setActive(true);  // rises again from below
            if (i % 2 == 0) {
                z->transform()->setPosition(at);  // already up: walking
            }
            if (i >= kWalkers) z->Hit(Vector3(0.0f, 0.55f, 0.0f), 1.0f);
        }
        NotificationServer::instance().postNotification("ScoreEvent", 1);
        auto* shake = engine::findObjectOfType<CameraShake>();
        if (!shake->doShake)
            NotificationServer::instance().postNotification(
                "ShakeShake", engine::Value::of(ShakeParams(1.0f, 30.0f)));
    }
    void frame() { h_.runFrames(1); }
    // Zombies shown that walk or rise, and those in flight.
    int upright() const { return count(false); }
    int flying() const { return count(true); }

  private:
    int count(bool knocked) const {
        int n = 0;
        for (const auto& z : spawner_->spawnedZombies) {
            if (z->gameObject()->activeSelf() && z->isDead == knocked &&
                (!knocked || !z->body->isKinematic()))
                ++n;
        }
        return n;
    }
    EngineHarness h_;
    ZombieController* spawner_ = nullptr;
    PlayerHammerControl* hammer_ = nullptr;
};

void BM_Mallowcrag_LateRoundFrame(benchmark::State& state) {
    LateRound round;
    if (!round.allLinksShown()) state.SkipWithError("the hammer is not swung out");
    int frames = 0;
    for (auto _ : state) {
        if (++frames % 60 == 0) {
            state.PauseTiming();
            round.topUp();
            state.ResumeTiming();
        }
        round.frame();
    }
    state.counters["upright"] = round.upright();
    state.counters["flying"] = round.flying();
    if (!round.playing()) state.SkipWithError("the round ended during the run");
}
BENCHMARK(BM_Mallowcrag_LateRoundFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
