/*
 * Runs the ship shop: unlocking, buying and selecting ships, and the panels and coin counter that
 * show it. A locked item with a positive coinCost is bought with coins; otherwise a press explains
 * the goal that its counter must reach. ShopPanel clones one button per item on its first opening
 * and refreshes the buttons on each one. Between openings the buttons follow the "coinsDidChange"
 * and "shipWasSelected" notifications. ShopItemInfoPanel takes its subject from the shared
 * displayedItem, which must be set before the panel is shown.
 */
#include "games/corvantide/shop.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/preferences.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/localization/localization_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "games/corvantide/active_singleton.h"
#include "games/corvantide/corvantide_control.h"

namespace Corvantide {

namespace {

std::string selectedShip() {
    // Until a choice has been stored, the default ship counts as selected.
    return engine::Preferences::getString(CorvantideControl::kShipSelectKey, "defaultShip");
}

void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
    // An unset reference is skipped, so a button may lack some of its parts.
    if (engine::GameObject* o = object.get()) o->setActive(active);
}

float fraction(const ShopItem& item) {
    // A goal below 1 is a fault of the ship list: show the bar full rather than divide by 0.
    if (item.countGoal <= 0) return 1.0f;
    // The progress is capped at the goal, so the result does not exceed 1. Without the casts 30 of
    // 40 would divide to 0 instead of 0.75.
    return static_cast<float>(item.countProgress()) / static_cast<float>(item.countGoal);
}

std::string progressText(const ShopItem& item) {
    return fmt::format("{}/{}", item.countProgress(), item.countGoal);
}

}  // namespace

void setFillAmount(engine::RectTransform* fill, float amount) {
    if (fill == nullptr) return;
    // The bar is sized by its anchors, as a share of its parent's width: 0.75 makes it span from 0
    // to 0.75. Size delta and offset are zeroed in x so that nothing is added to that span, while
    // the vertical values are kept.
    fill->setAnchorMin(engine::Vector2(0.0f, fill->anchorMin().y));
    fill->setAnchorMax(engine::Vector2(std::clamp(amount, 0.0f, 1.0f), fill->anchorMax().y));
    fill->setSizeDelta(engine::Vector2(0.0f, fill->sizeDelta().y));
    fill->setAnchoredPosition(engine::Vector2(0.0f, fill->anchoredPosition().y));
}

// ---- ShopItem ----

bool ShopItem::isUnlocked() const {
    return alwaysUnlocked || CorvantideControl::ItemIsUnlocked(itemID);
}

int ShopItem::countProgress() const {
    if (countKey.empty()) return 0;
    // A count past the goal reads as the goal: 57 of 50 gives 50, so the text shows "50/50".
    return std::min(GameStateController::playerIntForKey(countKey, 0), countGoal);
}

void ShopItem::CheckProgressUnlock() const {
    // The price is not looked at, so an item with both a price and a counter can also be earned.
    // The second test keeps the repeated calls from the button refreshes from unlocking an item
    // again.
    if (countKey.empty() || countProgress() < countGoal) return;
    if (CorvantideControl::ItemIsUnlocked(itemID)) return;
    CorvantideControl::UnlockItem(itemID);
}

// ---- ShopButton ----

void ShopButton::Initialise(std::shared_ptr<ShopItem> item) {
    if (!item) return;
    item->CheckProgressUnlock();
    shopItem = std::move(item);
    if (engine::VectorImage* icon = shipIcon.get()) icon->setImageName(shopItem->icon);
    if (engine::Text* t = priceText.get()) t->setText(std::to_string(shopItem->coinCost));
    // Only the stored selection is shown at this point. The lock, price and progress are left to
    // UpdateButton, which ShopPanel calls once the buttons exist.
    setActive(selectedFill, selectedShip() == shopItem->itemID);
    NotificationServer& bus = NotificationServer::instance();
    // Removing first keeps a second Initialise on the same button from registering its callbacks
    // twice.
    bus.removeObserver(gameObject(), "coinsDidChange");
    bus.removeObserver(gameObject(), "shipWasSelected");
    bus.addObserver(gameObject(), "coinsDidChange", [this] { UpdateButton(); });
    bus.addObserver(gameObject(), "shipWasSelected",
                    [this](const engine::Value& id) { ShipWasSelected(id); });
}

