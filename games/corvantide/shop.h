#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/vector_image.h"
#include "framework/core/util/singleton_behaviour.h"

// The ship shop, the coin counter and the per-panel coin setting.
namespace Corvantide {

class ShopButton;

// Shows a fill bar's share: the fill's right anchor at `amount` (0 to 1) of its parent.
void setFillAmount(engine::RectTransform* fill, float amount);

// One ship of the shop (scene data on CorvantideControl::shopItems).
struct ShopItem {
    std::string itemID;
    int coinCost = 0;
    int countGoal = 1;
    std::string icon;  // vector image name
    bool alwaysUnlocked = false;
    std::string countKey;
    std::string goalIcon;  // vector image name; empty: none
    engine::Ref<ShopButton> button;

    bool isUnlocked() const;
    bool boughtWithCoins() const { return coinCost > 0; }
    // The stored counter, at most the goal.
    int countProgress() const;
    // Unlocks a counter ship whose counter has reached its goal.
    void CheckProgressUnlock() const;
};

// A ship's button in the shop.
class ShopButton : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, ShopButton)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(Press))

  public:
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Text> priceText;
    engine::Ref<engine::Text> progressText;
    engine::Ref<engine::VectorImage> shipIcon;
    engine::Ref<engine::GameObject> playIcon;
    engine::Ref<engine::GameObject> priceLabel;
    engine::Ref<engine::GameObject> lockIcon;
    engine::Ref<engine::GameObject> progressBar;
    engine::Ref<engine::GameObject> selectedFill;
    engine::Ref<engine::RectTransform> progressFill;
    std::shared_ptr<ShopItem> shopItem;

    void Initialise(std::shared_ptr<ShopItem> item);
    void UpdateButton();
    void ShipWasSelected(const engine::Value& itemID);
    void Press();

  protected:
    void onDestroy() override;
};

// The panel "ShopPanel": one button per ship, made at the first showing.
class ShopPanel : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, ShopPanel)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn))

  public:
    engine::Ref<ShopButton> buttonTemplate;
    engine::Ref<engine::RectTransform> buttonParent;
    engine::Ref<engine::Text> progressCountText;
    bool hasInitialised = false;

    void panelWillMoveIn();
};

// The panel "ShopItemInfoPanel": the goal of a ship unlocked by a counter.
class ShopItemInfoPanel : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, ShopItemInfoPanel)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn))

  public:
    static inline std::shared_ptr<ShopItem> displayedItem;

    engine::Ref<engine::Text> description;
    engine::Ref<engine::Text> countText;
    engine::Ref<engine::RectTransform> fill;
    engine::Ref<engine::VectorImage> icon;
    // The icon's rectangle; its height stands for the layout element's minimum height.
    engine::Ref<engine::RectTransform> iconElement;
    float normalIconHeight = -1.0f;

    void panelWillMoveIn();
};

// The floating coin counter: follows "coinsDidChange" and pops on each change.
class CoinCount : public SingletonBehaviour<CoinCount> {
    ENGINE_COMPONENT(Corvantide, CoinCount)

  public:
    engine::Ref<engine::Text> coinsText;

  protected:
    void awake() override;
    void onDestroy() override;
};

// Holds the floating coin counter's object.
class FloatingUI : public SingletonBehaviour<FloatingUI> {
    ENGINE_COMPONENT(Corvantide, FloatingUI)

  public:
    engine::Ref<engine::GameObject> coinCount;
};

// On a panel: whether the floating coin counter shows while the panel is in front.
class CorvantidePanelSettings : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, CorvantidePanelSettings)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(panelWillReShow))

  public:
    bool showCoins = false;

    void panelWillMoveIn() { apply(); }
    void panelWillReShow() { apply(); }

  private:
    void apply();
};

}  // namespace Corvantide
