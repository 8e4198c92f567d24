/*
 * Exercises game objects inside a running engine: activation, component lookup, messages,
 * destruction, Refs and copying. Probe components write "label.event" into one shared journal, so
 * a test checks which callbacks ran, and in what order, by comparing the whole list. addComponent
 * on an active object already logs awake and onEnable, so many tests clear the journal once their
 * objects are built and record just the step under test. Lookups and re-pointed references are
 * compared by pointer identity, and expected errors are read from a ConsoleCapture created before
 * the call that logs them.
 */
#include "engine/core/game_object.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/console.h"
#include "engine/core/event.h"
#include "engine/core/transform.h"
#include "testing/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::Ref;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Shared by the probes and by the structs local to tests, which puts callbacks from different
// objects into one sequence. It outlives a single test, so leftovers would reach the next one
// without the clear in SetUp.
std::vector<std::string> journal;

// hello can be reached under two message names, "hello" and "Renamed"; greet also takes the Value
// given by the sender.
class Probe : public engine::Behaviour {
    ENGINE_COMPONENT(Test, Probe)
    ENGINE_MESSAGES(Behaviour, ENGINE_MESSAGE(hello), ENGINE_MESSAGE(greet),
                    ENGINE_MESSAGE_NAMED("Renamed", hello))

  public:
    Probe() = default;
    // Filled from the arguments that addComponent forwards: addComponent<Probe>("g") logs
    // "g.awake", while addComponent<Probe>() keeps the label "p".
    explicit Probe(std::string label) : label(std::move(label)) {}

    std::string label = "p";
    // Not virtual, so which hello runs depends on the class whose message entry names it. The
    // "Renamed" entry is bound to this one.
    void hello() { journal.push_back(label + ".hello"); }
    void greet(const engine::Value& v) {
        // The value is read as a std::string, so the messages test sends std::string("hi") rather
        // than a bare literal; the entry is then "root.greet:hi".
        journal.push_back(label + ".greet:" + v.as<std::string>());
    }

    void awake() override { journal.push_back(label + ".awake"); }
    void onEnable() override { journal.push_back(label + ".onEnable"); }
    void onDisable() override { journal.push_back(label + ".onDisable"); }
    void onDestroy() override { journal.push_back(label + ".onDestroy"); }
};

// Overrides one of its base's operations and adds one.
class LoudProbe : public Probe {
    ENGINE_COMPONENT(Test, LoudProbe)
    ENGINE_MESSAGES(Probe, ENGINE_MESSAGE(hello), ENGINE_MESSAGE(shout))

  public:
    using Probe::Probe;
    // Hides Probe::hello rather than overriding it virtually. The message "hello" uses this
    // class's entry and logs "child.HELLO", while "Renamed", declared only in Probe, still runs
    // the base function and logs "child.hello".
    void hello() { journal.push_back(label + ".HELLO"); }
    void shout() { journal.push_back(label + ".shout"); }
};

// Derives from Component directly and is no Probe, which makes it the non-match in lookups and the
// silent party in message tests.
class Other : public engine::Component {
    ENGINE_COMPONENT(, Other)
};

// An interface that components implement besides their base.
struct IPausable {
    virtual ~IPausable() = default;
    virtual void prepareForPause() = 0;
};
// IPausable is a second base beside Behaviour, so its part of the object may lie at another
// address than the Component part. A static_cast from Component cannot reach it, which is why
// componentAs takes its dynamic_cast branch for this interface.
class Pausable : public engine::Behaviour, public IPausable {
    ENGINE_COMPONENT(Test, Pausable)
  public:
    int paused = 0;
    void prepareForPause() override { ++paused; }
};

class GameObjectTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Cleared after the base SetUp, so entries left by an earlier test or made during setup do
        // not count.
        journal.clear();
    }
};