void ShopButton::onDestroy() {
    // The callbacks hold a bare this, so they must be gone before the button is.
    NotificationServer& bus = NotificationServer::instance();
    bus.removeObserver(gameObject(), "coinsDidChange");
    bus.removeObserver(gameObject(), "shipWasSelected");
}

void ShopButton::UpdateButton() {
    const ShopItem* item = shopItem.get();
    if (item == nullptr) return;
    // Runs before the lock state is read, so a goal reached since the last refresh already shows
    // as unlocked.
    item->CheckProgressUnlock();
    const bool unlocked = item->isUnlocked();
    setActive(priceLabel, !unlocked && item->coinCost > 0);
    setActive(progressBar, !unlocked && item->coinCost <= 0);
    if (!unlocked && item->coinCost <= 0) {
        setFillAmount(progressFill.get(), fraction(*item));
        // The qualified name is needed because the button's own progressText member hides the
        // function.
        if (engine::Text* t = progressText.get()) t->setText(Corvantide::progressText(*item));
    }
    setActive(playIcon, unlocked);
    setActive(lockIcon, !unlocked);
    // A locked item without a price stays pressable, since pressing it opens the explanation. One
    // that costs 500 is pressable from 500 coins on.
    if (engine::Button* b = button.get())
        b->setInteractable(unlocked || item->coinCost <= 0 ||
                           CorvantideControl::coins() >= item->coinCost);
    ZDebug::Log(fmt::format("Shop button for {0} was updated. Unlocked? {1}", item->itemID,
                            unlocked ? "True" : "False"));
}

void ShopButton::ShipWasSelected(const engine::Value& itemID) {
    const ShopItem* item = shopItem.get();
    // The notification reaches each registered button, so the one that was selected before clears
    // its mark here. The kind is checked before the value is read as a string.
    setActive(selectedFill, item != nullptr && itemID.kind() == engine::Value::Kind::String &&
                                itemID.as<std::string>() == item->itemID);
}

void ShopButton::Press() {
    // The local copy keeps the item alive while the calls below run other code.
    const std::shared_ptr<ShopItem> item = shopItem;
    if (!item) return;
    if (!item->isUnlocked()) {
        if (item->coinCost <= 0) {
            // Set before showUI, because the info panel reads it as it moves in.
            ShopItemInfoPanel::displayedItem = item;
            MenuController::showUI("ShopItemInfoPanel");
        } else {
            // The button is pressable only with enough coins; a press that arrives anyway
            // (a call from code) buys nothing.
            if (CorvantideControl::coins() < item->coinCost) {
                ZDebug::LogWarning(fmt::format("[Shop] {} costs {} coins; the wallet holds {}",
                                               item->itemID, item->coinCost,
                                               CorvantideControl::coins()));
                return;
            }
            // Unlocking comes before payment so that a refresh on "coinsDidChange" sees an owned
            // ship. With 700 coins and a price of 500, the 200 left would otherwise disable the
            // button.
            CorvantideControl::UnlockItem(item->itemID);
            CorvantideControl::setCoins(CorvantideControl::coins() - item->coinCost);
        }
    }
    // Tested again rather than in an else, so a purchase also selects the ship in the same press.
    // A goal item that is still locked is not selected. The preference is written before the
    // notification, so observers that read it get the new ship.
    if (item->isUnlocked()) {
        engine::Preferences::setString(CorvantideControl::kShipSelectKey, item->itemID);
        NotificationServer::instance().postNotification("shipWasSelected",
                                                        engine::Value(item->itemID));
    }
}

// ---- ShopPanel ----

