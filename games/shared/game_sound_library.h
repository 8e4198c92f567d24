#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "framework/presentation/sound/sound_library.h"

// A game scene's sounds, played by key through the sound manager: when it starts, its
// events join the sound manager's library (keys the library already has are left alone);
// when it goes, the keys it added leave again. Without a sound manager it does nothing.
class GameSoundLibrary : public engine::Behaviour {
    ENGINE_COMPONENT(, GameSoundLibrary)

  public:
    engine::Ref<SoundLibrary> library;

    // A sound event of that key playing the file below assets/sound/. A missing or bad
    // file is logged; the event then has no clip and plays nothing.
    static SoundEvent soundEvent(std::string_view key, std::string_view file);

  protected:
    void start() override;
    void onDestroy() override;

  private:
    std::vector<std::string> added_;
};