TEST_F(GameObjectTest, TypeNamesJoinNamespaceAndClass) {
    auto* o = createObject("o");
    EXPECT_EQ(o->addComponent<Probe>()->typeName(), "Test.Probe");
    // An empty namespace argument drops the dot as well: the name is "Other", not ".Other".
    EXPECT_EQ(o->addComponent<Other>()->typeName(), "Other");
    EXPECT_EQ(o->transform()->typeName(), "engine.Transform");
    // The static form needs no instance, so the class name is available before a component exists.
    EXPECT_EQ(LoudProbe::staticTypeName(), "Test.LoudProbe");
}

TEST_F(GameObjectTest, DefaultsAndIdentity) {
    auto* o = createObject("thing");
    EXPECT_EQ(o->name(), "thing");
    EXPECT_EQ(o->tag(), "Untagged");
    EXPECT_EQ(o->layer(), 0);
    EXPECT_TRUE(o->activeSelf());
    EXPECT_TRUE(o->activeInHierarchy());
    EXPECT_EQ(o->scene(), &scene());
    EXPECT_EQ(o->componentCount(), 1u);  // its Transform
    auto* p = o->addComponent<Probe>();
    // The component answers with its object's name. compareTag below works the same way: the tag
    // is set on the object after the probe was added, and the probe still sees it.
    EXPECT_EQ(p->name(), "thing");
    EXPECT_EQ(p->gameObject(), o);
    // An object and its components are separate engine objects with ids of their own.
    EXPECT_NE(p->instanceId(), o->instanceId());
    o->setTag("Player");
    EXPECT_TRUE(p->compareTag("Player"));
}

TEST_F(GameObjectTest, ActivationFollowsParentsAndCallsBack) {
    auto* root = createObject("root");
    auto* child = createObject("child", root);
    auto* grandchild = createObject("grandchild", child);
    // The grandchild's probe is added before the child's. The expected order, c before g,
    // therefore shows that callbacks go down the tree from parent to child and do not follow
    // creation order.
    grandchild->addComponent<Probe>("g");
    child->addComponent<Probe>("c");
    journal.clear();

    root->setActive(false);
    EXPECT_FALSE(grandchild->activeInHierarchy());
    EXPECT_TRUE(grandchild->activeSelf());
    EXPECT_THAT(journal, ElementsAre("c.onDisable", "g.onDisable"));

    journal.clear();
    // root is still inactive, so this changes only the child's own flag. It was already inactive
    // in the hierarchy and gets no second onDisable.
    child->setActive(false);
    root->setActive(true);  // the child stays inactive itself
    EXPECT_TRUE(root->activeInHierarchy());
    EXPECT_FALSE(grandchild->activeInHierarchy());
    EXPECT_THAT(journal, IsEmpty());
    // Both conditions now hold for child, and grandchild follows because its own flag was never
    // turned off.
    child->setActive(true);
    EXPECT_THAT(journal, ElementsAre("c.onEnable", "g.onEnable"));
}

TEST_F(GameObjectTest, AwakeOnceOnFirstActivationEvenWhenDisabled) {
    auto* o = createObject("o");
    o->setActive(false);
    auto* p = o->addComponent<Probe>();
    p->setEnabled(false);
    EXPECT_THAT(journal, IsEmpty());  // inactive: nothing yet
    o->setActive(true);
    // awake needs only an active object, while onEnable also needs an enabled component; the
    // disabled probe gets the first without the second.
    EXPECT_THAT(journal, ElementsAre("p.awake"));
    p->setEnabled(true);
    // Switching off and on again adds onDisable and onEnable but no second awake, which comes once
    // in a component's life.
    o->setActive(false);
    o->setActive(true);
    EXPECT_THAT(journal, ElementsAre("p.awake", "p.onEnable", "p.onDisable", "p.onEnable"));
}

