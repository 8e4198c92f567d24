/*
 * Fills the cross-promotion views from feed entries and opens their links. The panel makes one
 * banner view for each entry it shows and the interstitial asks the controller for one entry; both
 * hand it to MoreGamesAdBanner::Initialize, which sets texts, colours and pictures and requests
 * the large picture, possibly arriving later. Moving a banner out releases that picture, so
 * Initialize has to run again before the next showing. Feed texts are checked on the way: colours
 * fall back to defaults, and a link is opened only if its scheme is allowed.
 */
#include "shell/moregames/more_games_views.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/network/cloud_time.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/util/math_extensions.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/panels/link_opener.h"
#include "shell/moregames/more_games_controller.h"

namespace {

// Returns -1 for anything that is not a hexadecimal digit, which parseHtmlColour uses to reject
// the whole text.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string lower(std::string_view text) {
    std::string out(text);
    // The characters pass through unsigned char because std::tolower is undefined for negative
    // values other than EOF, which plain char can give for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

engine::Color orDefault(std::string_view text, const engine::Color& fallback) {
    return parseHtmlColour(text).value_or(fallback);
}

}  // namespace

// Reads "#" with 3, 4, 6 or 8 digits, or a colour name in any letter case. Without alpha digits
// the colour is opaque. None is returned for anything else, so that callers can choose their own
// fallback.
std::optional<engine::Color> parseHtmlColour(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text.front() == '#') {
        const std::string_view digits = text.substr(1);
        std::array<int, 8> d{};
        // Stops at eight digits to stay inside the array; a longer text is then rejected by its
        // length in the switch.
        for (std::size_t i = 0; i < digits.size() && i < d.size(); ++i) {
            d[i] = hexDigit(digits[i]);
            if (d[i] < 0) return std::nullopt;
        }
        auto channel = [](int value, int scale) { return static_cast<float>(value) / scale; };
        switch (digits.size()) {
            case 3:
            case 4: {
                // Multiplying by 17 repeats the digit: "8" gives 8 * 17 = 136, the same as "88",
                // and "f" gives 255.
                const float a = digits.size() == 4 ? channel(d[3] * 17, 255) : 1.0f;
                return engine::Color(channel(d[0] * 17, 255), channel(d[1] * 17, 255),
                                     channel(d[2] * 17, 255), a);
            }
            case 6:
            case 8: {
                // Two digits form one byte: "80" gives 8 * 16 + 0 = 128, an alpha of about 0.5.
                const float a = digits.size() == 8 ? channel(d[6] * 16 + d[7], 255) : 1.0f;
                return engine::Color(channel(d[0] * 16 + d[1], 255), channel(d[2] * 16 + d[3], 255),
                                     channel(d[4] * 16 + d[5], 255), a);
            }
            default:
                return std::nullopt;
        }
    }
    struct Named {
        const char* name;
        engine::Color colour;
    };
    // Names must be written in lower case here, since the text is lowered before the comparison.
    static const Named kNames[] = {
        {"red", {1, 0, 0, 1}},
        {"cyan", {0, 1, 1, 1}},
        {"blue", {0, 0, 1, 1}},
        {"darkblue", {0, 0, 0.627f, 1}},
        {"lightblue", {0.678f, 0.847f, 0.902f, 1}},
        {"purple", {0.502f, 0, 0.502f, 1}},
        {"yellow", {1, 1, 0, 1}},
        {"lime", {0, 1, 0, 1}},
        {"fuchsia", {1, 0, 1, 1}},
        {"magenta", {1, 0, 1, 1}},
        {"white", {1, 1, 1, 1}},
        {"silver", {0.753f, 0.753f, 0.753f, 1}},
        {"grey", {0.502f, 0.502f, 0.502f, 1}},
        {"gray", {0.502f, 0.502f, 0.502f, 1}},
        {"black", {0, 0, 0, 1}},
        {"orange", {1, 0.647f, 0, 1}},
        {"brown", {0.647f, 0.165f, 0.165f, 1}},
        {"maroon", {0.502f, 0, 0, 1}},
        {"green", {0, 0.502f, 0, 1}},
        {"olive", {0.502f, 0.502f, 0, 1}},
        {"navy", {0, 0, 0.502f, 1}},
        {"teal", {0, 0.502f, 0.502f, 1}},
        {"aqua", {0, 1, 1, 1}},
    };
    const std::string name = lower(text);
    for (const Named& n : kNames) {
        if (name == n.name) return n.colour;
    }
    return std::nullopt;
}

bool moreGamesLinkIsAllowed(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string scheme = lower(url.substr(0, colon));
    if (scheme == "http" || scheme == "https") return true;
    // Besides web links, a build opens just the scheme of its own store, so a "market" link is
    // refused on iOS.
    switch (EnvironmentController::marketplace()) {
        case EnvironmentMarketplace::iOS:
        case EnvironmentMarketplace::tvOS:
            return scheme == "itms-apps";
        case EnvironmentMarketplace::Amazon:
            return scheme == "amzn";
        case EnvironmentMarketplace::GooglePlay:
            return scheme == "market";
        default:
            return false;
    }
}

