#pragma once

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

// The shell's outreach in the framework scene: the cross-promotion feed and controller,
// rate-me and share, the more-games, interstitial and share panels under the menu, and
// the banner strip at the bottom of the menu canvas.
namespace OutreachScene {

struct BootItems {
    engine::GameObject* rateMe = nullptr;
    engine::GameObject* moreGames = nullptr;
};

// Adds the services to the scene and the panels under menuRoot; returns the boot items
// for the post-configuration chain.
BootItems build(engine::Scene& scene, engine::GameObject* menuRoot);

}  // namespace OutreachScene
