#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/ref.h"
#include "framework/core/util/singleton_behaviour.h"

namespace Corvantide {

// The game's sound: routes the sound manager's effects and music through the game's mixer,
// keeps the effects and music volumes (stored preferences, mixer parameters in decibels)
// and plays the layered soundtrack: one layer audible at a time, each new level
// crossfading to the next layer of a sequence in which no layer follows itself.
class CorvantideSound : public SingletonBehaviour<CorvantideSound> {
    ENGINE_COMPONENT(Corvantide, CorvantideSound)

  public:
    static constexpr std::string_view kSfxVolumeKey = "corvantide sfx volume";
    static constexpr std::string_view kMusicVolumeKey = "corvantide music volume";
    static constexpr std::string_view kSfxParameter = "sfx volume";
    static constexpr std::string_view kMusicParameter = "music volume";

    // Scene data.
    std::shared_ptr<engine::AudioMixer> mixer;
    engine::AudioMixerGroup::Ptr sfxGroup;
    engine::AudioMixerGroup::Ptr musicGroup;
    std::vector<engine::Ref<engine::AudioSource>> musicSources;
    // The fade time when no tunnel manager is in the scene.
    float fallbackFadeDuration = 2.5f;

    std::vector<int> sourceSequence;
    int currSource = 0;
    int currIndex = 0;

    // Both mixer parameters from the stored volumes; the sound and music switches stay as
    // the player left them.
    static void ResetSound();
    void GenerateSequence();
    void NextLevel();
    // -80 for exactly 0, else 20 log10(v).
    static float LinearToDecibels(float linearVolume);
    static float sfxVolume();
    static void setSfxVolume(float value);
    static float musicVolume();
    static void setMusicVolume(float value);

  protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

  private:
    float fadeDuration() const;
    void fadeIn();
    void fadeOut(int layer);
};

}  // namespace Corvantide