TEST_F(GameObjectTest, GetComponentFindsSubclassesInOrder) {
    auto* o = createObject("o");
    auto* a = o->addComponent<Probe>("a");
    auto* b = o->addComponent<LoudProbe>("b");
    // b is a Probe too, through its base; a is returned because it was added first.
    EXPECT_EQ(o->getComponent<Probe>(), a);
    EXPECT_EQ(o->getComponent<LoudProbe>(), b);
    EXPECT_THAT(o->getComponents<Probe>(), ElementsAre(a, b));
    EXPECT_EQ(o->getComponent<Other>(), nullptr);
    // The Transform is found like any other component, since it sits in the same list.
    EXPECT_EQ(o->getComponent<engine::Transform>(), o->transform());
    // A component forwards the lookup to its object, so a finds its sibling b.
    EXPECT_EQ(a->getComponent<LoudProbe>(), b);
}

// The finders keep per class whether it is the type asked for: each answer must hold for
// the class itself, whatever classes and types were asked about before.
TEST_F(GameObjectTest, FindersAnswerPerClassWhateverWasAskedBefore) {
    // The objects mix matching and non-matching classes in different positions, so an answer kept
    // for one class would show up if it were applied to another.
    auto* mixed = createObject("mixed");
    auto* other = mixed->addComponent<Other>();
    auto* loud = mixed->addComponent<LoudProbe>("loud");
    auto* plain = createObject("plain");
    auto* probe = plain->addComponent<Probe>("plain");
    auto* none = createObject("none");
    none->addComponent<Other>();
    auto* first = createObject("first");
    auto* pausable1 = first->addComponent<Pausable>();
    auto* second = createObject("second");
    auto* before = second->addComponent<Probe>("before");
    auto* pausable2 = second->addComponent<Pausable>();
    // The first round fills whatever the per-class tables do not hold yet; the second reads kept
    // answers. Both must give the same results.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(mixed->getComponent<Probe>(), loud);
        // The relation runs one way: a LoudProbe is a Probe, but a plain Probe must not pass as a
        // LoudProbe.
        EXPECT_EQ(plain->getComponent<LoudProbe>(), nullptr);
        EXPECT_EQ(plain->getComponent<Probe>(), probe);
        EXPECT_EQ(none->getComponent<Probe>(), nullptr);
        EXPECT_EQ(mixed->getComponent<Other>(), other);
        EXPECT_EQ(first->getComponent<IPausable>(), static_cast<IPausable*>(pausable1));
        // The table keeps only yes or no for the class, never a pointer. The result must be the
        // Pausable of this object, not the one found on first just before.
        EXPECT_EQ(second->getComponent<IPausable>(), static_cast<IPausable*>(pausable2));
        EXPECT_EQ(second->getComponent<engine::Behaviour>(), before);
        EXPECT_THAT(second->getComponents<engine::Behaviour>(), ElementsAre(before, pausable2));
    }
}

