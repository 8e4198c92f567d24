/*
 * Follows a singleton component through its life: missing, found, cached, deactivated and
 * destroyed. Two subclasses share the test program, which shows that their caches are separate and
 * that the registry lists each of them once. Log lines are captured to tell a failed read from a
 * quiet one.
 */
#include "framework/core/util/singleton_behaviour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "framework/core/log/zdebug.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"

namespace Gullmere {
// Declared inside a namespace so that the logged name carries a prefix, Gullmere.Lighthouse.
class Lighthouse : public SingletonBehaviour<Lighthouse> {
    ENGINE_COMPONENT(Gullmere, Lighthouse)
};
}  // namespace Gullmere

// The empty first macro argument stands for no namespace, so the type name is plain Foghorn.
class Foghorn : public SingletonBehaviour<Foghorn> {
    ENGINE_COMPONENT(, Foghorn)
};

namespace {

using engine::ConsoleCapture;
using engine::GameObject;
using Gullmere::Lighthouse;

// The colour tag is part of the logged text, so the exact comparisons need it too.
const char* const kMissingLighthouse =
    "<color=#ff4747>[SingletonBehaviour] Could not locate a Gullmere.Lighthouse. Add one to the "
    "scene.</color>";

class SingletonBehaviourTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        // Registering the scene creates no component yet; the Lighthouse appears when a test loads
        // Harbour.
        scenes().registerScene("Harbour", [](engine::Scene& scene) {
            scene.createObject("Lighthouse")->addComponent<Lighthouse>();
        });
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    }
};

// A failed search leaves an empty handle in the cache, so every read searches and logs again: two
// reads, two lines. The read after loading succeeds and adds none.
TEST_F(SingletonBehaviourTest, MissingComponentLogsItsFullNameOnEveryReadUntilItsSceneLoads) {
    ConsoleCapture capture;
    EXPECT_EQ(Lighthouse::instance(), nullptr);
    EXPECT_EQ(Lighthouse::instance(), nullptr);
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0].text, kMissingLighthouse);
    EXPECT_EQ(capture.lines()[1].text, kMissingLighthouse);

    scenes().loadScene("Harbour", engine::LoadSceneMode::Additive);
    Lighthouse* found = Lighthouse::instance();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name(), "Lighthouse");
    EXPECT_EQ(capture.lines().size(), 2u);
}

TEST_F(SingletonBehaviourTest, FoundComponentStaysCachedWhileItExistsEvenWhenDeactivated) {
    engine::Scene* harbour = scenes().loadScene("Harbour", engine::LoadSceneMode::Additive);
    Lighthouse* first = Lighthouse::instance();
    ASSERT_NE(first, nullptr);
    // A search would miss it now: an inactive object is not found.
    first->gameObject()->setActive(false);
    // The cached handle still resolves because the component exists, so no new search takes place.
    EXPECT_EQ(Lighthouse::instance(), first);

    // Unloading destroys it: the next read searches again and finds nothing.
    scenes().unloadSceneAsync(harbour);
    // The unload is asynchronous, so a frame has to run before the component is gone.
    runFrames(1);
    ConsoleCapture capture;
    EXPECT_EQ(Lighthouse::instance(), nullptr);
    EXPECT_TRUE(capture.contains(kMissingLighthouse));
}

TEST_F(SingletonBehaviourTest, ComponentOnAnInactiveObjectIsNotFoundUntilActive) {
    GameObject* keeper = createObject("Keeper");
    Lighthouse* light = keeper->addComponent<Lighthouse>();
    // Deactivated before the first read; once cached, the component would be returned in spite of
    // this.
    keeper->setActive(false);
    ConsoleCapture capture;
    EXPECT_EQ(Lighthouse::instance(), nullptr);
    EXPECT_TRUE(capture.contains(kMissingLighthouse));
    keeper->setActive(true);
    // The failed read above stored nothing that could block a later search, so the component is
    // found as soon as its object is active.
    EXPECT_EQ(Lighthouse::instance(), light);
}

TEST_F(SingletonBehaviourTest, EachSubclassKeepsItsOwnCache) {
    Lighthouse* light = createObject("L")->addComponent<Lighthouse>();
    Foghorn* horn = createObject("F")->addComponent<Foghorn>();
    EXPECT_EQ(Lighthouse::instance(), light);
    EXPECT_EQ(Foghorn::instance(), horn);
    // Destroyed at once, without running a frame, so the reads right after it already see the
    // change. The cache is a static member of the template, one per subclass, which is why the
    // Lighthouse handle is untouched.
    engine::destroyImmediate(horn->gameObject());
    EXPECT_EQ(Lighthouse::instance(), light);
    EXPECT_EQ(Foghorn::instance(), nullptr);
}

TEST_F(SingletonBehaviourTest, RegistryReadsEverySubclassInstanceOnce) {
    const auto& entries = SingletonRegistry::entries();
    auto named = [&](std::string_view name) {
        return std::count_if(entries.begin(), entries.end(),
                             [&](const auto& e) { return e.typeName() == name; });
    };
    // A count of 1 also shows that constructing components and calling instance() in several tests
    // adds no second entry.
    EXPECT_EQ(named("Gullmere.Lighthouse"), 1);
    EXPECT_EQ(named("Foghorn"), 1);

    // With only the lighthouse present: the lighthouse is cached, the foghorn reported once.
    Lighthouse* light = createObject("L")->addComponent<Lighthouse>();
    ConsoleCapture capture;
    SingletonRegistry::readEveryInstance();
    // The check goes by name and not by the total number of lines, since the registry holds every
    // subclass used in the program.
    EXPECT_EQ(capture.count("Could not locate a Foghorn."), 1u);
    EXPECT_FALSE(capture.contains("Gullmere.Lighthouse"));
    // A search would now miss the object, so a successful read proves that readEveryInstance had
    // filled the cache.
    light->gameObject()->setActive(false);
    EXPECT_EQ(Lighthouse::instance(), light);
}

}  // namespace
