// The wrap-around shooter at its busiest: 60 rocks wrapping and colliding, 100 bullets,
// 10 coins, the shield up and bullet time on. One frame of every per-frame component plus
// one 2D physics step (the fixed step equals the frame's), without drawing; the raw 2D
// step of the same field alone; a frame with a level-up; and the frame drawn in a window
// (needs a display: run under xvfb-run -a; it skips without one).

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/game_bench_setup.h"
#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics2d/physics2d.h"
#include "engine/platform/window.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/presentation/pool/object_factory.h"
#include "games/skerrowin/asteroid.h"
#include "games/skerrowin/collectable.h"
#include "games/skerrowin/playfield.h"
#include "games/skerrowin/shield.h"
#include "games/skerrowin/ship.h"
#include "games/skerrowin/skerrowin.h"
#include "games/skerrowin/skerrowin_control.h"
#include "testing/engine_harness.h"

namespace {

using namespace Skerrowin;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

constexpr int kAsteroids = 60;
constexpr int kBullets = 100;
constexpr int kCoins = 10;
constexpr double kStep = 1.0 / 60.0;

class BusyField {
  public:
    explicit BusyField(bool drawn = false) : h_(kStep) {
        engine::Console::setLevel(engine::LogLevel::Error);
        engine::Time::setFixedDeltaTime(kStep);
        engine::Screen::setSize(drawn ? 540 : 1080, drawn ? 960 : 1920);
        if (drawn) {
            window_ = engine::Window::open("bench", 540, 960);
            if (!window_) return;
            engine::Window* w = window_.get();
            system_ = std::make_unique<engine::RenderSystem>(
                engine::GlRenderBackend::create([w] { w->present(); }));
        }
        factory_ = benchsupport::addGameServices(h_, {.cloudTime = false}).factory;
        buildScene(h_.scene());
        h_.runFrames(2);
        for (SubMenuController* menus : engine::findObjectsOfType<SubMenuController>())
            menus->bootstrap([] {});
        control_ = SkerrowinControl::instance();
        field_ = Playfield::instance();
        shield_ = Shield::instance();
        control_->playtimeShouldBegin();
        control_->initialAsteroidHPPerLevel = 1e9f;  // one long level
        SkerrowinControl::godMode = true;            // the ship stays in play
        field_->disable = true;                      // the population is kept by the benchmark
        shield_->drainSpeed = 0.0f;
        shield_->drainPerAsteroidWeight = 0.0f;
        control_->FinishStartGame();
        h_.runFrames(2);
        // Bullet time on for every rock, whatever the area reports.
        engine::findObjectOfType<BulletTime>()->setEnabled(false);
        field_->useBulletTime = true;
        topUp();
        h_.runFrames(2);
        ready_ = true;
    }
    bool ready() const { return ready_; }
    bool playing() const { return SkerrowinControl::inUnpausedGameplay(); }

