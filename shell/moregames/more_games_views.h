#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "framework/core/util/singleton_behaviour.h"
#include "shell/moregames/game_entity.h"
#include "shell/moregames/more_games_analytics.h"

namespace engine {
class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
class Text;
}  // namespace engine

// An HTML colour text: "#" with 3, 4, 6 or 8 hexadecimal digits (RGB or RGBA), or a
// standard colour name; none for an empty or unreadable text.
std::optional<engine::Color> parseHtmlColour(std::string_view text);

// Whether a feed link may be opened: http, https, or the store scheme of the build's
// marketplace ("market" for Google Play and Amazon's "amzn", "itms-apps" for Apple).
bool moreGamesLinkIsAllowed(std::string_view url);

// One banner view of one cross-promotion entry; clicking it opens the entry's link.
class MoreGamesAdBanner : public engine::Behaviour {
    ENGINE_COMPONENT(, MoreGamesAdBanner)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveOut), ENGINE_MESSAGE(GoToLink))

  public:
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Image> bannerImage;
    engine::Ref<engine::Image> backgroundImage;
    engine::Ref<engine::Image> linkIcon;
    engine::Ref<engine::Graphic> borderImage;
    engine::Ref<engine::Graphic> linkImage;
    engine::Ref<engine::Text> label;
    engine::Ref<engine::Text> linkText;
    engine::Ref<engine::RectTransform> contentRect;
    engine::Ref<engine::RectTransform> backgroundRect;
    bool fullScreenAd = false;
    BannerContext bannerContext = BannerContext::Default;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    SpritePtr bannerSprite;
    int tileCount = 1;
    std::string linkURL;
    std::string gameTitle;
    // The canvas scaler's reference pixels per unit that the tiling divides by.
    float referencePixelsPerUnit = 100.0f;

    void Initialize(GameEntity gameData);
    void GoToLink();
    void panelWillMoveOut();

  private:
    void showBanner();
};

// The full-screen panel "MoreGamesInterstitial"; its object also carries a MoreGamesAdBanner.
class MoreGamesInterstitial : public engine::Behaviour {
    ENGINE_COMPONENT(, MoreGamesInterstitial)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(panelWillMoveOut))

  public:
    void panelWillMoveIn();
    void panelWillMoveOut();
};

// The panel "MoreGamesPanel": one banner view per banner entry; opening it records the visit.
class MoreGamesPanel : public SingletonBehaviour<MoreGamesPanel> {
    ENGINE_COMPONENT(, MoreGamesPanel)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn))

  public:
    engine::Ref<MoreGamesAdBanner> bannerTemplate;
    engine::Ref<engine::RectTransform> bannerParent;
    bool populated = false;

    void panelWillMoveIn();
    void Populate(const std::vector<GameEntity>& gameData);

  private:
    std::vector<engine::Ref<MoreGamesAdBanner>> banners_;
    std::vector<GameEntity> shown_;
};
