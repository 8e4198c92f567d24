/*
 * Drives the collection from tab-separated script lines through to unlocks, purchases and what the
 * buttons show. SetUp builds a canvas with three panels, a button template and the controller by
 * hand, in the order they depend on each other. Each test passes its item definitions to boot(),
 * which runs both booter phases around the commands, then posts notifications or presses buttons.
 * Two observers record unlocked ids and purchase amounts, so a test can check order and count as
 * well as the state of an item.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/console.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/menu/panel_mover.h"
#include "shell/collection/collection_controller.h"
#include "shell/collection/collection_panels.h"
#include "testing/framework/state_test_support.h"

namespace {

// A booted collection with its panel on a small menu.
class CollectionTest : public GameStateTest {
  protected:
    void SetUp() override {
        GameStateTest::SetUp();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        // Player keys start with this prefix, as in "tst_collectibleunlocked_0", so it is set
        // before the controller boots and stores anything.
        EnvironmentController::addEnvironmentValueForKey("tst", "gamePrefix");
        bootController();
        createObject("Helpers")->addComponent<AnimationHelper>();
        storage = createObject("Storage")->addComponent<GameSpecificStorage>();
        engine::GameObject* ui = createObject("MenuCanvas");
        ui->addComponent<engine::RectTransform>();
        ui->addComponent<engine::Canvas>();
        menu = ui->addComponent<MenuController>();
        menu->panelHelper = ui->addComponent<PanelHelper>();
        // The order matters: below, panels[1] becomes the collection panel and panels[2] the
        // description panel. The tests open the former by its name through showUI().
        for (const char* name : {"MainMenu", "CollectionPanel", "CollectibleDescriptionPanel"}) {
            engine::GameObject* panel = createObject(name, ui);
            panel->addComponent<engine::RectTransform>();
            panel->addComponent<PanelMover>();
            panels.push_back(panel);
        }
        panel = panels[1]->addComponent<CollectionPanel>();
        panel->numberText = createObject("Count", panels[1])->addComponent<engine::Text>();
        engine::GameObject* templateObject = createObject("Template", panels[1]);
        templateObject->addComponent<engine::RectTransform>();
        auto* button = templateObject->addComponent<CollectibleButton>();
        // The containers and the fill are separate objects, so that a test can check each one
        // alone: the price by its active state, the bar by its text and the x scale of its fill.
        button->progressBarContainer =
            engine::Ref<engine::GameObject>(createObject("Bar", templateObject));
        createObject("BarText", button->progressBarContainer.get())->addComponent<engine::Text>();
        button->progressBar = engine::Ref<engine::GameObject>(
            createObject("Fill", button->progressBarContainer.get()));
        button->coinPurchaseContainer =
            engine::Ref<engine::GameObject>(createObject("Price", templateObject));
        createObject("PriceText", button->coinPurchaseContainer.get())
            ->addComponent<engine::Text>();
        button->lockedContainer =
            engine::Ref<engine::GameObject>(createObject("Lock", templateObject));
        // An inactive object is not drawn, so the template stays out of sight beside the item
        // buttons.
        templateObject->setActive(false);
        panel->collectibleButtonTemplate = button;
        description = panels[2]->addComponent<CollectibleDescriptionPanel>();
        description->description = createObject("Text", panels[2])->addComponent<engine::Text>();
        // Comes after the movers and the panel fields are in place, so the menu never starts with
        // half-wired panels.
        menu->bootstrap();

        controller = createObject("Collection")->addComponent<CollectionController>();
        booter = createObject("CollectionBooter")->addComponent<CollectionControllerBooter>();
        // The two payloads differ: an unlock carries the Collectible pointer, of which only the id
        // is kept, while a purchase carries a plain int.
        NotificationServer::instance().addObserver(
            createObject("unlocks"), "CollectibleWasUnlocked",
            [this](const engine::Value& v) { unlocked.push_back(v.as<Collectible*>()->id); });
        NotificationServer::instance().addObserver(
            createObject("buys"), "BoughtACollectible",
            [this](const engine::Value& v) { bought.push_back(v.as<int>()); });
    }

    // Boots the collection with the script lines and hands over one icon per item.
    void boot(const std::vector<std::string>& lines) {
        // Both phases raise the same counter. The check for 2 therefore needs each callback to
        // have run by the time bootstrapDidComplete() returns.
        int completions = 0;
        booter->bootstrap([&] { ++completions; });
        // The definitions run between the phases: the first has to come before the commands, and
        // the second works on the finished set of items.
        CommandDispatch::execute(lines);
        booter->bootstrapDidComplete([&] { ++completions; });
        EXPECT_EQ(completions, 2);
        // The count is taken from the controller and not from the lines, because the list also
        // holds the built-in item 0 and leaves out rejected lines.
        engine::Value::List icons;
        for (std::size_t i = 0; i < CollectionController::collectibles.size(); ++i)
            icons.emplace_back("icon_star");
        NotificationServer::instance().postNotification("collectibleListBooted",
                                                        engine::Value(icons));
        // Item 0 is already unlocked by now. Clearing drops whatever was recorded while booting,
        // so a test compares only the unlocks it causes itself.
        unlocked.clear();
    }
    // Dereferences the lookup directly, so the id must be 0 or come from a line that was accepted.
    Collectible& item(int id) { return *CollectionController::collectibleWithId(id); }

    GameSpecificStorage* storage = nullptr;
    MenuController* menu = nullptr;
    std::vector<engine::GameObject*> panels;
    CollectionPanel* panel = nullptr;
    CollectibleDescriptionPanel* description = nullptr;
    CollectionController* controller = nullptr;
    CollectionControllerBooter* booter = nullptr;
    // Ids in the order in which their unlocks were posted.
    std::vector<int> unlocked;
    // Amounts in the order of purchase; boot() does not clear this list.
    std::vector<int> bought;
};

TEST_F(CollectionTest, LinesDefineItemsSortedByIdWithTheBuiltInItemUnlocked) {
    // The ids arrive as 3, 1, 2 to exercise the sorting. The line with id "x" and the second line
    // for id 2 add nothing, so five lines leave three items, and the built-in item makes four.
    boot({"unlockCollectible\taction\t3\t30\tstars\tdesc3",
          "unlockCollectible\tcurrency\t1\t500\t--\tdesc1",
          "unlockCollectible\taction\t2\t10\tjumps\tdesc2",
          "unlockCollectible\taction\tx\t10\tstars\tbad",
          "unlockCollectible\taction\t2\t10\tstars\ttwice"});
    ASSERT_EQ(CollectionController::collectibles.size(), 4u);
    // With position equal to id all the way, the list is both sorted and free of gaps.
    for (int position = 0; position < 4; ++position) {
        EXPECT_EQ(CollectionController::collectibles[static_cast<std::size_t>(position)]->id,
                  position);
    }
    EXPECT_EQ(item(0).unlockType, CollectibleUnlockType::Automatic);
    EXPECT_TRUE(item(0).isUnlocked);
    // The fallback is false, so true can only come from a stored value: the built-in unlock is
    // saved as well as set on the item.
    EXPECT_TRUE(GameStateController::playerBoolForKey("tst_collectibleunlocked_0", false));
    EXPECT_EQ(item(1).unlockType, CollectibleUnlockType::CurrencyPurchase);
    EXPECT_EQ(item(1).requirement, 500);
    EXPECT_EQ(item(2).unlockType, CollectibleUnlockType::None);  // unknown word
    // The first line for id 2 wins; the later one would have left "twice" here.
    EXPECT_EQ(item(2).locKey, "desc2");
    EXPECT_EQ(item(3).unlockType, CollectibleUnlockType::CollectStars);
    EXPECT_EQ(item(3).icon, "icon_star");
}

TEST_F(CollectionTest, AGapInTheIdsIsReported) {
    std::vector<std::string> errors;
    // Keeps errors only. The lambda refers to the local vector, so the sink has to be removed
    // before this test returns.
    engine::Console::setSink([&](engine::LogType type, std::string_view message) {
        if (type == engine::LogType::Error) errors.emplace_back(message);
    });
    // Together with the built-in item the ids are 0 and 2, so position 1 is the first that does
    // not match its id.
    boot({"unlockCollectible\taction\t2\t10\tstars\tdesc2"});
    engine::Console::setSink(nullptr);
    bool reported = false;
    for (const std::string& line : errors)
        reported |= line.find("without gaps: position 1 holds id 2") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(CollectionTest, StatisticsUnlockAtTheirExactThresholds) {
    // Items 1 and 2 watch the same statistic with thresholds 3 and 5, which shows that one event
    // feeds both while each unlocks on its own. Item 4 counts unlocks and so depends on the other
    // items.
    boot({"unlockCollectible\taction\t1\t3\twallbounces\td",
          "unlockCollectible\taction\t2\t5\twallbounces\td",
          "unlockCollectible\taction\t3\t30\tstars\td",
          "unlockCollectible\taction\t4\t2\tunlocks\td"});
    for (int hit = 1; hit <= 2; ++hit)
        NotificationServer::instance().postNotification("WallWasHit");
    EXPECT_FALSE(item(1).isUnlocked);
    EXPECT_EQ(item(1).progress(), 2);
    EXPECT_EQ(item(2).progress(), 2);
    NotificationServer::instance().postNotification("WallWasHit");
    EXPECT_TRUE(item(1).isUnlocked);  // 3 of 3
    EXPECT_FALSE(item(2).isUnlocked);
    // The three posted hits also reach the stored total, not just the progress of the items.
    EXPECT_EQ(storage->TotalCollisions(), 3);
    EXPECT_TRUE(GameStateController::playerBoolForKey(item(1).unlockKey, false));
    // Item 1's unlock counted for the "unlocks" item (item 0 is counted when its button shows).
    EXPECT_FALSE(item(4).isUnlocked);

    // The call adds to the total: 29 leaves item 3 one star short of 30, and the 1 added further
    // down reaches it exactly.
    storage->UpdateTotalStarCount(29);
    NotificationServer::instance().postNotification("UpdateStarUnlock");
    EXPECT_FALSE(item(3).isUnlocked);
    storage->UpdateTotalStarCount(1);
    NotificationServer::instance().postNotification("UpdateStarUnlock");
    EXPECT_TRUE(item(3).isUnlocked);
    EXPECT_TRUE(item(4).isUnlocked);  // two unlocks seen
    // Item 3 is the second unlock after item 1, which brings item 4 to 2 of 2 during the same
    // notification; hence 4 comes directly after 3.
    EXPECT_EQ(unlocked, (std::vector<int>{1, 3, 4}));
}

TEST_F(CollectionTest, CoinItemsAreBoughtAtTheirPriceAndSelected) {
    // Set before booting, so that the coin item has to pick up an existing total: its progress
    // starts at 499, not at 0.
    storage->UpdateCoinCount(499);
    boot({"unlockCollectible\tcurrency\t1\t500\t--\tprice_desc",
          "unlockCollectible\taction\t2\t1000\tcoins\td"});
    EXPECT_EQ(item(2).progress(), 499);
    MenuController::showUI("CollectionPanel");
    // The item buttons are linked by the time these frames have run; before that linkedButton may
    // still be null.
    runFrames(2);
    CollectibleButton* buy = item(1).linkedButton;
    ASSERT_NE(buy, nullptr);
    EXPECT_TRUE(buy->coinPurchaseContainer->activeSelf());
    // Only the built-in item is unlocked, out of items 0, 1 and 2.
    EXPECT_EQ(panel->numberText->text(), "1 / 3");

    buy->buttonWasPressed();  // 499 of 500: the description opens
    EXPECT_TRUE(bought.empty());
    EXPECT_EQ(storage->CoinCount(), 499);
    runFrames(2);
    EXPECT_EQ(description->description->text(), "price_desc");

    MenuController::showUI("CollectionPanel");
    runFrames(2);
    // 499 + 101 makes 600, enough for the price of 500 with 100 left over. The remainder shows
    // that the price is deducted once and the balance is not simply emptied.
    storage->UpdateCoinCount(101);
    buy->buttonWasPressed();
    EXPECT_EQ(bought, std::vector<int>{500});
    EXPECT_EQ(storage->CoinCount(), 100);
    EXPECT_TRUE(item(1).isUnlocked);
    // Buying also selects the item: its id is stored, and the fallback of -1 could not be mistaken
    // for one.
    EXPECT_EQ(GameStateController::playerIntForKey("tst_previouscollectible", -1), 1);
    EXPECT_EQ(item(2).progress(), 100);  // the coin item follows the total down
    buy->buttonWasPressed();             // again: nothing more is bought
    EXPECT_EQ(bought.size(), 1u);
    EXPECT_EQ(storage->CoinCount(), 100);
}

TEST_F(CollectionTest, TheBarShowsProgressAndAZeroRequirementDrawsItFull) {
    // A requirement of 0 has no usable ratio of progress to requirement, so item 2 covers the case
    // in which the bar must count as full.
    boot({"unlockCollectible\taction\t1\t20\tlevels\td",
          "unlockCollectible\taction\t2\t0\tstars\td"});
    item(1).SetProgress(7);
    MenuController::showUI("CollectionPanel");
    // The scale is read late and with a tolerance of 0.02, so the checks do not depend on how the
    // fill gets there.
    runFrames(90);
    CollectibleButton* bar = item(1).linkedButton;
    EXPECT_EQ(bar->progressBarContainer->getComponentInChildren<engine::Text>()->text(), "7/20");
    // 7 of 20 is 0.35 of the full width.
    EXPECT_NEAR(bar->progressBar->transform()->localScale().x, 0.35f, 0.02f);
    CollectibleButton* zero = item(2).linkedButton;
    EXPECT_NEAR(zero->progressBar->transform()->localScale().x, 1.0f, 0.02f);
}

}  // namespace
