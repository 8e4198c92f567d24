/*
 * Draws the collection screen and feeds the player's choice back into saved state. CollectionPanel
 * copies a template once per entry of the shared collectibles list, and InitialiseButton must bind
 * a copy to its item before that copy can style itself in onEnable. A press may buy the item, then
 * either selects it or opens the description panel. Selection travels as the
 * "CollectibleWasSelected" notification with the item's id: bound buttons drop their highlight,
 * and DisplayCollectible swaps its icon. The selected id is saved under one preference key, which
 * buttons and DisplayCollectible read back when enabled.
 */
#include "shell/collection/collection_panels.h"

#include <fmt/format.h>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/vector2.h"
#include "engine/ui/grid_layout_group.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/localization/localization_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "shell/collection/collection_controller.h"

namespace {
// The token must not be empty, since an empty one matches at every position. The search resumes
// after the inserted text, so a replacement that itself contains the token is not expanded again:
// putting "25" in place of "<1>" moves the search on by 2 characters.
void replaceAll(std::string& text, std::string_view token, std::string_view with) {
    for (std::size_t at = text.find(token); at != std::string::npos;
         at = text.find(token, at + with.size())) {
        text.replace(at, token.size(), with);
    }
}

// Gives null for a missing container as well as for one without a text, so callers need a single
// check.
engine::Text* textIn(engine::GameObject* container) {
    return container != nullptr ? container->getComponentInChildren<engine::Text>(true) : nullptr;
}
}  // namespace

// ---- CollectibleButton --------------------------------------------------------------------

void CollectibleButton::InitialiseButton(int collectibleIndex) {
    if (backgroundContainer) backgroundContainer->setActive(false);
    const auto& items = CollectionController::collectibles;
    if (collectibleIndex < 0 || collectibleIndex >= static_cast<int>(items.size())) {
        collectiblesIndexInList = -1;
    } else {
        // A borrowed pointer: the list holds the shared ownership, so the item has to stay in it
        // for as long as the button uses it.
        thisCollectible = items[static_cast<std::size_t>(collectibleIndex)].get();
    }
    prevSelectionKey = CollectionController::selectionKey();
    if (iconContainer) {
        iconScale = iconContainer->transform()->localScale();
        iconImageRenderer =
            iconContainer->gameObject()->getComponentInChildren<engine::VectorImage>(true);
    }
    if (collectiblesIndexInList == -1 || thisCollectible == nullptr) {
        ZDebug::LogError(
            fmt::format("[CollectibleButton] Could not find collectible {}. Deactivating button",
                        collectibleIndex));
        gameObject()->setActive(false);
        return;
    }
    // The item points back at its button; a later button bound to the same item replaces this
    // link.
    thisCollectible->linkedButton = this;
    if (iconImageRenderer) iconImageRenderer->setImageName(thisCollectible->icon);
    if (backgroundContainer) backgroundContainer->setActive(true);
}

// Picks the look from saved state on each enable. An unbound button leaves at once, without
// observing anything.
void CollectibleButton::onEnable() {
    if (thisCollectible == nullptr) return;
    UpdateProgressBar();
    // With nothing saved the selection defaults to 0, so on a first run the item with id 0 is
    // chosen, and ChooseCharacter then saves it as unlocked.
    previouslySelected = GameStateController::playerIntForKey(prevSelectionKey, 0);
    if (previouslySelected == thisCollectible->id) {
        thisCollectible->MarkAsUnlocked();
        ChooseCharacter();
    } else if (thisCollectible->savedAsUnlocked()) {
        // Marking comes before styling because SetStyleDeselected ignores an item whose isUnlocked
        // is false.
        thisCollectible->MarkAsUnlocked();
        SetStyleDeselected();
    } else {
        SetStyleLocked();
    }
    NotificationServer::instance().addObserver(gameObject(), "CollectibleWasSelected",
                                               [this] { SetStyleDeselected(); });
}

