#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <functional>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/network/cloud_time.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/core/storage/persistent_storage.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/presentation/panels/utility_error_panel.h"
#include "shell/collection/collection_controller.h"
#include "shell/support/code_redeem_controller.h"
#include "shell/support/deep_link_controller.h"
#include "testing/framework/framework_fixture.h"
#include "testing/http_test_server.h"

namespace {

using namespace std::chrono_literals;
using engine::GameObject;
using testsupport::HttpTestServer;

constexpr const char* kCode = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
constexpr const char* kOtherCode = "7C9E6679-7425-40DE-944B-E07FC1F90AE7";

HttpTestServer::Response reply(std::string body, int status = 200) {
    HttpTestServer::Response response;
    response.status = status;
    response.body = std::move(body);
    response.headers = {{"Content-Type", "application/json"}};
    return response;
}

// A game scene as a redemption meets it: the saved state (booted from the test's data
// folder), the game's storage, a menu with a game panel, the modal wait and message
// panels, and the support component (the redemption client and the deep-link boot item)
// aimed at a loopback "/redeem".
class SupportCodeTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        harness().setClockFollowsFrames(false);
        ZDebug::SetLogLevel(ZDebug::LogLevel::WarningAndAbove);
        EnvironmentController::addEnvironmentValueForKey("test", "gamePrefix");
        createObject("Helpers")->addComponent<AnimationHelper>();
        createObject("CloudTime")->addComponent<CloudTime>();
        state = createObject("GameState")->addComponent<GameStateController>();
        state->bootstrap([] {});
        runFrames(1);
        storage = createObject("Storage")->addComponent<GameSpecificStorage>();
        storage->gameSupportID = "tunnel-7";

        GameObject* ui = createObject("UI");
        ui->addComponent<engine::RectTransform>();
        ui->addComponent<engine::Canvas>();
        ui->addComponent<engine::CanvasScaler>();
        menu = ui->addComponent<MenuController>();
        menu->panelHelper = ui->addComponent<PanelHelper>();
        makePanel(ui, "MainMenu", false);
        makePanel(ui, "Game", false);
        GameObject* error = makePanel(ui, "UtilityErrorPanel", true);
        errorPanel = error->addComponent<UtilityErrorPanel>();
        GameObject* text = createObject("Description", error);
        text->addComponent<engine::RectTransform>();
        errorPanel->description = text->addComponent<engine::Text>();
        makePanel(ui, "PleaseWait", true);
        menu->bootstrap();
        runFrames(1);
        MenuController::showUI("Game");

        GameObject* support = createObject("Support");
        redeemer = support->addComponent<CodeRedeemController>();
        redeemer->customerSupportURL = server.url("/redeem");
        links = support->addComponent<DeepLinkController>();
        EnvironmentController::addEnvironmentValueForKey("arcade", "bundleID");
        links->bootstrap([] {});
    }

    void TearDown() override {
        release();
        CollectionController::collectibles.clear();
        FrameworkFixture::TearDown();
    }

    GameObject* makePanel(GameObject* ui, const std::string& name, bool modal) {
        GameObject* o = createObject(name, ui);
        o->addComponent<engine::RectTransform>();
        o->addComponent<PanelMover>()->panelIsModal = modal;
        return o;
    }

    std::vector<std::string> stack() const {
        std::vector<std::string> keys;
        for (PanelMover* p : menu->currentPanels()) keys.push_back(p->panelKey());
        return keys;
    }

    // Starts a redemption; its outcomes are counted in `statuses`.
    void redeem(const std::string& code) {
        redeemer->redeemCustomerSupportCode(
            code, [this](SupportCodeStatus status) { statuses.push_back(status); });
    }

    // Steps frames until the predicate holds. Before each frame, a request that is out
    // gets its answer first (waited for in real time, at most 10 s), so the client's
    // time-out on the game clock never races the loopback server.
    bool pump(const std::function<bool()>& done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            const engine::WebRequest& request = redeemer->currentRequest();
            const auto end = std::chrono::steady_clock::now() + 10s;
            while (request.valid() && !request.isDone() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(1ms);
            runFrames(1);
        }
        return done();
    }
    // Pumps until the outcome counts reach n.
    bool finish(std::size_t n = 1) {
        return pump([this, n] { return statuses.size() >= n; });
    }

    // Answers "/redeem" with the body once release() is called (or after 10 s), so that a
    // test can look at the client while its request is surely out.
    void holdReply(std::string body) {
        auto gate = std::make_shared<std::promise<void>>();
        std::shared_future<void> opened = gate->get_future().share();
        gate_ = gate;
        server.setHandler("/redeem", [opened, body](const HttpTestServer::Request&) {
            opened.wait_for(10s);
            return reply(body);
        });
    }
    void release() {
        if (gate_) gate_->set_value();
        gate_.reset();
    }

    std::string savedCodes() const { return GameStateController::playerStringForKey("cdredm", ""); }

    HttpTestServer server;
    GameStateController* state = nullptr;
    GameSpecificStorage* storage = nullptr;
    MenuController* menu = nullptr;
    UtilityErrorPanel* errorPanel = nullptr;
    CodeRedeemController* redeemer = nullptr;
    DeepLinkController* links = nullptr;
    std::vector<SupportCodeStatus> statuses;
    std::shared_ptr<std::promise<void>> gate_;
};