TEST_F(GameObjectTest, FindingInChildrenAndParentsIsPreOrderWithActiveFilter) {
    //  root(p0) - a(p1) - a1(p2)
    //           - b(p3, inactive) - b1(p4)
    //           - c(p5)
    auto* root = createObject("root");
    auto* a = createObject("a", root);
    auto* a1 = createObject("a1", a);
    auto* b = createObject("b", root);
    auto* b1 = createObject("b1", b);
    auto* c = createObject("c", root);
    std::vector<Probe*> p;
    // The list is in pre-order, so an index in p equals the number in the diagram, and a pre-order
    // result with nothing left out reads p[0] to p[5].
    for (GameObject* o : {root, a, a1, b, b1, c}) p.push_back(o->addComponent<Probe>());
    b->setActive(false);
    p[2]->setEnabled(false);  // disabled components still count

    // b is off and takes b1 with it, although b1's own flag is still on: 3 and 4 are missing,
    // while the disabled p[2] stays.
    EXPECT_THAT(root->getComponentsInChildren<Probe>(), ElementsAre(p[0], p[1], p[2], p[5]));
    EXPECT_THAT(root->getComponentsInChildren<Probe>(true),
                ElementsAre(p[0], p[1], p[2], p[3], p[4], p[5]));
    // The filter also applies to the object the search starts from.
    EXPECT_EQ(b->getComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(b->getComponentInChildren<Probe>(true), p[3]);
    EXPECT_EQ(a1->getComponentInParent<Probe>(), p[2]);
    EXPECT_THAT(a1->getComponentsInParent<Probe>(), ElementsAre(p[2], p[1], p[0]));
    EXPECT_THAT(b1->getComponentsInParent<Probe>(), ElementsAre(p[0]));  // only the active root
    // Parents are listed from the nearest up: b1, b, root. a and c are siblings on the side and do
    // not appear.
    EXPECT_THAT(b1->getComponentsInParent<Probe>(true), ElementsAre(p[4], p[3], p[0]));
}

TEST_F(GameObjectTest, FindObjectsOfTypeAcrossLoadedScenes) {
    auto* first = createObject("first")->addComponent<Probe>();
    engine::Scene* second = scenes().createScene("Second");
    // Being a LoudProbe, it is found both by its own type and as a Probe.
    auto* inSecond = second->createObject("x")->addComponent<LoudProbe>();
    auto* hidden = createObject("hidden");
    auto* hiddenProbe = hidden->addComponent<Probe>();
    hidden->setActive(false);
    GameObject* tmpl = GameObject::createTemplate("tmpl");
    tmpl->addComponent<Probe>();  // templates are never searched

    EXPECT_EQ(engine::findObjectOfType<Probe>(), first);
    EXPECT_EQ(engine::findObjectOfType<LoudProbe>(), inSecond);
    EXPECT_THAT(engine::findObjectsOfType<Probe>(), ElementsAre(first, inSecond));
    // Scene order comes before creation order: hiddenProbe was made after inSecond but precedes
    // it, because its scene was loaded first.
    EXPECT_THAT(engine::findObjectsOfType<Probe>(true), ElementsAre(first, hiddenProbe, inSecond));
    EXPECT_EQ(engine::findObjectOfType<Other>(), nullptr);
}

TEST_F(GameObjectTest, MessagesReachDeclaringComponentsOfActiveObjectsOnly) {
    auto* root = createObject("root");
    root->addComponent<Probe>("root");
    root->addComponent<Other>();  // declares nothing
    auto* child = createObject("child", root);
    child->addComponent<LoudProbe>("child");
    auto* off = createObject("off", child);
    off->addComponent<Probe>("off");
    off->setActive(false);
    auto* grandchild = createObject("grandchild", child);
    auto* disabled = grandchild->addComponent<Probe>("disabled");
    disabled->setEnabled(false);  // still receives
    journal.clear();

    // The walk goes root, child, off, grandchild. off is passed over as inactive, and child
    // answers with its own hello.
    root->broadcastMessage("hello");
    EXPECT_THAT(journal, ElementsAre("root.hello", "child.HELLO", "disabled.hello"));

    journal.clear();
    root->sendMessage("greet", std::string("hi"));
    // The way up passes grandchild, child and root. Only child's LoudProbe declares shout, so
    // there is a single entry, and the objects without a receiver do not stop the walk.
    grandchild->sendMessageUpwards("shout");
    off->sendMessage("hello");      // inactive: nothing
    child->sendMessage("Renamed");  // LoudProbe inherits the base's other name
    EXPECT_THAT(journal, ElementsAre("root.greet:hi", "child.shout", "child.hello"));
}

TEST_F(GameObjectTest, RequireReceiverLogsWhenNobodyAnswers) {
    engine::ConsoleCapture console;
    auto* o = createObject("o");
    o->addComponent<Other>();
    o->sendMessage("nobody");  // not required: silent
    // Checked before the second send, which does log an error.
    EXPECT_EQ(console.count(engine::LogType::Error), 0u);
    o->sendMessage("nobody", {}, true);
    EXPECT_TRUE(console.contains(engine::LogType::Error, "SendMessage nobody has no receiver!"));
}

TEST_F(GameObjectTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    auto* o = createObject("o");
    o->addComponent<Probe>("o");
    auto* child = createObject("child", o);
    child->addComponent<Probe>("child");
    Ref<GameObject> ro = o;
    // Refers to a component on the child, so the test also covers what goes along with the
    // destroyed parent.
    Ref<Probe> rc = child->getComponent<Probe>();
    journal.clear();

    engine::destroy(o);
    EXPECT_TRUE(ro);  // still there until the frame ends
    EXPECT_THAT(journal, IsEmpty());
    // The end of this frame carries out the request. The order expected below is by phase:
    // onDisable over the whole tree first, then onDestroy, with the parent before the child in
    // both.
    runFrames(1);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rc);
    EXPECT_EQ(ro.get(), nullptr);
    EXPECT_THAT(journal,
                ElementsAre("o.onDisable", "child.onDisable", "o.onDestroy", "child.onDestroy"));
    EXPECT_THAT(scene().rootGameObjects(), IsEmpty());
}

