#pragma once

#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "framework/presentation/sound/sound_library.h"
#include "games/shared/game_sound_library.h"

// The tunnel shooter's effects: the star field behind the tube, the pooled explosion and
// hit effects, and the sounds of every key the game posts.
namespace Corvantide {

// Files the game's effect templates with the scene's object factory when it starts (so
// that CorvantideControl::ExplosionOnTransform finds them by name), and takes them out
// again when it goes. Without a factory in the loaded scenes (a game scene run on its
// own) it adds one to its object.
class EffectTemplates : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, EffectTemplates)

  public:
    std::vector<engine::Ref<engine::GameObject>> deathExplosions;
    std::vector<engine::Ref<engine::GameObject>> hitEffects;

  protected:
    void start() override;
    void onDestroy() override;
};

namespace Effects {

// Every sound key the game posts, each with its file under assets/sound/.
struct SoundFile {
    std::string_view key;
    std::string_view file;
};
const std::vector<SoundFile>& soundFiles();

// Builds the star field, the decorations (some pinned to the game camera's view), the
// ship's spray (under the scene's "Player", when it is already built), the effect
// templates (given to that ship as its death explosions when it has none) and the sound
// library into the scene.
void buildEffects(engine::Scene& scene, engine::Camera* camera);

// The templates that buildEffects made in this scene (empty before it ran): explosions for
// deaths, sparks for hits that do not kill.
std::vector<engine::Ref<engine::GameObject>> deathExplosionTemplates(engine::Scene& scene);
std::vector<engine::Ref<engine::GameObject>> hitEffectTemplates(engine::Scene& scene);

}  // namespace Effects

}  // namespace Corvantide