void CollectibleButton::onDisable() {
    NotificationServer::instance().removeObserver(gameObject(), "CollectibleWasSelected");
}

// Handles a purchase first and then tests isUnlocked again, so an item bought by this press is
// also selected by it.
void CollectibleButton::buttonWasPressed() {
    if (thisCollectible == nullptr) return;
    GameSpecificStorage* storage = GameSpecificStorage::instance();
    const int coins = storage != nullptr ? storage->CoinCount() : 0;
    // Holding exactly the price is enough: with a requirement of 50, 50 coins buy the item and the
    // count changes by -50. Without a storage nothing can be bought, not even at a price of 0.
    if (thisCollectible->unlockType == CollectibleUnlockType::CurrencyPurchase &&
        !thisCollectible->isUnlocked && storage != nullptr &&
        coins >= thisCollectible->requirement) {
        storage->UpdateCoinCount(-thisCollectible->requirement);
        NotificationServer::instance().postNotification(
            "BoughtACollectible", engine::Value(thisCollectible->requirement));
        thisCollectible->UnlockItem();
    }
    if (thisCollectible->isUnlocked) {
        // Posted before ChooseCharacter because this button observes the notification too; the
        // other order would let its own message remove the new highlight.
        NotificationServer::instance().postNotification("CollectibleWasSelected",
                                                        engine::Value(thisCollectible->id));
        ChooseCharacter();
    } else {
        MenuController::showUI("CollectibleDescriptionPanel", engine::Value::of(thisCollectible));
    }
}

void CollectibleButton::UpdateProgressBar() {
    if (thisCollectible != nullptr) UpdateProgressBar(thisCollectible->progress());
}

void CollectibleButton::UpdateProgressBar(int progress) {
    if (thisCollectible == nullptr || !progressBar) return;
    const engine::Vector3 scale = progressBar->transform()->localScale();
    // The label is updated even while the button is inactive; only the animation below needs an
    // active object.
    if (engine::Text* label = textIn(progressBarContainer.get())) {
        label->setText(fmt::format("{}/{}", progress, thisCollectible->requirement));
    }
    if (!gameObject()->activeInHierarchy()) return;
    // A requirement of 0 is met by any progress: a full bar rather than a division by 0.
    const float ratio =
        thisCollectible->requirement > 0
            ? static_cast<float>(progress) / static_cast<float>(thisCollectible->requirement)
            : 1.0f;
    // A bar still moving from an earlier update is stopped first, so that two routines don't pull
    // the same scale towards different targets. Progress 3 of 12 gives a target x of 0.25, while y
    // and z keep their current values.
    if (barRoutine_) stopRoutine(barRoutine_);
    barRoutine_ = startRoutine(AnimateProgressBar(engine::Vector3(ratio, scale.y, scale.z), 1.0f));
}

// The start scale is read afresh each frame, so a step covers the fraction t of the distance still
// left rather than of the whole way: at t = 0.5 the bar moves half of the remainder. The time must
// be above 0, as it is a divisor.
engine::Routine CollectibleButton::AnimateProgressBar(engine::Vector3 targetScale, float time) {
    float elapsed = 0.0f;
    while (elapsed <= time) {
        // Checked on each pass because the bar can disappear between two frames.
        if (!progressBar) co_return;
        engine::Transform* bar = progressBar->transform();
        const engine::Vector3 from = bar->localScale();
        const float t = elapsed / time;
        bar->setLocalScale(from + (targetScale - from) * t);
        elapsed += engine::Time::deltaTime();
        co_await engine::nextFrame();
    }
}

// Saves both the unlock and the selection, so calling this on a locked item would unlock it in the
// preferences.
void CollectibleButton::ChooseCharacter() {
    if (thisCollectible == nullptr) return;
    GameStateController::setPlayerBoolForKey(thisCollectible->unlockKey, true);
    GameStateController::setPlayerIntForKey(prevSelectionKey, thisCollectible->id);
    SetStyleSelected();
}

