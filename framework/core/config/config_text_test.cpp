/*
 * Runs ConfigText in the fixture's engine and reads back what its text element shows. The tests
 * create the objects and run one frame so that start() fills the text; some then change a value
 * and post the notification to see it refreshed.
 */
#include "framework/core/config/config_text.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"

namespace {

using EC = EnvironmentController;

class ConfigTextTest : public FrameworkFixture {
  protected:
    static void gameWillBegin() {
        NotificationServer::instance().postNotification("GameWillBeginNotification");
    }
};

TEST_F(ConfigTextTest, ShowsTheValueOnStartAndAgainOnEachGameStart) {
    EC::addEnvironmentValueForKey("Star Pilot", "game title");
    auto* object = createObject("title");
    auto* text = object->addComponent<engine::Text>();
    object->addComponent<ConfigText>();
    runFrames(1);
    EXPECT_EQ(text->text(), "Star Pilot");

    EC::addEnvironmentValueForKey("Star Pilot II", "game title");
    runFrames(1);
    EXPECT_EQ(text->text(), "Star Pilot");  // not before the notification
    gameWillBegin();
    EXPECT_EQ(text->text(), "Star Pilot II");
}

TEST_F(ConfigTextTest, MissingKeyShowsTheKeyAsWritten) {
    auto* object = createObject("label");
    auto* text = object->addComponent<engine::Text>();
    auto* config = object->addComponent<ConfigText>();
    // Still in time, because start() reads the key in the frame run below.
    config->key = "Best Score Label";
    runFrames(1);
    EXPECT_EQ(text->text(), "NOT FOUND: Best Score Label");
    // Stored in lower case while the component holds "Best Score Label", so a match proves that
    // the key is lower-cased.
    EC::addEnvironmentValueForKey("Best", "best score label");
    gameWillBegin();
    EXPECT_EQ(text->text(), "Best");
}

TEST_F(ConfigTextTest, FillsTheTextElementSceneDataNames) {
    auto* own = createObject("own")->addComponent<engine::Text>();
    auto* elsewhere = createObject("elsewhere")->addComponent<engine::Text>();
    auto* config = own->gameObject()->addComponent<ConfigText>();
    // Set before the first frame, since start() takes the object's own element when myText is
    // empty.
    config->myText = elsewhere;
    EC::addEnvironmentValueForKey("v", "game title");
    runFrames(1);
    EXPECT_EQ(elsewhere->text(), "v");
    EXPECT_EQ(own->text(), "");
}

TEST_F(ConfigTextTest, StopsObservingWhenDestroyed) {
    auto* object = createObject("title");
    object->addComponent<engine::Text>();
    object->addComponent<ConfigText>();
    runFrames(1);
    EXPECT_EQ(NotificationServer::instance().observerCount("GameWillBeginNotification"), 1u);
    engine::destroy(object);
    // onDestroy must have run before the observers are counted again.
    runFrames(1);
    EXPECT_EQ(NotificationServer::instance().observerCount("GameWillBeginNotification"), 0u);
    // An action kept past the destruction would run here on a dead component.
    gameWillBegin();
}

}  // namespace
