/*
 * Assembles the objects by hand and ties them together with pointers and with click messages sent
 * by name. build() first makes the root objects that hold the controllers, then hangs three panels
 * and a strip under the menu root. The banners of the first two panels come from one helper, which
 * fills a MoreGamesAdBanner with pointers to the parts it creates. The close buttons come from
 * another helper and call a component on their own panel: two panels use the closer class defined
 * here, the share panel its own component. Two of the root objects go back to the caller in
 * BootItems.
 */
#include "shell/scenes/outreach_scene.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/math/vector2.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/vector_image.h"
#include "framework/services/autotest/autotest_task.h"
#include "shell/moregames/more_games_controller.h"
#include "shell/moregames/more_games_interface.h"
#include "shell/moregames/more_games_views.h"
#include "shell/rateshare/rate_me_controller.h"
#include "shell/rateshare/share_controller.h"
#include "shell/scenes/scene_building.h"
#include "shell/ui/banner_ad_view.h"

using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using SceneBuilding::child;
using SceneBuilding::label;
using SceneBuilding::panel;

namespace {

// The look of the outreach panels (tuning values) on the 1080 x 1920 reference screen.
constexpr engine::Color kBannerColour{0.16f, 0.20f, 0.32f, 1.0f};
// Centred on the 1080-unit width, this leaves 60 units free on each side. The banner list has the
// same width, so a banner fills it from edge to edge.
constexpr float kBannerWidth = 960.0f;
// The interstitial's inner box is twice as high, 720 units, so the banner centred in it has 180
// units free above and below.
constexpr float kBannerHeight = 360.0f;

// What size means depends on the anchors. Where they coincide it is the size itself; where they
// are apart it is added to the distance between them, so a width of -40 across a 960-unit parent
// gives 920, and 0 fills the parent exactly.
engine::RectTransform* box(GameObject* object, Vector2 anchorMin, Vector2 anchorMax, Vector2 size,
                           Vector2 position = {0.0f, 0.0f}) {
    auto* rect = object->addComponent<engine::RectTransform>();
    rect->setAnchorMin(anchorMin);
    rect->setAnchorMax(anchorMax);
    rect->setSizeDelta(size);
    rect->setAnchoredPosition(position);
    return rect;
}

// One banner view: the vector frame, the large picture, the tiled background, the icon,
// the description and the link button.
// The view component goes on the banner's object, or on `owner` when given.
MoreGamesAdBanner* bannerView(GameObject* parent, const std::string& name, BannerContext context,
                              Vector2 anchor, GameObject* owner = nullptr) {
    GameObject* object = child(parent, name);
    auto* rect = box(object, anchor, anchor, Vector2(kBannerWidth, kBannerHeight));
    // The pivot follows the anchor's height. A banner anchored to the top edge (y = 1) then hangs
    // down from it, while a centred pivot would leave half of it, 180 units, above the edge.
    rect->setPivot(Vector2(0.5f, anchor.y));
    // With an owner, the view sits on that object while its rectangle, canvas group and pictures
    // stay on the banner's own. view->gameObject() is then the owner and not the banner, so use
    // contentRect to reach the banner itself.
    auto* view = (owner != nullptr ? owner : object)->addComponent<MoreGamesAdBanner>();
    view->bannerContext = context;
    view->contentRect = rect;
    // The group stands on the banner's object even when the view does not, so it covers the
    // banner's parts and leaves the panel's title and close button alone.
    view->canvasGroup = object->addComponent<engine::CanvasGroup>();
    object->addComponent<engine::Image>()->setColor(kBannerColour);

    // The children are created from back to front: background, frame, picture, icon, description,
    // link. Siblings are drawn in that order, so moving one of these blocks changes what covers
    // what.
    GameObject* background = child(object, "Background");
    view->backgroundRect = box(background, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f),
                               Vector2(kBannerWidth, kBannerHeight));
    view->backgroundImage = background->addComponent<engine::Image>();
    // The frame (tinted with the entry's border colour) stands behind the picture, which
    // leaves its 24-unit rim showing.
    GameObject* frame = child(object, "Frame");
    box(frame, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), Vector2(0.0f, 0.0f));
    auto* frameImage = frame->addComponent<engine::VectorImage>();
    frameImage->setImageName("panel");
    view->borderImage = frameImage;
    GameObject* picture = child(object, "Banner");
    box(picture, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), Vector2(-24.0f, -24.0f));
    view->bannerImage = picture->addComponent<engine::Image>();
    // The picture covers nearly the whole banner; with raycasts off it does not take presses meant
    // for what lies around it.
    view->bannerImage->setRaycastTarget(false);
    GameObject* iconObject = child(object, "Icon");
    // The centre is 140 units in from the left edge, so the 200-unit icon spans 40 to 240.
    box(iconObject, Vector2(0.0f, 0.5f), Vector2(0.0f, 0.5f), Vector2(200.0f, 200.0f),
        Vector2(140.0f, 20.0f));
    view->icon = iconObject->addComponent<engine::Image>();
    GameObject* descObject = child(object, "Description");
    // Stretched along the bottom edge with 20 units free at each side; 90 high around a centre at
    // 60, it spans 15 to 105 units above the edge.
    box(descObject, Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), Vector2(-40.0f, 90.0f),
        Vector2(0.0f, 60.0f));
    view->label = descObject->addComponent<engine::Text>();
    view->label->setFontSize(44);
    view->label->setAlignment(engine::TextAnchor::MiddleCenter);

    GameObject* link = child(object, "LinkButton");
    // Measured from the right edge: the 300-unit button is centred 180 units in, so it spans 30 to
    // 330.
    box(link, Vector2(1.0f, 0.5f), Vector2(1.0f, 0.5f), Vector2(300.0f, 110.0f),
        Vector2(-180.0f, 40.0f));
    auto* linkGraphic = link->addComponent<engine::VectorImage>();
    linkGraphic->setImageName("button");
    linkGraphic->setColor(SceneBuilding::kButtonColor);
    view->linkImage = linkGraphic;
    auto* button = link->addComponent<engine::Button>();
    // The handler is found by this string, which the compiler does not check against the class:
    // rename both together.
    button->onClick().addListener(Ref<engine::Component>(view), "GoToLink");
    GameObject* linkIconObject = child(link, "LinkIcon");
    box(linkIconObject, Vector2(0.0f, 0.5f), Vector2(0.0f, 0.5f), Vector2(80.0f, 80.0f),
        Vector2(50.0f, 0.0f));
    view->linkIcon = linkIconObject->addComponent<engine::Image>();
    // The text starts empty, like the description, and the pictures get no image here. The view's
    // fields are the way to fill them.
    view->linkText = label(link, "LinkText", "", 44);
    view->linkText->setColor(SceneBuilding::kButtonLabelColor);
    return view;
}

