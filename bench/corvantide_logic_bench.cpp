// The tunnel shooter's game logic in a busy level: one frame of every per-frame component
// (round control, tube and lanes, spawner, 40 enemies with their guns, 100 shots, a
// growing spike on every lane, coins, the screen shake, physics contacts and routines),
// without drawing; ten seconds of it with the autosave writing; and the same frame drawn in a
// window (needs a display: run under xvfb-run -a; it skips without one).

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "bench/game_bench_setup.h"
#include "engine/core/console.h"
#include "engine/core/disk_sync.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/platform/window.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/network/cloud_time.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/pool/object_factory.h"
#include "games/corvantide/corvantide.h"
#include "games/corvantide/corvantide_control.h"
#include "games/corvantide/enemy.h"
#include "games/corvantide/movement.h"
#include "games/corvantide/projectile.h"
#include "games/corvantide/spike.h"
#include "games/corvantide/tunnel.h"
#include "games/corvantide/tunnel_controller.h"
#include "testing/engine_harness.h"

namespace {

using namespace Corvantide;
using engine::GameObject;
using engine::Vector2;

constexpr int kEnemies = 40;
constexpr int kPlayerShots = 50;
constexpr int kEnemyShots = 50;

class BusyLevel {
  public:
    // With a window, every frame is drawn too; without a display, ready() is false.
    explicit BusyLevel(bool drawn = false) {
        engine::Console::setLevel(engine::LogLevel::Error);
        engine::Screen::setSize(drawn ? 540 : 1080, drawn ? 960 : 1920);
        if (drawn) {
            window_ = engine::Window::open("bench", 540, 960);
            if (!window_) return;
            engine::Window* w = window_.get();
            system_ = std::make_unique<engine::RenderSystem>(
                engine::GlRenderBackend::create([w] { w->present(); }));
        }
        const benchsupport::MadeServices made =
            benchsupport::addGameServices(h_, {.animationHelper = false});
        state_ = made.state;
        factory_ = made.factory;
        buildScene(h_.scene());
        h_.runFrames(2);
        control_ = CorvantideControl::instance();
        manager_ = EnemyManager::instance();
        control_->playtimeShouldBegin();
        // One long level: the benchmark measures play, not level transitions.
        control_->initialEnemyHPPerLevel = 1e9f;
        // The ship stays in play whatever reaches the rim.
        CorvantideControl::godMode = true;
        // The level's population is kept by the benchmark, not by the schedule.
        manager_->disable = true;
        control_->StartGame();
        h_.runFrames(1);
        tunnels_ = TunnelController::instance();
        tube_ = tunnels_->currTunnel.get();
        // Several levels in, so that every kind of the game takes part.
        manager_->StartLevel(8);

        playerShot_ = shotTemplate("BenchPlayerShot", "PlayerProjectile", 30.0f);
        enemyShot_ = shotTemplate("BenchEnemyShot", "EnemyProjectile", -6.0f);
        for (const auto& segment : tube_->segments) {
            Spike* spike = segment->spike->getComponent<Spike>();
            spike->Activate();
            spike->activeSpeed = 0.01f;
            spike->warningDuration = 0.0f;
        }
        topUp();
        h_.runFrames(2);
        ready_ = true;
    }
    bool ready() const { return ready_; }

    // Brings the level back to its 40 enemies and 100 shots (kills and the tube's ends
    // take some away).
    void topUp() {
        const std::vector<engine::Ref<GameObject>>& kinds = manager_->templatesForThisLevel;
        int k = static_cast<int>(manager_->liveEnemies.size());
        for (; k < kEnemies; ++k) {
            GameObject* kind = kinds[static_cast<std::size_t>(k) % kinds.size()].get();
            const float edge = engine::Random::range(0.0f, tube_->circumference());
            manager_->SpawnEnemyAtPoint(kind, Vector2(edge, engine::Random::range(8.0f, 36.0f)));
        }
        fill(playerShot_, kPlayerShots, 0.0f, 30.0f);
        fill(enemyShot_, kEnemyShots, 4.0f, 36.0f);
    }
    void frame() { h_.runFrames(1); }
    PersistentStorage* savedState() const { return state_->stateHolder(); }
    // Calls back after each save of the game state.
    void observeSaves(std::function<void()> saved) {
        GameObject* probe = h_.createObject("BenchSaveProbe");
        NotificationServer::instance().addObserver(probe, "GameStateDidSave", std::move(saved));
    }
    bool playing() const { return CorvantideControl::inUnpausedGameplay(); }

