#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/ref.h"
#include "framework/core/util/singleton_behaviour.h"

namespace Skerrowin {

// The game's music: stems that all play looped at once from the scene's start, one of
// them audible; each new level cross-fades over 2 seconds to the next stem of a sequence
// in which no stem follows itself. Also routes the sound manager's effects and music
// through the game's mixer and fades the music level in and out with the music switch.
class SkerrowinSound : public SingletonBehaviour<SkerrowinSound> {
    ENGINE_COMPONENT(Skerrowin, SkerrowinSound)

  public:
    static constexpr std::string_view kSfxParameter = "sfx volume";
    static constexpr std::string_view kMusicParameter = "music volume";
    static constexpr float kStemFade = 2.0f;
    static constexpr float kMusicFade = 1.0f;

    // Scene data.
    std::shared_ptr<engine::AudioMixer> mixer;
    engine::AudioMixerGroup::Ptr sfxGroup;
    engine::AudioMixerGroup::Ptr musicGroup;
    float sfxOnDB = 0.0f;
    float musicOnDB = 0.0f;
    std::vector<engine::Ref<engine::AudioSource>> musicSources;

    // State.
    std::vector<int> sourceSequence;
    int currSource = 0;
    int currIndex = 0;

    static float DecibelsToLinear(float decibels);
    static float LinearToDecibels(float linearVolume);
    static void ResetSound();
    void FadeMusicToLevel(float linearVolume);
    void NextLevel();
    void GenerateSequence();

  protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

  private:
    void fadeSource(int index, float from, float to);
    engine::AudioMixerGroup::Ptr previousSfx_;
    engine::AudioMixerGroup::Ptr previousMusic_;
};

}  // namespace Skerrowin