TEST_F(GameObjectTest, DestroyImmediateRunsCallbacksAtOnce) {
    struct SelfDestructor : engine::Behaviour {
        ENGINE_COMPONENT(Test, SelfDestructor)
      public:
        void update() override {
            // Destroys the object whose component is running this very update, so the callbacks of
            // the other component p must be finished when the call returns.
            engine::destroyImmediate(gameObject());
            // Memory stays valid until this callback returns.
            journal.push_back("still here: " + name());
        }
    };
    auto* o = createObject("o");
    o->addComponent<Probe>("p");
    o->addComponent<SelfDestructor>();
    Ref<GameObject> ro = o;
    journal.clear();
    runFrames(1);
    // The two p entries stand before "still here", which shows that they ran inside
    // destroyImmediate and not at the end of the frame.
    EXPECT_THAT(journal, ElementsAre("p.onDisable", "p.onDestroy", "still here: o"));
    EXPECT_FALSE(ro);
}

TEST_F(GameObjectTest, DestroyingOneComponentLeavesTheRest) {
    auto* o = createObject("o");
    auto* a = o->addComponent<Probe>("a");
    auto* b = o->addComponent<Probe>("b");
    Ref<Probe> ra = a;
    journal.clear();
    engine::destroyImmediate(a);
    EXPECT_THAT(journal, ElementsAre("a.onDisable", "a.onDestroy"));
    EXPECT_FALSE(ra);
    EXPECT_EQ(o->getComponent<Probe>(), b);
    // The Transform and b are left of three components; a is already out of the list, as no
    // callback was running.
    EXPECT_EQ(o->componentCount(), 2u);

    engine::ConsoleCapture console;
    // The capture spans both the request and the following frame, so the error is caught whichever
    // of the two logs it.
    engine::destroy(o->transform());  // refused
    runFrames(1);
    EXPECT_TRUE(console.contains(engine::LogType::Error, "Transform cannot be destroyed"));
    EXPECT_NE(o->transform(), nullptr);
}

TEST_F(GameObjectTest, RefReadsNoneOnceTheTargetIsGoneEvenIfTheSlotIsReused) {
    auto* o = createObject("o");
    Ref<GameObject> old = o;
    Ref<Probe> none;
    EXPECT_FALSE(none);
    engine::destroyImmediate(o);
    EXPECT_FALSE(old);
    // New objects may take the freed slot; the stale Ref must not see them.
    std::vector<GameObject*> fresh;
    for (int i = 0; i < 4; ++i) fresh.push_back(createObject("n" + std::to_string(i)));
    EXPECT_EQ(old.get(), nullptr);
    // refCast goes by the actual class of the target: from a Ref<Component> it reaches the
    // Transform, while the cast to an unrelated Probe gives a Ref that reads none.
    Ref<engine::Component> asBase = fresh[0]->transform();
    EXPECT_EQ(engine::refCast<engine::Transform>(asBase).get(), fresh[0]->transform());
    EXPECT_EQ(engine::refCast<Probe>(asBase).get(), nullptr);
}