// The message must be one that target answers to, since it is passed as plain text. The button is
// 140 high around a centre 200 units above the parent's bottom edge, so it spans 130 to 270.
GameObject* closeButton(GameObject* parent, engine::Component* target, const char* message) {
    GameObject* object = child(parent, "Close");
    box(object, Vector2(0.5f, 0.0f), Vector2(0.5f, 0.0f), Vector2(420.0f, 140.0f),
        Vector2(0.0f, 200.0f));
    auto* graphic = object->addComponent<engine::VectorImage>();
    graphic->setImageName("button");
    graphic->setColor(SceneBuilding::kButtonColor);
    auto* button = object->addComponent<engine::Button>();
    button->onClick().addListener(Ref<engine::Component>(target), message);
    label(object, "Label", "Close", 56)->setColor(SceneBuilding::kButtonLabelColor);
    return object;
}

}  // namespace

// Closes the panel it stands on (the panels' close buttons).
class OutreachPanelCloser : public engine::Behaviour {
    ENGINE_COMPONENT(, OutreachPanelCloser)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(closeWasPressed))

  public:
    // It has to stay in the message list above, because the close buttons call it by name and not
    // directly.
    void closeWasPressed();
};

namespace OutreachScene {

// Meant to run once for a scene: a second call would add a second set of services and panels
// beside the first.
BootItems build(engine::Scene& scene, GameObject* menuRoot) {
    BootItems items;
    GameObject* feed = scene.createObject("MoreGames");
    feed->addComponent<MoreGamesInterface>();
    feed->addComponent<MoreGamesController>();
    items.moreGames = feed;

    GameObject* rate = scene.createObject("RateMe");
    rate->addComponent<RateMeController>();
    rate->addComponent<RateMeControllerBooter>();
    items.rateMe = rate;
    // This object is not part of BootItems, so the caller gets no pointer to it.
    scene.createObject("Share")->addComponent<ShareController>();

    // The more-games panel: a list of banners made from a hidden template.
    GameObject* morePanel = panel(menuRoot, "MoreGamesPanel", "More games");
    auto* more = morePanel->addComponent<MoreGamesPanel>();
    GameObject* list = child(morePanel, "BannerList");
    // The offset of 340 counts from the list's top edge because of the top pivot set next. On a
    // panel 1920 units high the list ends 1540 down, 380 above the bottom, which keeps it clear of
    // the close button, whose top is at 270.
    more->bannerParent = box(list, Vector2(0.5f, 1.0f), Vector2(0.5f, 1.0f),
                             Vector2(kBannerWidth, 1200.0f), Vector2(0.0f, -340.0f));
    more->bannerParent->setPivot(Vector2(0.5f, 1.0f));
    MoreGamesAdBanner* templateView =
        bannerView(list, "BannerTemplate", BannerContext::Panel, Vector2(0.5f, 1.0f));
    // Switched off, the template stays a child of the list, so code that walks the children of
    // bannerParent meets it too.
    templateView->gameObject()->setActive(false);
    more->bannerTemplate = templateView;
    closeButton(morePanel, morePanel->addComponent<OutreachPanelCloser>(), "closeWasPressed");
    // The bot never follows a link out of the application: it closes these panels.
    morePanel->addComponent<AutotestJustClose>();

    // The cross-promotion interstitial: one full banner.
    GameObject* interstitialPanel = panel(menuRoot, "MoreGamesInterstitial", "Try this game");
    interstitialPanel->addComponent<MoreGamesInterstitial>();
    GameObject* inner = child(interstitialPanel, "InterstitialBanner");
    box(inner, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(kBannerWidth, kBannerHeight * 2));
    // The interstitial's own object carries the banner the panel fills.
    MoreGamesAdBanner* interstitialView = bannerView(inner, "Banner", BannerContext::Interstitial,
                                                     Vector2(0.5f, 0.5f), interstitialPanel);
    // Set for this banner alone; the list's template keeps the default.
    interstitialView->fullScreenAd = true;
    closeButton(interstitialPanel, interstitialPanel->addComponent<OutreachPanelCloser>(),
                "closeWasPressed");
    interstitialPanel->addComponent<AutotestJustClose>();

    // The desktop's share sheet.
    GameObject* sharePanel = panel(menuRoot, "NativeSharePanel", "Share");
    auto* share = sharePanel->addComponent<NativeSharePanel>();
    GameObject* messageObject = child(sharePanel, "Message");
    // The anchors alone give the size: 80% of the panel's width and half its height, 864 by 960
    // units on the reference screen. The lower edge at 30% (576 units) stays above the close
    // button.
    box(messageObject, Vector2(0.1f, 0.3f), Vector2(0.9f, 0.8f), Vector2(0.0f, 0.0f));
    share->message = messageObject->addComponent<engine::Text>();
    share->message->setFontSize(56);
    share->message->setWordWrap(true);
    share->message->setAlignment(engine::TextAnchor::MiddleCenter);
    // The target is the share panel's own component, so its handler runs here and not
    // OutreachPanelCloser's.
    closeButton(sharePanel, share, "closeWasPressed");
    sharePanel->addComponent<AutotestJustClose>();

    // The banner strip along the bottom of the menu canvas, kept empty.
    GameObject* strip = child(menuRoot, "BannerAdView");
    // Full width and 150 high. The bottom pivot rests the strip on the canvas edge; a centred one
    // would sink 75 units of it below.
    box(strip, Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), Vector2(0.0f, 150.0f))
        ->setPivot(Vector2(0.5f, 0.0f));
    strip->addComponent<engine::Image>()->setColor(kBannerColour);
    strip->addComponent<BannerAdView>();
    return items;
}

}  // namespace OutreachScene

#include "framework/presentation/menu/menu_controller.h"

// No panel is named in the call, so this relies on the pressed button's panel being the one the
// menu pops next.
void OutreachPanelCloser::closeWasPressed() {
    MenuController::popUI();
}
