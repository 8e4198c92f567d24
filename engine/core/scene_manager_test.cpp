/*
 * Checks when scene loads and unloads take effect and in which order the callbacks run. Parts and
 * a sceneLoaded listener write to one shared journal, some entries with the frame number, and the
 * tests compare it with the expected sequence. Menu and Game are registered anew for each test,
 * next to the scene the fixture already has, which is why the expected scene counts include one
 * more than the test loaded.
 */
#include "engine/core/scene_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/console.h"
#include "engine/core/time.h"
#include "testing/engine_fixture.h"

namespace {

using engine::LoadSceneMode;
using ::testing::ElementsAre;

// Outlives the single test, so SetUp empties it.
std::vector<std::string> journal;

// Records its lifecycle callbacks in the journal. onDisable is not recorded, so the expected lists
// show only onDestroy when a scene goes away.
class Part : public engine::Behaviour {
    ENGINE_COMPONENT(Test, Part)

  public:
    std::string label;  // set by the builder: visible in awake
    void awake() override {
        journal.push_back(label + ".awake f" + std::to_string(engine::Time::frameCount()));
    }
    void onEnable() override { journal.push_back(label + ".onEnable"); }
    void start() override {
        journal.push_back(label + ".start f" + std::to_string(engine::Time::frameCount()));
    }
    void onDestroy() override { journal.push_back(label + ".onDestroy"); }
};

// Leaves two roots in the scene, of which only the first has a Part and so writes to the journal.
void buildWith(engine::Scene& scene, const std::string& label) {
    auto* root = scene.createObject(label + "Root");
    root->addComponent<Part>()->label = label;
    // A loose object made through create() goes to the scene being built as well.
    engine::GameObject::create(label + "Loose");
}

class SceneManagerTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        journal.clear();
        scenes().registerScene("Menu", [](engine::Scene& s) { buildWith(s, "menu"); });
        scenes().registerScene("Game", [](engine::Scene& s) { buildWith(s, "game"); });
        scenes().addSceneLoadedListener([](engine::Scene& s, LoadSceneMode mode) {
            journal.push_back("loaded " + s.name() +
                              (mode == LoadSceneMode::Additive ? " additive" : " single"));
        });
    }
};

// Two frames have run when the load is requested, so it is due in frame 3.
TEST_F(SceneManagerTest, AdditiveLoadFinishesAtTheEndOfTheNextFrame) {
    runFrames(2);
    auto op = scenes().loadSceneAsync("Menu", LoadSceneMode::Additive);
    ASSERT_NE(op, nullptr);
    bool completed = false;
    op->onCompleted([&](engine::AsyncOperation& o) { completed = o.isDone(); });
    EXPECT_FALSE(op->isDone());
    runFrames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(completed);
    EXPECT_THAT(journal, ElementsAre("menu.awake f3", "menu.onEnable", "loaded Menu additive"));
    // The fixture's scene and Menu.
    EXPECT_EQ(scenes().sceneCount(), 2);
    EXPECT_EQ(scenes().activeScene(), &scene());  // additive keeps the active scene
    engine::Scene* menu = op->scene();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isLoaded());
    // The loose object is counted too: create() put it in the scene being built, although another
    // scene was active.
    EXPECT_EQ(menu->rootCount(), 2u);
    runFrames(1);
    // Menu's objects woke at the end of frame 3, so start() comes a frame later.
    EXPECT_EQ(journal.back(), "menu.start f4");
    EXPECT_TRUE(scenes().setActiveScene(menu));
    EXPECT_EQ(engine::GameObject::create("new")->scene(), menu);
}

TEST_F(SceneManagerTest, LoadRequestedDuringAFrameIsNotDoneInThatFrame) {
    std::shared_ptr<engine::AsyncOperation> op;
    struct Loader : engine::Behaviour {
        ENGINE_COMPONENT(Test, Loader)
      public:
        std::shared_ptr<engine::AsyncOperation>* out = nullptr;
        void update() override {
            // Asks only once, in frame 1, which makes the load due in frame 2.
            if (engine::Time::frameCount() == 1)
                *out = engine::SceneManager::current()->loadSceneAsync("Game",
                                                                       LoadSceneMode::Additive);
        }
    };
    createObject("loader")->addComponent<Loader>()->out = &op;
    runFrames(1);
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(op->isDone());
    runFrames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(journal.front(), "game.awake f2");
}