TEST_F(SupportCodeTest, ARedemptionGrantsSavesAndRefusesTheSameCodeTheSecondTime) {
    holdReply(R"({"message":"Success","data":{"currency":"250"}})");
    GameStateController::setPlayerStringForKey("progress", "level 4");
    const std::string savedState = state->base64State();
    redeem(kCode);
    // The wait panel stands over the game while the request is out.
    EXPECT_EQ(stack(), (std::vector<std::string>{"pleasewait", "game"}));
    release();
    ASSERT_TRUE(finish());
    EXPECT_EQ(statuses, std::vector<SupportCodeStatus>{SupportCodeStatus::success});
    // Hidden once: the game panel is still there.
    EXPECT_EQ(stack(), (std::vector<std::string>{"game"}));

    ASSERT_EQ(server.requestCount(), 1u);
    const HttpTestServer::Request sent = server.requests()[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/redeem");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.body,
              nlohmann::ordered_json(
                  {{"supportid", kCode}, {"gamestate", savedState}, {"gameid", "tunnel-7"}})
                  .dump());

    // Granted, and saved: the coins in the preference file, the used code in the save file.
    EXPECT_EQ(storage->CoinCount(), 250);
    EXPECT_EQ(savedCodes(), std::string("1,") + kCode);
    EXPECT_FALSE(state->stateHolder()->stateHasChanged());
    engine::Preferences::reload();
    EXPECT_EQ(engine::Preferences::getInt("test_CoinCount"), 250);
    auto reloaded = PersistentStorage::storageFromSaveFile();
    bool loaded = false;
    reloaded->loadFromDisk([&](bool ok) { loaded = ok; });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(reloaded->stringForKey("cdredm", ""), std::string("1,") + kCode);

    // The same code again, also from a new client that loads the saved list: answered on
    // the device after two seconds, without a request and without the wait panel.
    engine::destroy(redeemer);
    runFrames(1);
    redeemer = createObject("Support2")->addComponent<CodeRedeemController>();
    redeemer->customerSupportURL = server.url("/redeem");
    redeem(kCode);
    EXPECT_EQ(stack(), (std::vector<std::string>{"game"}));
    runFrames(100);
    EXPECT_EQ(statuses.size(), 1u);
    ASSERT_TRUE(finish(2));
    EXPECT_EQ(statuses.back(), SupportCodeStatus::alreadyClaimed);
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(storage->CoinCount(), 250);
}

