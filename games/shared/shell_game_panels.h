#pragma once

namespace engine {
class GameObject;
}  // namespace engine

// The shell's panels that a game scene carries under its own interface root: the
// collection ("CollectionPanel" with its button template and grid, and
// "CollectibleDescriptionPanel") and the challenges ("ChallengesPanel" and
// "ChallengeDescriptionPanel"), drawn with the shell's vector images (tuning values for
// the 1080 x 1920 layout).
namespace Tovin::ShellGamePanels {

void buildCollectionPanels(engine::GameObject* ui);
void buildChallengePanels(engine::GameObject* ui);

}  // namespace Tovin::ShellGamePanels