TEST_F(GameObjectTest, RefsHoldWhileTheObjectTableGrowsAndShrinksByThousands) {
    // Enough objects (each with its transform) to fill several blocks of the table.
    std::vector<GameObject*> made;
    std::vector<Ref<GameObject>> refs;
    for (int i = 0; i < 6000; ++i) {
        made.push_back(createObject("m" + std::to_string(i)));
        refs.emplace_back(made.back());
    }
    // Samples seven objects, at 0, 997 and so on up to 5982, spread over the whole range.
    for (std::size_t i = 0; i < made.size(); i += 997)
        EXPECT_EQ(refs[i].get(), made[i]) << "object " << i;
    // Every other one goes; the rest still resolve, the gone ones never again.
    for (std::size_t i = 0; i < made.size(); i += 2) engine::destroyImmediate(made[i]);
    for (std::size_t i = 0; i < made.size(); ++i) {
        if (i % 2 == 0) {
            // ASSERT ends the test at the first mismatch, where EXPECT could report thousands of
            // them.
            ASSERT_EQ(refs[i].get(), nullptr) << "object " << i;
        } else {
            ASSERT_EQ(refs[i].get(), made[i]) << "object " << i;
        }
    }
    // New objects take the freed slots and are found through their own refs only.
    std::vector<Ref<GameObject>> again;
    // As many new objects as were destroyed: the even indices below 6000 make 3000. That gives the
    // freed slots every chance to be filled again while the old Refs still exist.
    for (int i = 0; i < 3000; ++i) again.emplace_back(createObject("a" + std::to_string(i)));
    for (std::size_t i = 0; i < made.size(); i += 2) ASSERT_EQ(refs[i].get(), nullptr);
    for (std::size_t i = 1; i < made.size(); i += 2) ASSERT_EQ(refs[i].get(), made[i]);
    for (const Ref<GameObject>& r : again) ASSERT_NE(r.get(), nullptr);
    // A handle past the end of the table names nothing.
    EXPECT_EQ(engine::Object::resolve(engine::ObjectHandle{0x7fffffffu, 1}), nullptr);
}

// Starts as true, so the later check for false passes only if onDestroy ran and its addComponent
// gave nullptr. It is at namespace scope because methods of a local struct cannot use the test's
// local variables.
bool addedDuringDestroy = true;

TEST_F(GameObjectTest, InterfacesAreFoundAndReferenced) {
    auto* o = createObject("o");
    o->addComponent<Probe>();
    auto* p = o->addComponent<Pausable>();
    IPausable* found = o->getComponent<IPausable>();
    // p is converted first, so that both sides point to the IPausable part of the same object.
    ASSERT_EQ(found, static_cast<IPausable*>(p));
    // A Ref can be made from a bare interface pointer. It still follows the component behind it
    // and reads none once that is destroyed.
    Ref<IPausable> ref = found;
    ref->prepareForPause();
    EXPECT_EQ(p->paused, 1);
    EXPECT_EQ(engine::findObjectsOfType<IPausable>().size(), 1u);
    engine::destroyImmediate(p);
    EXPECT_FALSE(ref);
}

TEST_F(GameObjectTest, AddComponentInsideCallbacks) {
    struct Adder : engine::Behaviour {
        ENGINE_COMPONENT(Test, Adder)
      public:
        void awake() override {
            journal.push_back("adder.awake");
            // The nested call finishes before the outer awake goes on, so the two "added" entries
            // stand between those of the adder.
            gameObject()->addComponent<Probe>("added");  // awake and enabled at once
            journal.push_back("adder.awake done");
        }
        void onDestroy() override {
            addedDuringDestroy = gameObject()->addComponent<Probe>("late") != nullptr;
        }
    };
    engine::ConsoleCapture console;
    auto* o = createObject("o");
    o->addComponent<Adder>();
    EXPECT_THAT(journal,
                ElementsAre("adder.awake", "added.awake", "added.onEnable", "adder.awake done"));
    // The Transform, the Adder and the Probe added from inside its awake.
    EXPECT_EQ(o->componentCount(), 3u);
    engine::destroyImmediate(o);
    EXPECT_FALSE(addedDuringDestroy);  // an object being destroyed takes no new components
    EXPECT_TRUE(console.contains(engine::LogType::Error, "Cannot add Test.Probe to 'o'"));
}