// Collectibles are granted by their position in the collection, in the order of the reply,
// before the coins; the unlocks reach the save file with the used code.
TEST_F(SupportCodeTest, CollectiblesAreUnlockedInOrderBeforeTheCoins) {
    for (int id = 0; id < 3; ++id)
        CollectionController::collectibles.push_back(std::make_shared<Collectible>(
            id, CollectibleUnlockType::CurrencyPurchase, 100, "skin"));
    std::vector<std::string> posted;
    GameObject* recorder = createObject("Recorder");
    NotificationServer::instance().addObserver(
        recorder, "CollectibleWasUnlocked", [&posted](const engine::Value& item) {
            const auto* c = item.tryGet<Collectible*>();
            posted.push_back(c ? std::to_string((*c)->id) : "?");
        });
    NotificationServer::instance().addObserver(recorder, "CoinCountChanged",
                                               [&posted] { posted.push_back("coins"); });
    server.setRoute("/redeem", reply(R"({"message":"success","data":{"items":)"
                                     R"([["collectible","2"],["collectible"],["collectible","1"]],)"
                                     R"("currency":"7"}})"));
    redeem(kCode);
    ASSERT_TRUE(finish());
    EXPECT_EQ(statuses, std::vector<SupportCodeStatus>{SupportCodeStatus::success});
    EXPECT_EQ(posted, (std::vector<std::string>{"2", "1", "coins"}));
    EXPECT_TRUE(CollectionController::collectibles[1]->isUnlocked);
    EXPECT_TRUE(CollectionController::collectibles[2]->isUnlocked);
    EXPECT_EQ(storage->CoinCount(), 7);
    auto reloaded = PersistentStorage::storageFromSaveFile();
    reloaded->loadFromDisk([](bool) {});
    EXPECT_EQ(reloaded->stringForKey("test_collectibleunlocked_2", ""), "yes");
    EXPECT_EQ(reloaded->stringForKey("test_collectibleunlocked_1", ""), "yes");
    EXPECT_EQ(reloaded->stringForKey("cdredm", ""), std::string("1,") + kCode);

    // One past the end is refused whole: the valid item before it is not granted either.
    server.setRoute("/redeem", reply(R"({"message":"success","data":{"items":)"
                                     R"([["collectible","0"],["collectible","3"]]}})"));
    posted.clear();
    statuses.clear();
    redeem(kOtherCode);
    ASSERT_TRUE(finish());
    EXPECT_EQ(statuses, std::vector<SupportCodeStatus>{SupportCodeStatus::failed});
    EXPECT_TRUE(posted.empty());
}

// The link as the platform stores it: only "<bundleID>://" links are taken, the code ends
// at "&" or "#", the keys go once the code is out, and the outcome is shown.
TEST_F(SupportCodeTest, ADeepLinkRedeemsItsCodeAndShowsTheOutcome) {
    holdReply(R"({"message":"success","data":{}})");
    engine::Preferences::setString("url", "arcade://other=" + std::string(kOtherCode));
    engine::Preferences::setString("zandrelurl",
                                   std::string("arcade://redeem?code=") + kCode + "&src=mail#top");
    NotificationServer::instance().postNotification("PlaytimeDidBegin");
    EXPECT_FALSE(engine::Preferences::hasKey("url"));
    EXPECT_FALSE(engine::Preferences::hasKey("zandrelurl"));
    ASSERT_TRUE(runUntil([this] { return redeemer->isRedeeming(); }, 30));
    release();
    ASSERT_TRUE(pump([this] { return !redeemer->isRedeeming(); }));
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(nlohmann::json::parse(server.requests()[0].body)["supportid"], kCode);
    // No language is loaded: the message reads as its key.
    EXPECT_EQ(stack(), (std::vector<std::string>{"utilityerrorpanel", "game"}));
    EXPECT_EQ(errorPanel->description->text(), "support_success");
    EXPECT_EQ(savedCodes(), std::string("1,") + kCode);
}

TEST_F(SupportCodeTest, LinksOfAnotherSchemeOrWithoutACodeStayAndSendNothing) {
    const char* stored[] = {
        "arcadex://redeem?code=3f2504e0-4f89-41d3-9a0c-0305e82c3301",
        "arcade:redeem?code=3f2504e0-4f89-41d3-9a0c-0305e82c3301",
        "https://evil.example/arcade://?code=3f2504e0-4f89-41d3-9a0c-0305e82c3301",
        "ARCADE://redeem?code=3f2504e0-4f89-41d3-9a0c-0305e82c3301",
        "arcade://redeem/3f2504e0-4f89-41d3-9a0c-0305e82c3301",
        "",
    };
    for (const char* link : stored) {
        SCOPED_TRACE(link);
        engine::Preferences::setString("url", link);
        NotificationServer::instance().postNotification("PlaytimeDidBegin");
        runFrames(30);
        EXPECT_EQ(engine::Preferences::getString("url"), link);
        EXPECT_FALSE(redeemer->isRedeeming());
    }
    // Without a bundle id, or with an empty one, no link is taken.
    for (const char* scheme : {"", "-"}) {
        links->urlScheme = scheme[0] == '-' ? std::nullopt : std::optional<std::string>(scheme);
        engine::Preferences::setString("url", std::string("://x?code=") + kCode);
        NotificationServer::instance().postNotification("PlaytimeDidBegin");
        runFrames(30);
        EXPECT_TRUE(engine::Preferences::hasKey("url"));
    }
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(statuses.empty());
}