void CollectibleButton::tint(const engine::Color& background, const engine::Color& outline) {
    if (backgroundImage) backgroundImage->setColor(background);
    if (outlineImage) outlineImage->setColor(outline);
}

void CollectibleButton::SetStyleSelected() {
    if (lockedContainer) lockedContainer->setActive(false);
    tint(selectedColour, outlineColour);
    UpdateIcon(true);
}

void CollectibleButton::SetStyleDeselected() {
    // The selection notification also reaches locked buttons, and this test keeps their locked
    // look.
    if (thisCollectible == nullptr || !thisCollectible->isUnlocked) return;
    if (lockedContainer) lockedContainer->setActive(false);
    tint(deselectedColour, outlineColour);
    UpdateIcon(true);
}

void CollectibleButton::SetStyleLocked() {
    if (lockedContainer) lockedContainer->setActive(true);
    tint(lockedColour, lockedColour);
    UpdateIcon(false);
    // Both extras are hidden first, so at most one comes back: the price for a currency purchase,
    // the progress bar for other unlock types.
    if (progressBarContainer) progressBarContainer->setActive(false);
    if (coinPurchaseContainer) coinPurchaseContainer->setActive(false);
    if (thisCollectible == nullptr) return;
    if (thisCollectible->unlockType == CollectibleUnlockType::CurrencyPurchase) {
        if (coinPurchaseContainer) {
            coinPurchaseContainer->setActive(true);
            if (engine::Text* label = textIn(coinPurchaseContainer.get())) {
                label->setText(std::to_string(thisCollectible->requirement));
            }
        }
    } else if (progressBarContainer) {
        progressBarContainer->setActive(true);
    }
}

void CollectibleButton::UpdateIcon(bool isUnlocked) {
    const float scale = isUnlocked ? iconScaleUnlocked : iconScaleLocked;
    iconScale = engine::Vector3(scale, scale, 1.0f);
    if (iconImageRenderer)
        iconImageRenderer->setColor(isUnlocked ? saturatedTint : desaturatedTint);
    if (!iconContainer) return;
    const float offset = isUnlocked ? 0.0f : static_cast<float>(topBottomPos);
    // Both edges get the same vertical offset, which moves the icon without stretching it: 31
    // while locked by default, 0 once unlocked.
    iconContainer->setOffsetMin(engine::Vector2(iconContainer->offsetMin().x, offset));
    iconContainer->setOffsetMax(engine::Vector2(iconContainer->offsetMax().x, offset));
    iconContainer->transform()->setLocalScale(iconScale);
}

// ---- CollectionPanel ----------------------------------------------------------------------

void CollectionPanel::makeButtons() {
    CollectibleButton* templateButton = collectibleButtonTemplate.get();
    if (templateButton == nullptr) {
        ZDebug::LogError("[CollectionPanel] No button template for the collectibles", this);
        return;
    }
    engine::Transform* parent = collectibleButtonsParent ? collectibleButtonsParent->transform()
                                                         : templateButton->transform()->parent();
    const engine::Vector3 first = templateButton->transform()->localPosition();
    // Keeps the division and remainder below valid when columns is 0 or negative.
    const int perRow = columns > 0 ? columns : 1;
    const bool inGrid = parent->gameObject()->getComponent<engine::GridLayoutGroup>() != nullptr;
    for (std::size_t position = 0; position < CollectionController::collectibles.size();
         ++position) {
        CollectibleButton* copy = engine::instantiate(templateButton, parent);
        // A grid layout on the parent places the buttons itself.
        if (!inGrid) {
            // Rows fill from left to right and go downwards from the template's place. With 3
            // columns and a spacing of 300, position 4 lands in column 1, row 1, an offset of
            // (300, -300).
            const int column = static_cast<int>(position) % perRow;
            const int row = static_cast<int>(position) / perRow;
            copy->transform()->setLocalPosition(
                first + engine::Vector3(spacing * column, -spacing * row, 0.0f));
        }
        // Binding comes before activation, so that onEnable finds an item to style.
        copy->InitialiseButton(static_cast<int>(position));
        if (copy->collectiblesIndexInList != -1) copy->gameObject()->setActive(true);
    }
    UpdateTitleBar();
}

