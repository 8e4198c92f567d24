/*
 * Exercises the factory and its pool through real engine objects. The fixture files one template,
 * "Bullet", whose component counts the hooks it gets; the tests then check which object comes out,
 * what the waiting and issued counts say, and what was logged. Console captures are created before
 * the calls whose log lines they look for. Time limits are tested in a derived fixture with a
 * fixed frame step, so that numbers of frames can be read as seconds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/pool/behaviour_object_pool.h"
#include "framework/presentation/pool/object_factory.h"
#include "framework/presentation/pool/poolable_object.h"
#include "testing/framework/framework_fixture.h"

namespace {

using engine::GameObject;

// Counts its hooks; OnEnterPool answers `keep`.
class CountingPoolable : public BehaviourThatPools {
    ENGINE_COMPONENT(, CountingPoolable)

  public:
    int exits = 0;
    int enters = 0;
    int enables = 0;
    bool keep = true;
    bool activeAtExit = false;

    bool OnEnterPool(BehaviourObjectPool& pool) override {
        ++enters;
        // The base hook stands left of the && so that it runs even when keep is false.
        return BehaviourThatPools::OnEnterPool(pool) && keep;
    }
    void OnExitPool(BehaviourObjectPool& pool) override {
        ++exits;
        // Sampled inside the hook, since the state after the hand-out could not tell whether
        // activation came before or after it.
        activeAtExit = gameObject()->activeInHierarchy();
    }

  protected:
    void onEnable() override { ++enables; }
};

// Boots a factory by hand with a single template. Derived fixtures must call this SetUp first,
// because the factory pointer is null until then.
class ObjectPoolTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        GameObject* factoryObject = createObject("ObjectFactory");
        // PoolableObject starts its time limit through AnimationHelper, so the scene gets one
        // along with the factory.
        factoryObject->addComponent<AnimationHelper>();
        factory = factoryObject->addComponent<ObjectFactory>();
        bullet = createObject("Bullet");
        bullet->addComponent<CountingPoolable>();
        // Must be set before bootstrap, which reads the list once; templates added later are not
        // found by name until fillMap runs again.
        factory->listOfTemplates = {bullet};
        factory->bootstrap(nullptr);
    }

    // Asks in lower case for a template named "Bullet", so each call also goes through the
    // case-blind map lookup.
    GameObject* take() { return factory->pooledObject("bullet"); }
    static CountingPoolable* poolable(GameObject* o) { return o->getComponent<CountingPoolable>(); }

    ObjectFactory* factory = nullptr;
    GameObject* bullet = nullptr;
};

// With nothing waiting, the pool has to copy the template. The copy must carry the plain template
// name, because names are what the pool's keys are made from.
TEST_F(ObjectPoolTest, FirstHandOutIsANewActiveCopyNamedLikeItsTemplate) {
    EXPECT_FALSE(bullet->activeSelf()) << "filing deactivates the template";
    GameObject* first = take();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, bullet);
    EXPECT_EQ(first->name(), "Bullet");
    EXPECT_TRUE(first->activeInHierarchy());
    EXPECT_EQ(poolable(first)->exits, 1);
    EXPECT_TRUE(poolable(first)->activeAtExit) << "OnExitPool runs after activation";
    EXPECT_EQ(factory->activeObjectsCount(bullet), 1);
    EXPECT_EQ(factory->pooledObjectsCount(bullet), 0);
}

// Three objects go out, then b and a come back in that order, so the queue holds b, a while c
// stays issued. The fourth and fifth hand-outs empty it again and the sixth has to make a copy.
TEST_F(ObjectPoolTest, ReturnedObjectsComeBackFirstInFirstOut) {
    GameObject* a = take();
    // Kept as a base value: only the one enable added by the second hand-out matters, not how many
    // the creation of the copy caused.
    const int enablesAtFirstHandOut = poolable(a)->enables;
    GameObject* b = take();
    GameObject* c = take();
    factory->returnPooledObject(b);
    factory->returnPooledObject(a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->transform()->parent(), factory->transform())
        << "returned objects wait under the factory";
    EXPECT_EQ(factory->pooledObjectsCount(bullet), 2);
    EXPECT_EQ(factory->activeObjectsCount(bullet), 1);

    EXPECT_EQ(take(), b);
    EXPECT_EQ(take(), a);
    EXPECT_NE(take(), c) << "an empty queue makes a new copy";
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(poolable(a)->exits, 2);
    // Two exits but one reuse: the first hand-out of a new copy does not count as a reuse.
    EXPECT_EQ(poolable(a)->reuseCount(), 1);
    EXPECT_EQ(poolable(a)->enables, enablesAtFirstHandOut + 1)
        << "activation on each hand-out runs the enable step";
    // Issued at the end: c, b, a and the new copy.
    EXPECT_EQ(factory->activeObjectsCount(bullet), 4);
}

TEST_F(ObjectPoolTest, OnEnterPoolAnsweringFalseDestroysTheObject) {
    GameObject* a = take();
    poolable(a)->keep = false;
    // Taken before the return, because the raw pointer may not be used once the object is
    // destroyed; the reference then reads as empty.
    engine::Ref<GameObject> ref(a);
    factory->returnPooledObject(a);
    // Both lists are already right before the next frame, while the destruction itself is given a
    // frame to finish.
    EXPECT_EQ(factory->activeObjectsCount(bullet), 0);
    EXPECT_EQ(factory->pooledObjectsCount(bullet), 0);
    runFrames(1);
    EXPECT_FALSE(ref);
}

// The second return of one object must not queue it twice: it would then be handed to
// two users at once.
TEST_F(ObjectPoolTest, ASecondReturnIsRefusedAndTheObjectIsHandedOutOnce) {
    // The refusal must work with the flag on or off; the flag only decides whether an error is
    // logged.
    for (bool reported : {false, true}) {
        SCOPED_TRACE(reported);
        factory->checkForDoubleRepooling = reported;
        // A new template in each round has its own key, "silent" or "reported", so the queue
        // starts empty and the count of 1 below comes from this round alone.
        GameObject* shell = createObject(reported ? "Reported" : "Silent");
        shell->addComponent<CountingPoolable>();
        GameObject* a = factory->pooledObject(shell);
        engine::ConsoleCapture capture;
        factory->returnPooledObject(a);
        poolable(a)->returnSelfToPool();  // a second return, through its own pool
        factory->returnPooledObject(a);
        EXPECT_EQ(factory->pooledObjectsCount(shell), 1);
        EXPECT_EQ(poolable(a)->enters, 1) << "no OnEnterPool for a refused return";
        const std::string line =
            "Attempting to return object '" + shell->name() + "' to pool more than once!";
        EXPECT_EQ(capture.contains(engine::LogType::Error, line), reported);

        GameObject* first = factory->pooledObject(shell);
        // The queue held the object once, so this second request finds it empty and gets a new
        // copy. Had a later return been queued too, both requests would yield the same object.
        GameObject* second = factory->pooledObject(shell);
        EXPECT_EQ(first, a);
        EXPECT_NE(second, a);
        EXPECT_FALSE(capture.contains(engine::LogType::Error, "already active"));
    }
}

TEST_F(ObjectPoolTest, ObjectsNoPoolIssuedAreDestroyedBySelfReturnButQueuedByTheFactory) {
    GameObject* loose = createObject("Bullet");
    auto* item = loose->addComponent<CountingPoolable>();
    engine::Ref<GameObject> ref(loose);
    // The component was added by hand and no pool has issued it, so it has no pool to go back to
    // and returning itself ends in destruction.
    item->returnSelfToPool();
    runFrames(1);
    EXPECT_FALSE(ref);

    GameObject* other = createObject("Bullet");
    other->addComponent<CountingPoolable>();
    // The factory queues by the object's own name. This one is also called "Bullet", so it joins
    // that template's queue and is handed out like a copy, although the pool never made it.
    factory->returnPooledObject(other);
    EXPECT_EQ(factory->pooledObjectsCount(bullet), 1);
    EXPECT_EQ(take(), other);
}

TEST_F(ObjectPoolTest, BadInputsLogAndAnswerNeutrally) {
    engine::ConsoleCapture capture;
    // Has no component derived from BehaviourThatPools, so the pool can neither copy it nor take
    // it back.
    GameObject* plain = createObject("Plain");
    EXPECT_EQ(factory->pooledObject("missing"), nullptr);
    EXPECT_TRUE(capture.contains(
        engine::LogType::Error,
        "[ObjectFactory] Cannot find template with name: 'missing'. Returning null"));
    EXPECT_EQ(factory->pooledObject(plain), nullptr);
    EXPECT_TRUE(capture.contains(engine::LogType::Error,
                                 "Universal Object Pool only works with types that inherit from "
                                 "BehaviourThatPools: [Plain]"));
    // Goes to the overload that takes a template; a null template is answered with null, as an
    // unknown name is.
    EXPECT_EQ(factory->pooledObject(static_cast<GameObject*>(nullptr)), nullptr);
    factory->returnPooledObject(plain);
    factory->returnPooledObject(nullptr);
    EXPECT_TRUE(plain->activeSelf()) << "an object that cannot be pooled is left alone";
    EXPECT_EQ(factory->pooledObjectsCount(plain), 0);

    GameObject* fresh = createObject("Fresh");
    fresh->addComponent<CountingPoolable>();
    EXPECT_EQ(factory->pooledObjectsCount(fresh), 0);
    EXPECT_EQ(factory->objectPool->objectPool.count("fresh"), 1u)
        << "counting makes the empty queue";
}

// The pool remembers a template's poolable component; a template whose component was
// replaced (here after a rename, so the key changes) is asked again.
TEST_F(ObjectPoolTest, ATemplateWhosePoolableWasReplacedHandsOutUnderItsNewKey) {
    // Leaves one object waiting under the key "bullet", which must not be handed out after the
    // rename.
    factory->returnPooledObject(take());
    EXPECT_EQ(factory->pooledObjectsCount(bullet), 1);
    bullet->setName("Shell");
    // Destroyed at once, not at the end of the frame, so that the template never has an old and a
    // new poolable side by side.
    engine::destroyImmediate(bullet->getComponent<CountingPoolable>());
    bullet->addComponent<CountingPoolable>();
    GameObject* shell = factory->pooledObject(bullet);
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->name(), "Shell") << "a new copy, not the waiting bullet";
    // Indexing creates a missing entry, so a wrong key would show up here as size 0 and fail the
    // check without a crash.
    EXPECT_EQ(factory->objectPool->activeItems["shell"].size(), 1u);
    EXPECT_EQ(factory->objectPool->objectPool["bullet"].size(), 1u);

    // This time nothing replaces the component, so a remembered one would be stale and the request
    // has to fail.
    engine::destroyImmediate(bullet->getComponent<CountingPoolable>());
    engine::ConsoleCapture capture;
    EXPECT_EQ(factory->pooledObject(bullet), nullptr) << "no poolable any more";
    EXPECT_TRUE(capture.contains(engine::LogType::Error, "BehaviourThatPools: [Shell]"));
}

TEST_F(ObjectPoolTest, DestroyedWaitingObjectIsReplacedByAFreshCopy) {
    GameObject* a = take();
    factory->returnPooledObject(a);
    // The object dies while it waits, so its place in the queue now leads to nothing. The next
    // request must notice this, log it and fall back to a copy.
    engine::destroyImmediate(a);
    engine::ConsoleCapture capture;
    GameObject* next = take();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(
        capture.contains(engine::LogType::Error,
                         "[BehaviourObjectPool] Had trouble dequeing an pooled item for: bullet"));
    // The dead entry has left the queue as well, so it cannot cause the same error again.
    EXPECT_EQ(factory->pooledObjectsCount(bullet), 0);
}

// A level built from pooled parts and destroyed whole, again and again, must not leave
// its parts listed as handed out.
TEST_F(ObjectPoolTest, ObjectsDestroyedWhileHandedOutLeaveTheIssuedList) {
    GameObject* level = createObject("Level");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // From the second round on, this is the part returned at the end of the round before; the
        // four below are then new copies, because the queue is empty again.
        GameObject* kept = take();
        // As children of the level these four are destroyed with it and never returned, so only
        // their destruction can take them off the issued list.
        for (int i = 0; i < 4; ++i) take()->transform()->setParent(level->transform());
        EXPECT_EQ(factory->activeObjectsCount(bullet), 5);
        engine::destroy(level);
        runFrames(1);
        EXPECT_EQ(factory->activeObjectsCount(bullet), 1) << "the kept part stays listed";
        factory->returnPooledObject(kept);
        EXPECT_EQ(factory->activeObjectsCount(bullet), 0);
        EXPECT_EQ(factory->pooledObjectsCount(bullet), 1);
        // The old level is gone, so the next round needs a new parent for its parts.
        level = createObject("Level");
    }
    // Immediate destruction and a copy that no pool issued behave alike.
    GameObject* a = take();
    // This was the part left waiting by the last round. Taking it emptied the queue and destroying
    // it empties the issued list, so both counts end at 0.
    engine::destroyImmediate(a);
    EXPECT_EQ(factory->activeObjectsCount(bullet), 0);
    GameObject* loose = createObject("Bullet");
    loose->addComponent<CountingPoolable>();
    // This object stands in neither list, and its destruction must not disturb the counts of the
    // template that shares its name.
    engine::destroyImmediate(loose);
    EXPECT_EQ(factory->pooledObjectsCount(bullet), 0) << "the waiting one was handed out above";
}

TEST_F(ObjectPoolTest, FillMapLogsNullTemplatesAndLaterNamesWin) {
    GameObject* lower = createObject("coin");
    lower->addComponent<CountingPoolable>();
    GameObject* upper = createObject("COIN");
    upper->addComponent<CountingPoolable>();
    // The first null has no named neighbour and reports 'none'; the second follows "coin" and
    // reports that name.
    factory->listOfTemplates = {nullptr, lower, nullptr, upper};
    // Drops the entry for "bullet" that the fixture filed, so the map holds only what this list
    // puts there.
    factory->templateMap.clear();
    engine::ConsoleCapture capture;
    factory->fillMap();
    EXPECT_TRUE(
        capture.contains(engine::LogType::Error,
                         "[ObjectFactory] NULL TEMPLATE IN OBJECT FACTORY! (right after: 'none')"));
    EXPECT_TRUE(
        capture.contains(engine::LogType::Error,
                         "[ObjectFactory] NULL TEMPLATE IN OBJECT FACTORY! (right after: 'coin')"));
    EXPECT_EQ(factory->templateWithName("coin"), upper);
    EXPECT_EQ(factory->templateWithName("Coin"), upper);
    // All three spellings reach the key "coin". The name in capitals proves that the copy was made
    // from the later template, and the static call also checks that the factory instance is found.
    EXPECT_EQ(ObjectFactory::getObject("cOIN")->name(), "COIN");
}

// The bulk return deactivates and queues what is issued, but OnEnterPool is not called and parents
// stay as they are. Objects are queued in the order of issue, so a, handed out first, comes out
// first again.
TEST_F(ObjectPoolTest, ReturnAllObjectsQueuesWithoutHooksOrReparenting) {
    GameObject* holder = createObject("Holder");
    GameObject* a = take();
    GameObject* b = take();
    a->transform()->setParent(holder->transform());
    factory->objectPool->returnAllObjects();
    EXPECT_EQ(poolable(a)->enters, 0);
    EXPECT_EQ(a->transform()->parent(), holder->transform());
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(factory->pooledObjectsCount(bullet), 2);
    EXPECT_TRUE(factory->objectPool->activeItems.empty());
    EXPECT_EQ(take(), a);
}

// Adds a template whose copies switch themselves off after 2 s. With a step of 0.25 s, eight
// frames make up that time, and the tests stay at least one frame clear of the limit on either
// side.
class PoolableObjectTest : public ObjectPoolTest {
  protected:
    void SetUp() override {
        ObjectPoolTest::SetUp();
        harness().setStep(0.25);
        shortLived = createObject("Spark");
        // The template is not filed in the factory's map, so the tests pass the object itself to
        // pooledObject.
        shortLived->addComponent<PoolableObject>()->timeToLive = 2.0f;
        runFrames(1);
    }
    GameObject* shortLived = nullptr;
};

TEST_F(PoolableObjectTest, DeactivatesAfterItsTimeToLiveButStaysHandedOut) {
    GameObject* spark = factory->pooledObject(shortLived);
    runFrames(7);  // 1.75 s
    EXPECT_TRUE(spark->activeSelf());
    // Nine frames are 2.25 s, past the limit of 2 s.
    runFrames(2);
    EXPECT_FALSE(spark->activeSelf());
    EXPECT_EQ(factory->activeObjectsCount(shortLived), 1);
    // Deactivation alone did not queue the spark; this sweep moves issued objects that are
    // inactive back to the waiting queue.
    factory->objectPool->returnInactiveObjects();
    EXPECT_EQ(factory->activeObjectsCount(shortLived), 0);
    EXPECT_EQ(factory->pooledObjectsCount(shortLived), 1);
}

TEST_F(PoolableObjectTest, AnEarlyReturnCancelsTheOldTimer) {
    GameObject* spark = factory->pooledObject(shortLived);
    runFrames(4);  // 1 s
    factory->returnPooledObject(spark);
    EXPECT_EQ(factory->pooledObject(shortLived), spark);
    // The first timer would have ended at 2 s and the second ends at 3 s. At 2.5 s an active spark
    // therefore shows that the first one is gone.
    runFrames(6);  // 2.5 s after the first hand-out, 1.5 s after the second
    EXPECT_TRUE(spark->activeSelf()) << "the first hand-out's timer must not run";
    // Thirteen frames, 3.25 s in all, so the second timer has run out.
    runFrames(3);
    EXPECT_FALSE(spark->activeSelf());
}

TEST_F(PoolableObjectTest, StandsStillAtTimeScaleZero) {
    GameObject* spark = factory->pooledObject(shortLived);
    engine::Time::setTimeScale(0.0f);
    // Twenty frames would be 5 s at normal speed, well past the limit, so the wait must count
    // scaled game time.
    runFrames(20);
    EXPECT_TRUE(spark->activeSelf());
    engine::Time::setTimeScale(1.0f);
    // None of the stopped frames counted: the full 2 s still have to pass, and nine frames give
    // 2.25 s.
    runFrames(9);
    EXPECT_FALSE(spark->activeSelf());
}

}  // namespace
