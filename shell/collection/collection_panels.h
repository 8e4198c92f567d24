#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/value.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/vector_image.h"

class Collectible;

// One button of the collection panel: a locked item with its bar or price, an unlocked
// one in the deselected look, the selected one highlighted. A press buys, selects or
// describes the item.
class CollectibleButton : public engine::Behaviour {
    ENGINE_COMPONENT(, CollectibleButton)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(buttonWasPressed))

  public:
    // Scene data.
    engine::Ref<engine::RectTransform> iconContainer;
    engine::Ref<engine::GameObject> backgroundContainer;
    engine::Ref<engine::GameObject> progressBarContainer;
    engine::Ref<engine::GameObject> progressBar;
    engine::Ref<engine::GameObject> coinPurchaseContainer;
    engine::Ref<engine::GameObject> lockedContainer;
    // The icon's tint when locked and unlocked (the desaturated and saturated looks).
    engine::Color desaturatedTint{0.35f, 0.35f, 0.35f, 1.0f};
    engine::Color saturatedTint{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color outlineColour = engine::Color32(255, 222, 0, 255);
    engine::Color selectedColour = engine::Color32(255, 222, 0, 255);
    engine::Color deselectedColour = engine::Color32(255, 184, 0, 255);
    engine::Color lockedColour = engine::Color32(172, 172, 172, 255);
    // -1 marks a button that must not be used.
    int collectiblesIndexInList = 0;
    Collectible* thisCollectible = nullptr;
    float iconScaleLocked = 0.6f;
    float iconScaleUnlocked = 0.85f;
    int topBottomPos = 31;
    engine::Vector3 iconScale{1.0f, 1.0f, 1.0f};
    engine::Ref<engine::VectorImage> iconImageRenderer;
    int previouslySelected = 0;
    std::string prevSelectionKey;
    // Scene data: the background's tinted image and its outline (the image behind it).
    engine::Ref<engine::Graphic> backgroundImage;
    engine::Ref<engine::Graphic> outlineImage;

    void InitialiseButton(int collectibleIndex);
    void buttonWasPressed();
    void UpdateProgressBar();
    // The bar's text "progress/requirement" and its move to progress / requirement over a
    // second; a requirement of 0 or less draws a full bar.
    void UpdateProgressBar(int progress);
    engine::Routine AnimateProgressBar(engine::Vector3 targetScale, float time);
    void ChooseCharacter();
    void SetStyleSelected();
    void SetStyleDeselected();
    void SetStyleLocked();
    void UpdateIcon(bool isUnlocked);

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    void tint(const engine::Color& background, const engine::Color& outline);
    engine::RoutineHandle barRoutine_;
};

// The panel "CollectionPanel": the unlocked / total count and the buttons, made from the
// template when the game hands over its icons.
class CollectionPanel : public engine::Behaviour {
    ENGINE_COMPONENT(, CollectionPanel)

  public:
    engine::Ref<engine::Text> numberText;
    engine::Ref<CollectibleButton> collectibleButtonTemplate;
    engine::Ref<engine::RectTransform> collectibleButtonsParent;
    // Scene data: the grid of the buttons (columns and the distance between centres).
    int columns = 3;
    float spacing = 300.0f;

    // One button per collectible, in list order, laid out in the grid.
    void makeButtons();
    void UpdateTitleBar();

  protected:
    void onEnable() override;
    void onDisable() override;
};

// The panel "CollectibleDescriptionPanel": how a locked item unlocks.
class CollectibleDescriptionPanel : public engine::Behaviour {
    ENGINE_COMPONENT(, CollectibleDescriptionPanel)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(setPanelContext),
                    ENGINE_MESSAGE(panelWillMoveIn))

  public:
    engine::Ref<engine::Text> description;

    void setPanelContext(const engine::Value& context);
    void updateDescription(const Collectible& collectible);
    void panelWillMoveIn() {}
};

// Shows the selected collectible's icon on its own vector image.
class DisplayCollectible : public engine::Behaviour {
    ENGINE_COMPONENT(, DisplayCollectible)

  public:
    void CollectibleWasSelected(const engine::Value& note);
    void ChangeCollectible(const std::string& icon);

  protected:
    void onEnable() override;
    void onDisable() override;
};