// The image is given the sprite's name, and the name stays registered while someone holds the
// sprite; bannerSprite is that holder for as long as the banner is shown. Without a sprite the
// image is emptied, but the group still becomes visible, so texts appear even when the picture
// failed to load.
void MoreGamesAdBanner::showBanner() {
    if (engine::Image* image = bannerImage.get())
        image->setSprite(bannerSprite ? bannerSprite->name() : "");
    if (engine::CanvasGroup* group = canvasGroup.get()) group->setAlpha(1.0f);
}

// Can be called again on the same view. Each part is optional: a reference not set in the scene is
// skipped. The steps that overwrite earlier ones, such as an event title over the description,
// depend on their order.
void MoreGamesAdBanner::Initialize(GameEntity gameData) {
    gameTitle = gameData.title;
    if (engine::Image* image = icon.get())
        image->setSprite(gameData.logo ? gameData.logo->name() : "");
    if (bannerSprite) {
        showBanner();
    } else {
        ZDebug::Log("[MORE GAMES] Banner loading main sprite");
        // The picture may arrive after the view is gone, so the callback resolves a handle instead
        // of keeping `this`.
        engine::ObjectHandle self = handle();
        gameData.GetBanner([self](SpritePtr sprite) {
            auto* view = static_cast<MoreGamesAdBanner*>(engine::Object::resolve(self));
            if (view == nullptr) return;
            view->bannerSprite = std::move(sprite);
            view->showBanner();
        });
    }
    // Reports the banner as shown without waiting for the large picture.
    MoreGamesAnalytics::bannerShown(bannerContext, gameTitle);

    engine::Image* background = backgroundImage.get();
    if (background != nullptr && gameData.bgImg) {
        background->setEnabled(true);
        background->setSprite(gameData.bgImg->name());
        background->setColor(orDefault(gameData.bgColour, engine::Color(1, 1, 1, 1)));
        if (engine::RectTransform* rect = backgroundRect.get()) {
            rect->transform()->setLocalRotation(
                engine::Quaternion::euler(0.0f, 0.0f, gameData.bgTileRotation));
        }
    } else if (background != nullptr) {
        // A view filled earlier may still show another entry's background, so it is switched off
        // when this entry has none.
        background->setEnabled(false);
    }
    const engine::Color descColour = orDefault(gameData.descColour, engine::Color(0, 0, 0, 1));
    if (engine::Text* text = label.get()) {
        text->setText(gameData.desc);
        text->setColor(descColour);
    }
    linkURL = gameData.btnLink;
    if (engine::Text* text = linkText.get()) text->setText(gameData.btnText);
    if (engine::Image* image = linkIcon.get()) {
        // The whole object is switched, not just the image, so a link without a button picture
        // leaves no empty icon.
        image->gameObject()->setActive(gameData.btnImg != nullptr);
        if (gameData.btnImg) image->setSprite(gameData.btnImg->name());
    }
    if (engine::Graphic* border = borderImage.get()) {
        border->setColor(orDefault(gameData.borderColour, engine::Color(1, 1, 1, 1)));
    }
    // Scales the background so that the wanted number of tiles fits the content width. For a
    // content width of 400, a texture 200 wide, equal pixels per unit and 2 tiles, scale is 1 *
    // (400 / 200) / 2 = 1 and size 2 * 400 / 1 = 800. With 4 tiles they are 0.5 and 1600. Size
    // times scale remains twice the content width, which leaves a margin for the rotation set
    // above.
    if (!fullScreenAd && gameData.bgImg) {
        // A missing count reads as 0 and would divide by zero below, so it means one tile.
        tileCount = gameData.bgTileCount == 0 ? 1 : gameData.bgTileCount;
        const float width = contentRect.get() != nullptr ? contentRect->rect().width : 0.0f;
        const float ratio = gameData.bgImg->pixelsPerUnit() / referencePixelsPerUnit;
        const int textureWidth = std::max(1, gameData.bgImg->width());
        const float scale =
            ratio * (width / static_cast<float>(textureWidth)) / static_cast<float>(tileCount);
        // The scale is 0 when there is no content rectangle or it has no width yet; the size is
        // then 0 instead of the result of a division by zero.
        const float size = scale != 0.0f ? 2.0f * width / scale : 0.0f;
        ZDebug::Log(fmt::format("MoreGames rtfSize = {}", size));
        ZDebug::Log(fmt::format("MoreGames rtfScale = {}", scale));
        if (engine::RectTransform* rect = backgroundRect.get()) {
            rect->setSizeDelta(engine::Vector2(size, size));
            rect->transform()->setLocalScale(engine::Vector3(scale, scale, scale));
        }
    }
    const engine::DateTime now = CloudTime::utcTime().withKind(engine::DateTimeKind::Unspecified);
    // The first event running now replaces the description set above, so this must come after the
    // label is filled. Both bounds are exclusive: at the exact second of start or end the event
    // does not count.
    for (GameEvent& event : gameData.events) {
        if (now > event.startDateTime() && now < event.endDateTime()) {
            if (engine::Text* text = label.get()) text->setText(event.title);
            break;
        }
    }
}

