/*
 * Builds an isolated engine for a test and takes it down again. The constructor first resets the
 * process-wide state, then sets folders, clock and random source, and only then creates the engine
 * and its scene, so that they start with the test's values. The destructor ends the engine, waits
 * for disk work, resets the state again and removes the folder. As that state is shared by the
 * whole process, only one harness should live at a time.
 */
#include "testing/engine_harness.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/application.h"
#include "engine/core/console.h"
#include "engine/core/disk_sync.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/render/screen.h"

namespace {

// Process-wide state outside the engine object, back to its defaults.
void resetProcessState() {
    // Run at both ends of a harness: at the start against what earlier code left, at the end so
    // that nothing set by the test stays.
    engine::Application::reset();
    engine::Console::setSink({});
    engine::Console::setLevel(engine::LogLevel::All);
    engine::Clock::reset();
    engine::Preferences::reload();
    engine::Screen::reset();
}

std::string makeTempFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    // mkdtemp creates the folder and replaces the six X in place, so `pattern` then holds the real
    // name. Each harness thus gets a folder of its own.
    std::string pattern = (base / "arcade-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return (base / "arcade-test").string();
    return pattern;
}

}  // namespace

engine::DateTime EngineHarness::defaultUtcNow() {
    // The parts give an optional; the epoch stands in if they were rejected.
    return engine::DateTime::fromParts(2024, 1, 15, 12, 0, 0)
        .value_or(engine::DateTime::unixEpoch());
}

EngineHarness::EngineHarness(double step) {
    resetProcessState();
    tempRoot_ = makeTempFolder();
    // Only the name is set here; a test that needs the folder itself creates it.
    dataFolder_ = tempRoot_ + "/data";
    engine::Application::setPersistentDataPath(dataFolder_);
    engine::Application::setDocumentsPath(tempRoot_ + "/documents");
    engine::Application::setOpenURLRecordOnly(true);
    engine::Clock::setUtcOverride(defaultUtcNow());
    engine::Clock::setTimeZoneOverride(0);
    engine::Random::seed(kDefaultSeed);

    engine_ = std::make_unique<engine::Engine>();
    engine_->setFixedUnscaledStep(step);
    // Runs in the input phase of each frame. It uses the unscaled time, so a time scale of 0.5
    // does not slow the clock, and leaves the clock alone when no override is set. The lambda
    // reads the flag through `this`, which outlives the engine.
    engine_->addHook(engine::FramePhase::Input, [this] {
        if (clockFollowsFrames_ && engine::Clock::hasUtcOverride()) {
            engine::Clock::advance(
                engine::TimeSpan::fromSeconds(engine::Time::unscaledDeltaTimeAsDouble()));
        }
    });
    scene_ = scenes().createScene("TestScene");
}

EngineHarness::~EngineHarness() {
    // The engine goes first, so that saves made while its objects end are still covered by the
    // wait below.
    engine_.reset();
    // As on the way out of a run: the syncs of the saves end, and the writer thread's
    // spare files and the files the saves replaced leave the data folder, before it is
    // removed (names coming and going under remove_all would stop it halfway).
    engine::DiskSync::waitForAll();
    resetProcessState();
    // With an error code, a failed removal is ignored; an exception leaving a destructor would end
    // the program.
    std::error_code ec;
    std::filesystem::remove_all(tempRoot_, ec);
}

engine::GameObject* EngineHarness::createObject(std::string name, engine::GameObject* parent) {
    // With a parent the object is created under its transform, and the test scene is not
    // consulted.
    if (parent != nullptr) return engine::GameObject::create(std::move(name), parent->transform());
    return scene_->createObject(std::move(name));
}

void EngineHarness::runFrames(int n) {
    engine_->runFrames(n);
}

bool EngineHarness::runUntil(const std::function<bool()>& predicate, int maxFrames) {
    return engine_->runUntil(predicate, maxFrames);
}

void EngineHarness::setStep(double seconds) {
    engine_->setFixedUnscaledStep(seconds);
}

void EngineHarness::setUtcNow(const engine::DateTime& utc) {
    // Later frames advance the clock from this new time, unless following is switched off.
    engine::Clock::setUtcOverride(utc);
}

void EngineHarness::setTimeZoneOffsetMinutes(int minutes) {
    engine::Clock::setTimeZoneOverride(minutes);
}

void EngineHarness::seedRandom(std::uint32_t seed) {
    // The source is shared by the process, so the same seed replays the same numbers for all code
    // that draws from it.
    engine::Random::seed(seed);
}