TEST_F(SupportCodeTest, CodesThatAreNotGuidsAreNeverSentNorStored) {
    const std::string codes[] = {"",
                                 "ABC",
                                 "3f2504e0,4f89-41d3-9a0c-0305e82c3301",
                                 "3f2504e0-4f89-41d3-9a0c-0305e82c330,",
                                 "3f2504e0-4f89-41d3-9a0c",
                                 "3g2504e0-4f89-41d3-9a0c-0305e82c3301"};
    for (const std::string& code : codes) {
        SCOPED_TRACE(code);
        statuses.clear();
        redeem(code);
        EXPECT_EQ(statuses, std::vector<SupportCodeStatus>{SupportCodeStatus::noCode});
    }
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(savedCodes(), "");
    EXPECT_EQ(stack(), (std::vector<std::string>{"game"}));
    // The link's code, cut at "&" or "#" as well as at "=".
    EXPECT_EQ(DeepLinkController::codeOfLink("arcade://r?code=ABC&src=x"), "ABC");
    EXPECT_EQ(DeepLinkController::codeOfLink("arcade://r?code=ABC#frag"), "ABC");
    EXPECT_EQ(DeepLinkController::codeOfLink("arcade://r?code=ABC=x"), "ABC");
    EXPECT_EQ(DeepLinkController::codeOfLink("arcade://r?code="), "");
    EXPECT_EQ(DeepLinkController::codeOfLink("arcade://r"), std::nullopt);
}

// Replies that cannot be applied: each is one error line and `failed`; nothing is granted
// and the code stays free for another try.
TEST_F(SupportCodeTest, RepliesThatCannotBeAppliedGrantNothing) {
    struct Case {
        const char* name;
        std::string body;
        int status = 200;
    };
    const std::string huge = R"({"message":"success","data":{"currency":"5","pad":")" +
                             std::string(100000, 'x') + R"("}})";
    const Case cases[] = {
        {"not JSON", "<html>Bad gateway</html>"},
        {"a list", R"(["success"])"},
        {"huge", huge},
        {"collectible out of range",
         R"({"message":"success","data":{"items":[["collectible","100000"]],"currency":5}})"},
        {"negative collectible",
         R"({"message":"success","data":{"items":[["collectible","-1"]],"currency":5}})"},
        {"collectible not decimal",
         R"({"message":"success","data":{"items":[["collectible","0x1"]]}})"},
        {"item not a list", R"({"message":"success","data":{"items":["collectible"]}})"},
        {"items not a list", R"({"message":"success","data":{"items":{"a":1}}})"},
        {"success without data", R"({"message":"success","currency":5})"},
        {"data not an object", R"({"message":"success","data":[1]})"},
        {"unknown message", R"({"message":"maybe"})"},
        {"server error status", R"({"message":"success","data":{"currency":5}})", 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setRoute("/redeem", reply(c.body, c.status));
        statuses.clear();
        engine::ConsoleCapture console;
        redeem(kCode);
        ASSERT_TRUE(finish());
        EXPECT_EQ(statuses, std::vector<SupportCodeStatus>{SupportCodeStatus::failed});
        EXPECT_EQ(console.count(engine::LogType::Error), 1u);
        EXPECT_EQ(storage->CoinCount(), 0);
        EXPECT_EQ(savedCodes(), "");
        EXPECT_EQ(stack(), (std::vector<std::string>{"game"}));
    }
}

// Items of a kind the game does not know (a newer server, a kind in capitals, a kind that is
// not a text) are each one error line and grant nothing; the known items and the coins still
// apply and the redemption succeeds.
TEST_F(SupportCodeTest, ItemsOfUnknownKindsAreLeftOutAndTheRestApplies) {
    for (int id = 0; id < 3; ++id)
        CollectionController::collectibles.push_back(std::make_shared<Collectible>(
            id, CollectibleUnlockType::CurrencyPurchase, 100, "skin"));
    server.setRoute("/redeem", reply(R"({"message":"success","data":{"items":)"
                                     R"([["skin","2"],["Collectible","2"],[7,"2"],[],)"
                                     R"(["collectible","1"]],"currency":5}})"));
    engine::ConsoleCapture console;
    redeem(kCode);
    ASSERT_TRUE(finish());
    EXPECT_EQ(statuses, std::vector<SupportCodeStatus>{SupportCodeStatus::success});
    EXPECT_EQ(console.count("[CodeRedeemController] Unknown redeem type."), 4u);
    EXPECT_FALSE(CollectionController::collectibles[2]->isUnlocked);
    EXPECT_TRUE(CollectionController::collectibles[1]->isUnlocked);
    EXPECT_EQ(storage->CoinCount(), 5);
    EXPECT_EQ(savedCodes(), std::string("1,") + kCode);
}