// ---- instantiate ------------------------------------------------------------------------

class Linker : public engine::Behaviour {
    ENGINE_COMPONENT(Test, Linker)

  public:
    // The fields hold references in different ways: direct, in a vector, inside a Value map, as a
    // Ref boxed in a Value, and as an event listener. instantiate() has to find and re-point them
    // in all these places.
    Ref<GameObject> target;
    Ref<Probe> probe;
    std::vector<Ref<GameObject>> list;
    engine::Value boxed;
    engine::Value boxedOther;  // a Ref inside a boxed value of another type
    engine::Event onFire;
    int number = 0;
};

TEST_F(GameObjectTest, InstantiateRepointsInternalRefsAndKeepsExternalOnes) {
    auto* outside = createObject("outside");
    auto* outsideProbe = outside->addComponent<Probe>("outside");
    journal.clear();

    GameObject* tmpl = GameObject::createTemplate("Level");
    GameObject* part = GameObject::create("part", tmpl->transform());
    auto* partProbe = part->addComponent<Probe>("part");
    auto* link = tmpl->addComponent<Linker>();
    link->target = part;
    link->probe = partProbe;
    // Covers the root itself, an object outside the tree and a child. In the copy the list must
    // read copy, outside, copied part.
    link->list = {tmpl, outside, part};
    link->boxed = engine::Value(engine::Value::Map{{"inside", engine::Value(partProbe)},
                                                   {"outside", engine::Value(outsideProbe)}});
    link->boxedOther = engine::Value::of(Ref<Probe>(partProbe));
    // Bound to a component and a message name, so the copied event can call hello on the copied
    // part.
    link->onFire.addListener(partProbe, "hello");
    link->onFire.addListener([] { journal.push_back("function listener"); });  // not copied
    link->number = 7;
    EXPECT_THAT(journal, IsEmpty());  // templates get no callbacks

    GameObject* copy = engine::instantiate(tmpl);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Level(Clone)");
    EXPECT_EQ(copy->scene(), &scene());
    auto* copyLink = copy->getComponent<Linker>();
    // Only the root's name gets "(Clone)"; the child is still found as "part".
    GameObject* copyPart = copy->transform()->find("part")->gameObject();
    EXPECT_EQ(copyLink->number, 7);
    EXPECT_EQ(copyLink->target.get(), copyPart);
    EXPECT_EQ(copyLink->probe.get(), copyPart->getComponent<Probe>());
    EXPECT_THAT(copyLink->list, ElementsAre(Ref<GameObject>(copy), Ref<GameObject>(outside),
                                            Ref<GameObject>(copyPart)));
    EXPECT_EQ(copyLink->boxed["inside"].as<Probe*>(), copyPart->getComponent<Probe>());
    EXPECT_EQ(copyLink->boxed["outside"].as<Probe*>(), outsideProbe);
    EXPECT_EQ(copyLink->boxedOther.as<Ref<Probe>>().get(), copyPart->getComponent<Probe>());
    // Re-pointing must touch only the copy's value. If both shared one boxed Ref, the original
    // would now name the copied probe.
    EXPECT_EQ(link->boxedOther.as<Ref<Probe>>().get(), partProbe);
    // The template itself is untouched.
    EXPECT_EQ(link->target.get(), part);
    EXPECT_EQ(link->boxed["inside"].as<Probe*>(), partProbe);

    journal.clear();
    copyLink->onFire.invoke();
    EXPECT_THAT(journal, ElementsAre("part.hello"));
    EXPECT_EQ(copyLink->onFire.listenerCount(), 1u);
    EXPECT_EQ(copyPart->getComponent<Probe>()->label, "part");
}