    // Brings the field back to its rocks, bullets and coins, the shield up.
    void topUp() {
        const Vector2 half = field_->halfSize();
        const auto& kinds = field_->asteroidTemplates;
        for (int k = static_cast<int>(field_->liveAsteroids.size()); k < kAsteroids; ++k) {
            GameObject* kind = kinds[static_cast<std::size_t>(k) % kinds.size()].get();
            Asteroid* a = field_->SpawnAsteroidAtPoint(
                kind, Vector2(engine::Random::range(-half.x, half.x),
                              engine::Random::range(-half.y * 0.3f, half.y)));
            a->numSpawnedAsteroidsOnDeath = Tovin::IntRange(0, 0);
        }
        GameObject* bullet = Ship::instance()->bulletTemplate.get();
        for (int have = factory_->activeObjectsCount(bullet); have < kBullets; ++have) {
            GameObject* o = factory_->pooledObject(bullet);
            o->transform()->setPosition(Vector3(engine::Random::range(-half.x, half.x),
                                                engine::Random::range(-half.y, half.y), 0.0f));
            auto* p = o->getComponent<Projectile>();
            const float angle = engine::Random::range(0.0f, 6.283f);
            p->motion = Vector2(std::cos(angle), std::sin(angle)) * p->speed;
            p->spawnTime = SkerrowinControl::elapsedGameTime;
        }
        GameObject* coin = field_->coinTemplate.get();
        for (int have = factory_->activeObjectsCount(coin); have < kCoins; ++have)
            field_->SpawnCoinAtPoint(Vector2(engine::Random::range(-half.x, half.x),
                                             engine::Random::range(-half.y, half.y)));
        shield_->currCharge = 1.0f;
        shield_->ActivateShield();
        field_->useBulletTime = true;
    }
    void frame() { h_.runFrames(1); }
    // Brings the level to one hit point short of its quota: the next kill raises it.
    Asteroid* armLevelUp() {
        control_->currAsteroidHPPerLevel = control_->asteroidHPKilledThisLevel + 0.5f;
        return field_->liveAsteroids.empty() ? nullptr : field_->liveAsteroids.front();
    }

  private:
    EngineHarness h_;
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::RenderSystem> system_;
    bool ready_ = false;
    ObjectFactory* factory_ = nullptr;
    SkerrowinControl* control_ = nullptr;
    Playfield* field_ = nullptr;
    Shield* shield_ = nullptr;
};

void BM_Skerrowin_BusyFieldFrame(benchmark::State& state) {
    BusyField field;
    int frames = 0;
    for (auto _ : state) {
        if (++frames % 30 == 0) {
            state.PauseTiming();
            field.topUp();
            state.ResumeTiming();
        }
        field.frame();
    }
    if (!field.playing()) state.SkipWithError("the round ended during the run");
}
BENCHMARK(BM_Skerrowin_BusyFieldFrame)->Unit(benchmark::kMicrosecond);

// The 2D world's step of the same field alone (no game logic, no callbacks' work).
void BM_Skerrowin_BusyFieldPhysicsStepOnly(benchmark::State& state) {
    BusyField field;
    int frames = 0;
    for (auto _ : state) {
        if (++frames % 30 == 0) {
            state.PauseTiming();
            field.topUp();
            state.ResumeTiming();
        }
        engine::Physics2D::simulate(static_cast<float>(kStep));
    }
}
BENCHMARK(BM_Skerrowin_BusyFieldPhysicsStepOnly)->Unit(benchmark::kMicrosecond);

// The busiest frame of the menus' part: a kill that raises the level in the busy field
// (the "NEXT LEVEL" text, every rock retinted, the materials and the border, a music
// cross-fade starting, the HUD's level), and the frame after it.
void BM_Skerrowin_LevelUpFrame(benchmark::State& state) {
    BusyField field;
    for (auto _ : state) {
        // The effects and fades of the last level-up end before the next (2.5 s apart).
        state.PauseTiming();
        for (int i = 0; i < 150; ++i) {
            if (i % 30 == 0) field.topUp();
            field.frame();
        }
        Asteroid* last = field.armLevelUp();
        state.ResumeTiming();
        if (last != nullptr) last->Die(true);
        field.frame();
    }
    if (!field.playing()) state.SkipWithError("the round ended during the run");
}
BENCHMARK(BM_Skerrowin_LevelUpFrame)->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_Skerrowin_BusyFieldFrameDrawn(benchmark::State& state) {
    BusyField field(true);
    if (!field.ready()) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return;
    }
    int frames = 0;
    for (auto _ : state) {
        if (++frames % 30 == 0) {
            state.PauseTiming();
            field.topUp();
            state.ResumeTiming();
        }
        field.frame();
        glFinish();
    }
}
BENCHMARK(BM_Skerrowin_BusyFieldFrameDrawn)->Unit(benchmark::kMillisecond);

}  // namespace