// The click is reported before the link is checked, so refused links are counted too. On refusal
// the link opener is told, and the address itself is kept out of the log line.
void MoreGamesAdBanner::GoToLink() {
    if (bannerContext == BannerContext::Default) {
        ZDebug::LogError(
            "[MoreGamesAdBanner] Fallback event had to be used for the more games click. Check "
            "where your enum is set.");
    }
    MoreGamesAnalytics::bannerClicked(bannerContext, gameTitle);
    if (!moreGamesLinkIsAllowed(linkURL)) {
        ZDebug::LogError(fmt::format(
            "[MoreGamesAdBanner] Refused to open the link of '{}': only http, https and the "
            "store's address are opened.",
            gameTitle));
        LinkOpener::tellNotOpened("MoreGamesAdBanner", "the link was refused");
        return;
    }
    LinkOpener::open(linkURL, "MoreGamesAdBanner");
}

// Gives up this view's hold on the large picture and hides the view. With bannerSprite empty, the
// next Initialize requests the picture again, and showBanner restores the alpha.
void MoreGamesAdBanner::panelWillMoveOut() {
    ZDebug::Log("[MORE GAMES] Banner destroying main sprite");
    bannerSprite.reset();
    if (engine::Image* image = bannerImage.get()) image->setSprite("");
    if (engine::CanvasGroup* group = canvasGroup.get()) group->setAlpha(0.0f);
}

void MoreGamesInterstitial::panelWillMoveIn() {
    MoreGamesController* controller = MoreGamesController::instance();
    std::optional<GameEntity> entry = controller != nullptr
                                          ? controller->gameDataForAd(MoreGamesAdType::Interstitial)
                                          : std::nullopt;
    // A missing controller and an empty list are treated alike: the panel hides itself by its
    // object name, with no banner filled.
    if (!entry) {
        MenuController::hideUI(gameObject()->name());
        return;
    }
    if (auto* banner = gameObject()->getComponent<MoreGamesAdBanner>()) banner->Initialize(*entry);
}

void MoreGamesInterstitial::panelWillMoveOut() {
    ZDebug::Log("Banner Ad - posting notification");
    NotificationServer::instance().postNotification("CanShowBannerAd");
}

// The first opening builds the views from the controller's banner list; later ones refill the same
// views from the copies kept in shown_.
void MoreGamesPanel::panelWillMoveIn() {
    MoreGamesController* controller = MoreGamesController::instance();
    if (!populated) {
        Populate(controller != nullptr ? controller->bannerGameData : std::vector<GameEntity>{});
    } else {
        // The views lost their pictures when the panel last moved out: fill them again.
        for (std::size_t i = 0; i < banners_.size() && i < shown_.size(); ++i) {
            // banners_ and shown_ grow together, so one index names a view and its entry. A view
            // destroyed in the meantime resolves to null and is skipped.
            if (MoreGamesAdBanner* banner = banners_[i].get()) banner->Initialize(shown_[i]);
        }
    }
    // The visit must be saved before the notification below: the controller answers it by running
    // checkUpdateState, which reads this time to clear the badge.
    GameStateController::setPlayerStringForKey(
        MoreGamesController::kVisitedTimeKey,
        CloudTime::utcTime().withKind(engine::DateTimeKind::Unspecified).toString());
    MoreGamesAnalytics::panelOpened();
    NotificationServer::instance().postNotification("moreGamesWasVisited");
}

void MoreGamesPanel::Populate(const std::vector<GameEntity>& gameData) {
    ZDebug::Log("[MORE GAMES PANEL] Populating...");
    MoreGamesAdBanner* templateView = bannerTemplate.get();
    engine::RectTransform* parent = bannerParent.get();
    float offset = 0.0f;
    for (const GameEntity& entry : gameData) {
        // The filter is applied here as well, so Populate can take an unfiltered list. Unlike the
        // controller, it ignores the letter case of the type.
        const bool show =
            !MathExtensions::parseBool(entry.hide, false) && lower(entry.adType) == "game";
        if (!show || templateView == nullptr || parent == nullptr) {
            ZDebug::Log("[MORE GAMES PANEL] Skipping '" + entry.title);
            continue;
        }
        ZDebug::Log("[MORE GAMES PANEL] Adding '" + entry.title);
        MoreGamesAdBanner* view = engine::instantiate(templateView, parent->transform());
        view->gameObject()->setActive(true);
        // Set before Initialize, which already passes the context on to the analytics.
        view->bannerContext = BannerContext::Panel;
        // The copies stand one below the other, from the top of the parent.
        if (auto* rect = view->gameObject()->getComponent<engine::RectTransform>()) {
            // For banners 100 high the copies stand at 0, -110 and -220. A copy without a
            // rectangle does not move the offset.
            const float height = rect->rect().height;
            rect->setAnchoredPosition(engine::Vector2(0.0f, -offset));
            offset += height * 1.1f;  // tuning value: a tenth of a banner between banners
        }
        view->Initialize(entry);
        banners_.emplace_back(view);
        shown_.push_back(entry);
    }
    populated = true;
}