void ShopPanel::panelWillMoveIn() {
    CorvantideControl* control = activeSingleton<CorvantideControl>();
    if (control == nullptr) {
        ZDebug::LogError("[ShopPanel] no CorvantideControl in the scene");
        return;
    }
    const auto& items = control->shopItems;
    if (!hasInitialised) {
        ShopButton* source = buttonTemplate.get();
        engine::RectTransform* parent = buttonParent.get();
        for (const std::shared_ptr<ShopItem>& item : items) {
            if (source == nullptr || !item) break;
            ShopButton* copy =
                engine::instantiate(source, parent != nullptr ? parent->transform() : nullptr);
            copy->gameObject()->setName(item->itemID);
            // The copy is switched on explicitly, so the template itself may be kept inactive.
            copy->gameObject()->setActive(true);
            // Remembered on the item, so later openings can refresh the button without creating it
            // again.
            item->button = copy;
            copy->Initialise(item);
        }
        hasInitialised = true;
    }
    int unlocked = 0;
    for (const std::shared_ptr<ShopItem>& item : items) {
        if (!item) continue;
        // Refreshed before counting, because the refresh may unlock an item whose goal has been
        // reached.
        if (ShopButton* b = item->button.get()) b->UpdateButton();
        unlocked += item->isUnlocked() ? 1 : 0;
    }
    if (engine::Text* t = progressCountText.get())
        t->setText(fmt::format("{} / {}", unlocked, items.size()));
}

// ---- ShopItemInfoPanel ----

void ShopItemInfoPanel::panelWillMoveIn() {
    // A negative height means not measured yet. It is measured once, before the row can be
    // collapsed below; measuring later could read the collapsed height of 0.
    if (normalIconHeight < 0.0f) {
        if (engine::RectTransform* rect = iconElement.get())
            normalIconHeight = rect->rect().height;
        else
            normalIconHeight = 0.0f;
    }
    const std::shared_ptr<ShopItem> item = displayedItem;
    if (!item) return;
    setFillAmount(fill.get(), fraction(*item));
    if (engine::Text* t = countText.get()) t->setText(progressText(*item));
    if (engine::RectTransform* rect = iconElement.get())
        rect->setSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical,
                                        item->goalIcon.empty() ? 0.0f : normalIconHeight);
    if (engine::VectorImage* image = icon.get()) {
        // No goal picture: the collapsed row shows nothing.
        if (!item->goalIcon.empty()) image->setImageName(item->goalIcon);
        image->gameObject()->setActive(!item->goalIcon.empty());
    }
    if (engine::Text* t = description.get()) {
        // If the language has no text for the key, the key itself is shown.
        const std::string key = item->countKey + "_goaldescription";
        std::string text = LocalizationController::stringForKey(key).value_or(key);
        const std::string goal = std::to_string(item->countGoal);
        // The search resumes after the inserted number, so the replacement is not scanned again.
        // In "Collect <1>" with a goal of 50 the match is at 8 and the search goes on from 10.
        for (std::size_t at = text.find("<1>"); at != std::string::npos;
             at = text.find("<1>", at + goal.size()))
            text.replace(at, 3, goal);
        t->setFont(LocalizationController::currentFont());  // the language's font
        t->setText(text);
    }
}

// ---- Coin counter ----

void CoinCount::awake() {
    ZDebug::Log("[COINS UI] Starting and setting text");
    // The first value is read from the wallet; later ones arrive with the notification itself.
    if (engine::Text* t = coinsText.get()) t->setText(std::to_string(CorvantideControl::coins()));
    NotificationServer::instance().addObserver(
        gameObject(), "coinsDidChange", [this](const engine::Value& v) {
            engine::Text* t = coinsText.get();
            if (t == nullptr) return;
            t->setText(std::to_string(v.as<int>()));
            if (CorvantideControl* control = activeSingleton<CorvantideControl>())
                control->PopScale(t->transform(), 1.667f, 0.4f);
        });
}

void CoinCount::onDestroy() {
    // The callback captures this, so it may not outlive the counter.
    NotificationServer::instance().removeObserver(gameObject(), "coinsDidChange");
}

void CorvantidePanelSettings::apply() {
    // The search includes inactive objects, so a hidden interface is found as well. Without one,
    // the setting has no effect.
    FloatingUI* floating = engine::findObjectOfType<FloatingUI>(true);
    if (floating == nullptr) return;
    if (engine::GameObject* counter = floating->coinCount.get()) counter->setActive(showCoins);
}

}  // namespace Corvantide