  private:
    GameObject* shotTemplate(const char* name, const char* tag, float speed) {
        GameObject* t = GameObject::createTemplate(name);
        t->setTag(tag);
        t->addComponent<Projectile>();
        auto* m = t->addComponent<Movement>();
        m->farEndBehaviour = FieldLimitBehaviour::Die;
        m->playerEndBehaviour = FieldLimitBehaviour::Die;
        auto* l = t->addComponent<LinearMovement>();
        l->yMotion = Tovin::FloatRange(speed, speed);
        auto* c = t->addComponent<engine::SphereCollider>();
        c->setIsTrigger(true);
        c->setRadius(0.35f);
        t->addComponent<engine::Rigidbody>()->setIsKinematic(true);
        return t;
    }
    void fill(GameObject* t, int target, float minDepth, float maxDepth) {
        int have = factory_->activeObjectsCount(t);
        for (; have < target; ++have) {
            GameObject* o = factory_->pooledObject(t);
            o->transform()->setParent(control_->projectileParent.get());
            Movement* m = o->getComponent<Movement>();
            m->currCylinderPoint = Vector2(engine::Random::range(0.0f, tube_->circumference()),
                                           engine::Random::range(minDepth, maxDepth));
            m->initFrame = engine::Time::frameCount();
            m->UpdatePosition();
        }
    }

    EngineHarness h_;
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::RenderSystem> system_;
    bool ready_ = false;
    GameStateController* state_ = nullptr;
    ObjectFactory* factory_ = nullptr;
    CorvantideControl* control_ = nullptr;
    EnemyManager* manager_ = nullptr;
    TunnelController* tunnels_ = nullptr;
    Tunnel* tube_ = nullptr;
    GameObject* playerShot_ = nullptr;
    GameObject* enemyShot_ = nullptr;
};

void BM_Corvantide_BusyLevelFrame(benchmark::State& state) {
    BusyLevel level;
    int frames = 0;
    for (auto _ : state) {
        if (++frames % 30 == 0) {
            state.PauseTiming();
            level.topUp();
            state.ResumeTiming();
        }
        level.frame();
    }
    if (!level.playing()) state.SkipWithError("the round ended during the run");
}
BENCHMARK(BM_Corvantide_BusyLevelFrame)->Unit(benchmark::kMicrosecond);

double threadCpuUs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// The anchor of the ten-second runs: one fixed piece of work of about a frame's length (a
// walk through 1 MB in a scattered order with a little arithmetic at each step). It does
// the same every time, so its longest ÷ median over 600 runs is what the machine adds to
// any frame: cache and memory shared with other work, a slower core for a moment.
class NoiseAnchor {
  public:
    NoiseAnchor() : next_(1u << 18) {
        // One cycle through every slot, in a scattered order (a fixed seed: the same walk
        // in every run).
        std::vector<std::uint32_t> order(next_.size());
        for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        std::uint64_t seed = 0x9E3779B97F4A7C15ull;
        for (std::size_t i = order.size() - 1; i > 0; --i) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            std::swap(order[i], order[(seed >> 33) % (i + 1)]);
        }
        for (std::size_t i = 0; i < order.size(); ++i)
            next_[order[i]] = order[(i + 1) % order.size()];
    }
    // Sets the length of the work to about `us` of this thread's CPU time.
    void calibrate(double us) {
        steps_ = 20000;
        double best = 1e300;
        for (int i = 0; i < 5; ++i) best = std::min(best, run());
        steps_ = std::max<std::size_t>(1000, static_cast<std::size_t>(steps_ * us / best));
    }
    // Does the work once; its CPU time in microseconds.
    double run() {
        const double begin = threadCpuUs();
        std::uint32_t at = 0;
        double sum = 0.0;
        for (std::size_t i = 0; i < steps_; ++i) {
            at = next_[at];
            sum += static_cast<double>(at) * 1e-9;
        }
        benchmark::DoNotOptimize(sum);
        return threadCpuUs() - begin;
    }

  private:
    std::vector<std::uint32_t> next_;
    std::size_t steps_ = 20000;
};

// Ten seconds of game time (600 frames) of the busy level with the autosave on: the state
// changes every frame, as a game's statistics do, so it is written every half second.
// Each iteration is one such ten-second run. For each run it takes the median and the
// longest frame, and the median and longest of the frames that saved, each in wall time
// and in the main thread's own CPU time ("_cpu_"): on a loaded machine the wall figures
// carry the scheduler's pauses, the CPU figures only the frame's own work. The counters
// are the middle run's figures (the median over the runs); "_worst_run" is the run whose
// longest frame was furthest above its median, which on a shared machine is often a frame
// without a save slowed by something else. BM_Corvantide_NoiseAnchorTenSeconds below is the
// anchor of these figures: what the machine alone gives.
// syncs_pending_most is the most disk flushes found waiting after a save; below
// DiskSync::kMaxPending no save had to wait for the disk.
struct TenSecondRun {
    std::vector<double> frames, saveFrames;
    // Median frame, longest ÷ median, saving frames' median ÷ median, longest saving frame
    // ÷ median.
    struct Figures {
        double median, longest, saveMedian, saveLongest;
    };
    Figures figures() {
        std::sort(frames.begin(), frames.end());
        std::sort(saveFrames.begin(), saveFrames.end());
        const double median = frames[frames.size() / 2];
        return {median, frames.back() / median, saveFrames[saveFrames.size() / 2] / median,
                saveFrames.back() / median};
    }
};

double middleOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_Corvantide_BusyLevelTenSecondsWithSaves(benchmark::State& state) {
    BusyLevel level;
    bool saved = false;
    level.observeSaves([&saved] { saved = true; });
    std::vector<TenSecondRun::Figures> wallRuns, cpuRuns;
    std::size_t mostPending = 0, saves = 0;
    for (auto _ : state) {
        TenSecondRun wall, cpu;
        for (int i = 0; i < 600; ++i) {
            // Topped up before every frame, so that the few enemies and shots that come in
            // start in each frame, as in play, rather than a second's worth in one.
            state.PauseTiming();
            level.topUp();
            state.ResumeTiming();
            level.savedState()->setInt("benchFrame", i);
            saved = false;
            const double cpuBegin = threadCpuUs();
            const auto begin = std::chrono::steady_clock::now();
            level.frame();
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin)
                    .count();
            const double cpuUs = threadCpuUs() - cpuBegin;
            wall.frames.push_back(us);
            cpu.frames.push_back(cpuUs);
            if (saved) {
                wall.saveFrames.push_back(us);
                cpu.saveFrames.push_back(cpuUs);
                mostPending = std::max(mostPending, engine::DiskSync::pending());
            }
        }
        saves += wall.saveFrames.size();
        if (wall.saveFrames.empty()) break;
        wallRuns.push_back(wall.figures());
        cpuRuns.push_back(cpu.figures());
    }
    if (!level.playing()) state.SkipWithError("the round ended during the run");
    if (wallRuns.empty() || saves == 0) {
        state.SkipWithError("the state was never saved in a run");
        return;
    }
    auto report = [&state](const std::vector<TenSecondRun::Figures>& runs,
                           const std::string& kind) {
        auto middle = [&runs](double TenSecondRun::Figures::*figure) {
            std::vector<double> values;
            for (const TenSecondRun::Figures& run : runs) values.push_back(run.*figure);
            return middleOf(values);
        };
        const auto worst =
            std::max_element(runs.begin(), runs.end(),
                             [](const auto& a, const auto& b) { return a.longest < b.longest; });
        state.counters["median" + kind + "us"] = middle(&TenSecondRun::Figures::median);
        state.counters["longest" + kind + "per_median"] = middle(&TenSecondRun::Figures::longest);
        state.counters["save_frame" + kind + "per_median"] =
            middle(&TenSecondRun::Figures::saveMedian);
        state.counters["save_frame_longest" + kind + "per_median"] =
            middle(&TenSecondRun::Figures::saveLongest);
        state.counters["longest" + kind + "per_median_worst_run"] = worst->longest;
    };
    report(wallRuns, "_");
    report(cpuRuns, "_cpu_");
    state.counters["runs"] = static_cast<double>(wallRuns.size());
    state.counters["saves_per_run"] =
        static_cast<double>(saves) / static_cast<double>(wallRuns.size());
    state.counters["syncs_pending_most"] = static_cast<double>(mostPending);
}
// Seven runs: the middle one is the typical ten seconds; a single run's longest frame
// shows whatever else the machine did in it.
BENCHMARK(BM_Corvantide_BusyLevelTenSecondsWithSaves)->Iterations(7)->Unit(benchmark::kMillisecond);

// The noise anchor of the ten-second runs, measured the same way: seven runs of 600 times
// the fixed work, each about a busy frame's length; the middle run's longest ÷ median and
// the worst run's.
void BM_Corvantide_NoiseAnchorTenSeconds(benchmark::State& state) {
    NoiseAnchor anchor;
    anchor.calibrate(250.0);
    std::vector<double> runs;
    double median = 0.0;
    for (auto _ : state) {
        std::vector<double> times;
        for (int i = 0; i < 600; ++i) times.push_back(anchor.run());
        std::sort(times.begin(), times.end());
        median = times[times.size() / 2];
        runs.push_back(times.back() / median);
    }
    state.counters["median_cpu_us"] = median;
    state.counters["longest_cpu_per_median"] = middleOf(runs);
    state.counters["longest_cpu_per_median_worst_run"] =
        *std::max_element(runs.begin(), runs.end());
}
BENCHMARK(BM_Corvantide_NoiseAnchorTenSeconds)->Iterations(7)->Unit(benchmark::kMillisecond);

void BM_Corvantide_BusyLevelFrameDrawn(benchmark::State& state) {
    BusyLevel level(true);
    if (!level.ready()) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return;
    }
    int frames = 0;
    for (auto _ : state) {
        if (++frames % 30 == 0) {
            state.PauseTiming();
            level.topUp();
            state.ResumeTiming();
        }
        level.frame();
        glFinish();
    }
}
BENCHMARK(BM_Corvantide_BusyLevelFrameDrawn)->Unit(benchmark::kMillisecond);

}  // namespace