TEST_F(SupportCodeTest, CoinsSaturateAndNeverWrap) {
    struct Case {
        int before;
        const char* currency;
        int after;
    };
    const Case cases[] = {
        {INT_MAX - 10, "1e12", INT_MAX},
        {INT_MAX - 10, R"("99999999999999999999")", INT_MAX},
        {INT_MAX, "1", INT_MAX},
        {100, "-50", 100},
        {100, "0", 100},
        {100, R"("12")", 112},
        {100, R"("a dozen")", 100},
    };
    const std::string codes[] = {
        "00000000-0000-0000-0000-000000000001", "00000000-0000-0000-0000-000000000002",
        "00000000-0000-0000-0000-000000000003", "00000000-0000-0000-0000-000000000004",
        "00000000-0000-0000-0000-000000000005", "00000000-0000-0000-0000-000000000006",
        "00000000-0000-0000-0000-000000000007"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.currency);
        storage->UpdateCoinCount(c.before - storage->CoinCount());
        server.setRoute(
            "/redeem",
            reply(std::string(R"({"message":"success","data":{"currency":)") + c.currency + "}}"));
        statuses.clear();
        redeem(codes[i]);
        ASSERT_TRUE(finish());
        EXPECT_EQ(statuses, std::vector<SupportCodeStatus>{SupportCodeStatus::success});
        EXPECT_EQ(storage->CoinCount(), c.after);
    }
}

// The time allowed to a request is real time: a stalled server is given up once it has
// passed (shortened here), however little game time went by.
TEST_F(SupportCodeTest, AStalledServerTimesOutInRealTime) {
    HttpTestServer::Response stall = reply("{}");
    stall.delay = 600000ms;
    server.setRoute("/redeem", stall);
    redeemer->requestTimeout = 0.5;
    engine::ConsoleCapture console;
    engine::Preferences::setString("url", std::string("arcade://redeem?code=") + kCode);
    NotificationServer::instance().postNotification("PlaytimeDidBegin");
    ASSERT_TRUE(runUntil([this] { return redeemer->isRedeeming(); }, 30));
    ASSERT_TRUE(server.waitForRequests(1, 10s));
    EXPECT_EQ(stack(), (std::vector<std::string>{"pleasewait", "game"}));
    // The transfer ends itself at its limit; the next poll reports it.
    const engine::WebRequest& request = redeemer->currentRequest();
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!request.isDone() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(request.isDone());
    EXPECT_TRUE(request.isNetworkError());
    ASSERT_TRUE(runUntil([this] { return !redeemer->isRedeeming(); }, 60));
    EXPECT_EQ(console.count("[CodeRedeemController] [REDEEM]: Got error from the server: "), 1u);
    // The wait panel went, the message panel shows the failure, nothing was granted.
    EXPECT_EQ(stack(), (std::vector<std::string>{"utilityerrorpanel", "game"}));
    EXPECT_EQ(errorPanel->description->text(), "support_fail_generic");
    EXPECT_EQ(storage->CoinCount(), 0);
    EXPECT_EQ(savedCodes(), "");
}

// A game clock that runs far ahead of real time (fixed steps run back to back) does not cut
// short an answer that comes within the real-time limit.
TEST_F(SupportCodeTest, ASlowAnswerIsAwaitedHoweverFastTheGameClockRuns) {
    HttpTestServer::Response slow = reply(R"({"message":"Success","data":{"currency":"40"}})");
    slow.delay = 1500ms;
    server.setRoute("/redeem", slow);
    // Each frame is a second of game time: the answer comes after many minutes of it.
    harness().setStep(1.0);
    redeem(kCode);
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (statuses.empty() && std::chrono::steady_clock::now() < end) runFrames(1);
    EXPECT_EQ(statuses, std::vector<SupportCodeStatus>{SupportCodeStatus::success});
    EXPECT_EQ(storage->CoinCount(), 40);
}