TEST_F(GameObjectTest, CopiesGetAwakeAfterTheWholeTreeWasCopied) {
    struct Checker : engine::Behaviour {
        ENGINE_COMPONENT(Test, Checker)
      public:
        Ref<Probe> partner;
        void awake() override {
            // Checker sits on the root, so its awake runs before the kid's. The partner's label
            // can be read here only because copying the whole tree comes before the first awake.
            journal.push_back(std::string("checker.awake partner ") +
                              (partner ? partner->label : "missing"));
        }
    };
    GameObject* tmpl = GameObject::createTemplate("t");
    auto* checker = tmpl->addComponent<Checker>();
    checker->partner = GameObject::create("kid", tmpl->transform())->addComponent<Probe>("kid");
    engine::instantiate(tmpl);
    EXPECT_THAT(journal, ElementsAre("checker.awake partner kid", "kid.awake", "kid.onEnable"));
}

TEST_F(GameObjectTest, CopyOfAnInactiveTemplateIsInactiveUntilActivated) {
    GameObject* tmpl = GameObject::createTemplate("t");
    tmpl->addComponent<Probe>("t");
    tmpl->setActive(false);
    auto* parent = createObject("parent");
    // The parent is active, yet the copy stays inactive because its own flag was copied as off.
    // awake waits for the first activation.
    GameObject* copy = engine::instantiate(tmpl, parent->transform());
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_FALSE(copy->activeInHierarchy());
    EXPECT_EQ(copy->transform()->parent(), parent->transform());
    EXPECT_THAT(journal, IsEmpty());
    copy->setActive(true);
    EXPECT_THAT(journal, ElementsAre("t.awake", "t.onEnable"));
    EXPECT_FALSE(tmpl->activeInHierarchy());  // the template never is
}

TEST_F(GameObjectTest, InstantiateALiveObjectAndAComponent) {
    auto* live = createObject("live");
    live->transform()->setLocalPosition({1, 2, 3});
    auto* probe = live->addComponent<LoudProbe>("live");
    live->setTag("Enemy");
    live->setLayer(5);
    journal.clear();
    // Copies the whole object and returns the component at the same index: the probe is at 1,
    // after the Transform, so the result is componentAt(1) of the copy.
    LoudProbe* copied = engine::instantiate(probe);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, probe);
    EXPECT_EQ(copied->label, "live");
    GameObject* copy = copied->gameObject();
    EXPECT_EQ(copy->tag(), "Enemy");
    EXPECT_EQ(copy->layer(), 5);
    EXPECT_EQ(copy->transform()->localPosition(), engine::Vector3(1, 2, 3));
    // The journal was cleared after the original woke, so these entries belong to the copy, which
    // carries the same label.
    EXPECT_THAT(journal, ElementsAre("live.awake", "live.onEnable"));

    // The given position replaces the copied (1, 2, 3). Without a parent, the world position is
    // exactly what was passed.
    GameObject* placed = engine::instantiate(live, {4, 5, 6}, engine::Quaternion::euler(0, 90, 0));
    EXPECT_EQ(placed->transform()->position(), engine::Vector3(4, 5, 6));
}

TEST_F(GameObjectTest, ATemplateChangedAtRunTimeIsCopiedAsItNowStands) {
    GameObject* tmpl = GameObject::createTemplate("t");
    auto* link = tmpl->addComponent<Linker>();
    link->number = 1;
    GameObject* first = engine::instantiate(tmpl);
    // Changes the template between two copies. The first copy has its own number and children and
    // keeps 1 and 0, while the second takes over 2 and the added child.
    link->number = 2;
    GameObject::create("added later", tmpl->transform());
    GameObject* second = engine::instantiate(tmpl);
    EXPECT_EQ(first->getComponent<Linker>()->number, 1);
    EXPECT_EQ(second->getComponent<Linker>()->number, 2);
    EXPECT_EQ(first->transform()->childCount(), 0);
    EXPECT_EQ(second->transform()->childCount(), 1);
}

TEST_F(GameObjectTest, InstantiateRefusesMissingOriginals) {
    engine::ConsoleCapture console;
    // A null original gives nullptr and a logged error that names the call, so callers have to
    // check the result.
    EXPECT_EQ(engine::instantiate(static_cast<GameObject*>(nullptr)), nullptr);
    EXPECT_TRUE(console.contains(engine::LogType::Error, "instantiate"));
}

}  // namespace
