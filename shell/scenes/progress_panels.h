#pragma once

#include "engine/core/game_object.h"

// The shell's progress panels as a game scene holds them, on the game's panel canvas:
// the collection ("CollectionPanel" with its button template, "CollectibleDescriptionPanel")
// and the challenges ("ChallengesPanel" with its button template,
// "ChallengeDescriptionPanel" with its start button), each with its task for the autotest
// bot.
namespace ProgressPanels {

void buildCollectionPanels(engine::GameObject* ui);
void buildChallengePanels(engine::GameObject* ui);

}  // namespace ProgressPanels