void CollectionPanel::onEnable() {
    // Refreshed before observing, because unlocks that happened while the panel was disabled were
    // not reported to it.
    UpdateTitleBar();
    NotificationServer::instance().addObserver(gameObject(), "CollectibleWasUnlocked",
                                               [this] { UpdateTitleBar(); });
}

void CollectionPanel::onDisable() {
    NotificationServer::instance().removeObserver(gameObject(), "CollectibleWasUnlocked");
}

void CollectionPanel::UpdateTitleBar() {
    if (!numberText) return;
    CollectionController* controller = CollectionController::instance();
    const std::size_t unlocked =
        controller != nullptr ? controller->unlockedCollectibleIds.size() : 0;
    numberText->setText(
        fmt::format("{} / {}", unlocked, CollectionController::collectibles.size()));
}

// ---- CollectibleDescriptionPanel ----------------------------------------------------------

void CollectibleDescriptionPanel::setPanelContext(const engine::Value& context) {
    // Accepts just the pointer type that CollectibleButton sends; another kind of context leaves
    // the current text in place. The pointer must not be null, which the button checks before
    // sending.
    if (context.is<Collectible*>()) updateDescription(*context.as<Collectible*>());
}

void CollectibleDescriptionPanel::updateDescription(const Collectible& collectible) {
    // A key without a translation gives an empty description. In a found text, each "<1>" becomes
    // the requirement.
    std::string text = LocalizationController::stringForKey(collectible.locKey).value_or("");
    replaceAll(text, "<1>", std::to_string(collectible.requirement));
    if (description) {
        description->setFont(
            LocalizationController::currentFont());  // a localised text: the language's font
        description->setText(std::move(text));
    }
}

// ---- DisplayCollectible -------------------------------------------------------------------

void DisplayCollectible::onEnable() {
    // Observing starts before the storage check, so later selections still change the icon when no
    // storage exists yet.
    NotificationServer::instance().addObserver(
        gameObject(), "CollectibleWasSelected",
        [this](const engine::Value& note) { CollectibleWasSelected(note); });
    const int selected =
        GameStateController::playerIntForKey(CollectionController::selectionKey(), 0);
    GameSpecificStorage* storage = engine::findObjectOfType<GameSpecificStorage>();
    if (storage == nullptr) {
        ZDebug::Log(
            "[DisplayCollectible] There are no collectible icons set up because there is not yet "
            "any "
            "GameSpecificStorage. If you want collectibles, add a GameSpecificStorage component "
            "somewhere and add "
            "some icons.");
        return;
    }
    // The saved id is used directly as a position in the storage's icon list, so the order of that
    // list must follow the ids. An id outside it leaves the image as it is.
    if (selected >= 0 && selected < static_cast<int>(storage->collectibleIcons.size())) {
        ChangeCollectible(storage->collectibleIcons[static_cast<std::size_t>(selected)]);
    }
}

void DisplayCollectible::onDisable() {
    NotificationServer::instance().removeObserver(gameObject(), "CollectibleWasSelected");
}

void DisplayCollectible::CollectibleWasSelected(const engine::Value& note) {
    // The note must carry the id as an int; other payloads and unknown ids keep the current icon.
    if (!note.is<int>()) return;
    if (Collectible* item = CollectionController::collectibleWithId(note.as<int>()))
        ChangeCollectible(item->icon);
}

void DisplayCollectible::ChangeCollectible(const std::string& icon) {
    if (auto* image = getComponent<engine::VectorImage>()) image->setImageName(icon);
}
