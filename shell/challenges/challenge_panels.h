#pragma once

#include <map>
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/core/value.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "framework/core/util/singleton_behaviour.h"
#include "shell/challenges/challenge_manager.h"

// One numbered button of the challenge list.
class ChallengeButton : public engine::Behaviour {
    ENGINE_COMPONENT(, ChallengeButton)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(ShowChallenge))

  public:
    // Scene data; the labels may be absent.
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Text> numberText;
    engine::Ref<engine::GameObject> completedIndicator;
    engine::Ref<engine::Button> button;

    std::shared_ptr<Challenge> challenge;

    // challenge none keeps the one it has (a refresh); a number of 0 or less keeps the
    // number shown. A completed challenge cannot be pressed.
    void Initialise(int challengeNum, std::shared_ptr<Challenge> newChallenge);
    // Bound to the button's press.
    void ShowChallenge();
};

// The challenge list on the panel "ChallengesPanel": one button per challenge that is not
// disabled, made at the first move-in, and the count of completed ones.
class ChallengeUI : public SingletonBehaviour<ChallengeUI> {
    ENGINE_COMPONENT(, ChallengeUI)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(HideChallenge))

  public:
    // Scene data: the template (kept inactive) and the parent of the copies.
    engine::Ref<ChallengeButton> buttonTemplate;
    engine::Ref<engine::Transform> buttonParent;
    engine::Ref<engine::Text> progressCountText;
    // Scene data: the distance between two buttons of the list, downwards.
    float buttonSpacing = 150.0f;

    bool initialised = false;
    std::map<const Challenge*, engine::Ref<ChallengeButton>> buttonsByChallenge;

    void panelWillMoveIn();
    void ChallengeCompleted(const engine::Value& challengeObject);
    void ShowChallenge(const std::shared_ptr<Challenge>& challenge);
    void HideChallenge();

  protected:
    void awake() override;
};

// The description panel "ChallengeDescriptionPanel": the previewed challenge's text with
// its goal values, and the start of the challenge.
class ChallengeDescriptionUI : public engine::Behaviour {
    ENGINE_COMPONENT(, ChallengeDescriptionUI)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(panelWillMoveOut), ENGINE_MESSAGE(StartChallenge),
                    ENGINE_MESSAGE(ReturnToChallengeMenu))

  public:
    static inline std::shared_ptr<Challenge> previewedChallenge;

    engine::Ref<engine::Text> description;
    // True for one second after a start, so that the board reset of the move-out does not
    // stop the challenge that is starting.
    bool suppressStopChallenge = false;

    void panelWillMoveIn();
    void panelWillMoveOut();
    void ReturnToChallengeMenu();
    void StartChallenge();
};