TEST_F(SupportCodeTest, AServerErrorIsRetriedOnceAfterASecond) {
    int calls = 0;
    std::vector<std::string> answers;
    server.setHandler("/redeem", [&calls, &answers](const HttpTestServer::Request&) {
        return reply(answers.at(static_cast<std::size_t>(calls++)));
    });
    answers = {R"({"errorMessage":"busy"})", R"({"message":"SUCCESS","data":{"currency":3}})"};
    redeem(kCode);
    ASSERT_TRUE(finish());
    EXPECT_EQ(statuses, std::vector<SupportCodeStatus>{SupportCodeStatus::success});
    EXPECT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(storage->CoinCount(), 3);
    EXPECT_EQ(stack(), (std::vector<std::string>{"game"}));

    // Two server errors in a row: failed after the one retry.
    calls = 0;
    answers = {R"({"errorMessage":"busy"})", R"({"errorMessage":"still busy"})"};
    statuses.clear();
    redeem(kOtherCode);
    ASSERT_TRUE(finish());
    EXPECT_EQ(statuses, std::vector<SupportCodeStatus>{SupportCodeStatus::failed});
    EXPECT_EQ(server.requestCount(), 4u);
    EXPECT_EQ(savedCodes(), std::string("1,") + kCode);
}

TEST_F(SupportCodeTest, ClaimedIsStoredAndNotFoundIsNot) {
    server.setRoute("/redeem", reply(R"({"message":"Not Found"})"));
    redeem(kCode);
    ASSERT_TRUE(finish());
    EXPECT_EQ(statuses.back(), SupportCodeStatus::noCode);
    EXPECT_EQ(savedCodes(), "");

    server.setRoute("/redeem", reply(R"({"message":"claimed"})"));
    redeem(kCode);
    ASSERT_TRUE(finish(2));
    EXPECT_EQ(statuses.back(), SupportCodeStatus::alreadyClaimed);
    EXPECT_EQ(savedCodes(), std::string("1,") + kCode);
    EXPECT_FALSE(state->stateHolder()->stateHasChanged());

    redeem(kCode);
    ASSERT_TRUE(finish(3));
    EXPECT_EQ(statuses.back(), SupportCodeStatus::alreadyClaimed);
    EXPECT_EQ(server.requestCount(), 2u);
}

// A second code while an answer is outstanding is refused, so the first answer is applied
// to the code it was asked for and nothing is granted twice.
TEST_F(SupportCodeTest, OneRedemptionAtATime) {
    holdReply(R"({"message":"success","data":{"currency":10}})");
    redeem(kCode);
    redeem(kOtherCode);
    redeem(kCode);
    EXPECT_EQ(statuses, (std::vector<SupportCodeStatus>{SupportCodeStatus::failed,
                                                        SupportCodeStatus::failed}));
    release();
    ASSERT_TRUE(finish(3));
    EXPECT_EQ(statuses.back(), SupportCodeStatus::success);
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(storage->CoinCount(), 10);
    EXPECT_EQ(savedCodes(), std::string("1,") + kCode);
    EXPECT_EQ(stack(), (std::vector<std::string>{"game"}));
}

// The saved state travels to the server but is never written to the log, at any level, nor
// is the server's reply.
TEST_F(SupportCodeTest, TheSavedStateIsNeverLogged) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    GameStateController::setPlayerStringForKey("secret", "the player's own words");
    const std::string savedState = state->base64State();
    ASSERT_GT(savedState.size(), 20u);
    const std::string answer = R"({"message":"success","data":{},"note":"server-side words"})";
    server.setRoute("/redeem", reply(answer));
    engine::ConsoleCapture console;
    redeem(kCode);
    ASSERT_TRUE(finish());
    EXPECT_TRUE(
        console.contains("[CodeRedeemController] Sending request to: " + server.url("/redeem")));
    EXPECT_TRUE(console.contains("[CodeRedeemController] Sending request..."));
    // The reply is logged by its length only.
    EXPECT_TRUE(console.contains("[CodeRedeemController] Got respons from the server: " +
                                 std::to_string(answer.size()) + " characters"));
    for (const auto& line : console.lines()) {
        EXPECT_EQ(line.text.find(savedState.substr(0, 20)), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("server-side words"), std::string::npos) << line.text;
    }
    EXPECT_NE(server.requests()[0].body.find(savedState), std::string::npos);
}

TEST_F(SupportCodeTest, WithoutARedemptionClientTheLinkIsConsumedAndNothingShows) {
    engine::destroy(redeemer);
    runFrames(1);
    engine::ConsoleCapture console;
    engine::Preferences::setString("url", std::string("arcade://redeem?code=") + kCode);
    NotificationServer::instance().postNotification("PlaytimeDidBegin");
    runFrames(30);
    EXPECT_FALSE(engine::Preferences::hasKey("url"));
    EXPECT_TRUE(console.contains(engine::LogType::Error,
                                 "[DeepLinkController] ERROR: Cannot find CodeRedeemController"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"game"}));
    EXPECT_EQ(server.requestCount(), 0u);
}

}  // namespace