TEST_F(SceneManagerTest, SingleLoadReplacesScenesButKeepsPersistentObjects) {
    auto* kept = createObject("kept");
    kept->addComponent<Part>()->label = "kept";
    auto* lost = createObject("lost");
    lost->addComponent<Part>()->label = "lost";
    scenes().dontDestroyOnLoad(kept);
    EXPECT_EQ(kept->scene()->name(), "DontDestroyOnLoad");
    // Drops the entries both objects wrote when they were set up.
    journal.clear();

    auto op = scenes().loadSceneAsync("Game", LoadSceneMode::Single);
    runFrames(1);
    ASSERT_TRUE(op->isDone());
    // Both objects start in frame 1; the load at its end then destroys only the one left in the
    // old scene. The new Part has no start entry, as that would come in frame 2.
    EXPECT_THAT(journal, ElementsAre("kept.start f1", "lost.start f1", "lost.onDestroy",
                                     "game.awake f1", "game.onEnable", "loaded Game single"));
    // The persistent scene is loaded as well but not counted.
    EXPECT_EQ(scenes().sceneCount(), 1);
    EXPECT_EQ(scenes().activeScene(), op->scene());
    EXPECT_FALSE(scene().isLoaded());  // the old scene object stays valid to ask
    EXPECT_TRUE(kept->activeInHierarchy());
    EXPECT_EQ(engine::findObjectsOfType<Part>().size(), 2u);  // game's and the kept one
}

TEST_F(SceneManagerTest, UnloadDestroysTheScenesObjects) {
    // Loads within the call, so the Part has already written its awake entry when the journal is
    // cleared.
    engine::Scene* menu = scenes().loadScene("Menu", LoadSceneMode::Additive);
    ASSERT_NE(menu, nullptr);
    journal.clear();
    auto op = scenes().unloadSceneAsync("Menu");
    ASSERT_NE(op, nullptr);
    // The request alone changes nothing; the scene stays loaded until the frame ends.
    EXPECT_TRUE(menu->isLoaded());
    runFrames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(menu->isLoaded());
    // The scene lives through frame 1, so its Part still starts before it is destroyed.
    EXPECT_THAT(journal, ElementsAre("menu.start f1", "menu.onDestroy"));
    EXPECT_EQ(scenes().getSceneByName("Menu"), nullptr);
    EXPECT_EQ(scenes().sceneCount(), 1);
}

TEST_F(SceneManagerTest, TimeSinceLevelLoadRestartsWhenALoadFinishes) {
    harness().setStep(0.1);
    runFrames(5);
    EXPECT_NEAR(engine::Time::timeSinceLevelLoad(), 0.5f, 1e-5f);
    scenes().loadSceneAsync("Game", LoadSceneMode::Additive);
    runFrames(1);  // finishes at the end of this frame
    runFrames(2);
    // The load finished at time 0.6, after six steps of 0.1, and two more steps bring the clock to
    // 0.8.
    EXPECT_NEAR(engine::Time::timeSinceLevelLoad(), 0.2f, 1e-5f);
}

TEST_F(SceneManagerTest, BadRequestsAreLoggedAndAnsweredWithNone) {
    engine::ConsoleCapture console;
    EXPECT_EQ(scenes().loadSceneAsync("Nope"), nullptr);
    EXPECT_EQ(scenes().loadScene("Nope"), nullptr);
    // The name lookup gives nullptr, which the pointer overload logs as an error.
    EXPECT_EQ(scenes().unloadSceneAsync("Nope"), nullptr);
    EXPECT_FALSE(scenes().setActiveScene(nullptr));
    auto* child = createObject("child", createObject("parent"));
    scenes().dontDestroyOnLoad(child);  // only roots
    EXPECT_EQ(child->scene(), &scene());
    // One error for each of the four refused calls at the top; the child object accounts for the
    // warning.
    EXPECT_EQ(console.count(engine::LogType::Error), 4u);
    EXPECT_EQ(console.count(engine::LogType::Warning), 1u);
}

TEST_F(SceneManagerTest, RegisteringANameAgainReplacesItsBuilder) {
    // Makes one root where the builder from SetUp makes two, so the root count shows which of them
    // ran.
    scenes().registerScene("Menu", [](engine::Scene& s) { s.createObject("replaced"); });
    engine::Scene* menu = scenes().loadScene("Menu", LoadSceneMode::Additive);
    ASSERT_EQ(menu->rootCount(), 1u);
    EXPECT_EQ(menu->rootGameObjects()[0]->name(), "replaced");
}

}  // namespace
