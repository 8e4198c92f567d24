/*
 * Checks that an Event calls its listeners in binding order, gives each the right argument, skips
 * targets that are gone and works from a copy of its list. Receiver and the lambdas append to the
 * shared calls list, and the tests compare that list with the expected sequence, so order is
 * checked along with content. The fixture empties the list before each test.
 */
#include "engine/core/event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/console.h"
#include "testing/engine_fixture.h"

namespace {

using ::testing::ElementsAre;

std::vector<std::string> calls;

class Receiver : public engine::Behaviour {
    ENGINE_COMPONENT(Test, Receiver)
    ENGINE_MESSAGES(Behaviour, ENGINE_MESSAGE(clicked), ENGINE_MESSAGE(show))

  public:
    void clicked() { calls.push_back("clicked"); }
    void show(const engine::Value& v) { calls.push_back("show " + v.as<std::string>()); }
};

class EventTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        calls.clear();
    }
};

TEST_F(EventTest, ListenersRunInOrderByNameAndAsFunctions) {
    auto* r = createObject("r")->addComponent<Receiver>();
    r->setEnabled(false);  // by-name calls reach disabled components too
    engine::Event e;
    e.addListener(r, "clicked");
    e.addListener([] { calls.push_back("function"); });
    e.addListener(r, "show", engine::Value("OptionsPanel"));  // a bound argument wins
    e.addListener(r, "show");
    e.addListener([](const engine::Value& v) { calls.push_back("arg " + v.as<std::string>()); });
    EXPECT_EQ(e.listenerCount(), 5u);
    // clicked takes no argument, so the payload is dropped there. The first show gets its bound
    // OptionsPanel; the second show and the last lambda get payload.
    e.invoke(engine::Value("payload"));
    EXPECT_THAT(calls, ElementsAre("clicked", "function", "show OptionsPanel", "show payload",
                                   "arg payload"));
}

TEST_F(EventTest, GoneTargetsAreSkippedAndUnknownOperationsLogged) {
    engine::ConsoleCapture console;
    auto* o = createObject("o");
    auto* r = o->addComponent<Receiver>();
    engine::Event e;
    e.addListener(r, "noSuchThing");
    e.addListener(r, "clicked");
    e.invoke();
    EXPECT_TRUE(console.contains(engine::LogType::Error, "has no operation 'noSuchThing'"));
    engine::destroyImmediate(o);
    // The first invoke() recorded clicked, so the list is emptied to let the check see only the
    // second one.
    calls.clear();
    e.invoke();
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventTest, ListenersChangedDuringInvokeApplyNextTime) {
    engine::Event e;
    // This listener clears the very list it was called from. The first invoke() still reaches
    // second through its copy; the next one finds only added.
    e.addListener([&e] {
        calls.push_back("first");
        e.removeAllListeners();
        e.addListener([] { calls.push_back("added"); });
    });
    e.addListener([] { calls.push_back("second"); });
    e.invoke();
    e.invoke();
    EXPECT_THAT(calls, ElementsAre("first", "second", "added"));
}

}  // namespace
