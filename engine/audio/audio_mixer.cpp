/*
 * Keeps a tree of volume groups and drives them through named decibel parameters. Setting a
 * parameter converts decibels to a linear volume and stores it in the group, which then has the
 * sources holding voices send their gains again. Those gains are computed by multiplying the
 * volumes from the source's group up to the root.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"

namespace engine {

// A value that is not finite silences the group. The comparison uses the clamped value, so setting
// 1.5 on a group at 1 sends nothing.
void AudioMixerGroup::setVolume(float volume) {
    const float clamped = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (clamped == volume_) return;
    volume_ = clamped;
    // The new volume must be stored by now, since the sources read it back through
    // effectiveVolume().
    AudioSource::refreshAll();
}

// Computed on each call, not cached: a group at 0.5 under a master at 0.5 gives 0.25, and a zero
// anywhere up the chain silences it.
float AudioMixerGroup::effectiveVolume() const {
    float v = volume_;
    for (const AudioMixerGroup* g = parent_.get(); g != nullptr; g = g->parent_.get())
        v *= g->volume_;
    return v;
}

AudioMixer::AudioMixer(std::string name)
    : name_(std::move(name)), master_(std::make_shared<AudioMixerGroup>("Master", nullptr)) {
    // The master is listed too, so searches can find it, and it comes first.
    groups_.push_back(master_);
}

AudioMixerGroup::Ptr AudioMixer::createGroup(std::string name, AudioMixerGroup::Ptr parent) {
    auto group =
        std::make_shared<AudioMixerGroup>(std::move(name), parent ? std::move(parent) : master_);
    groups_.push_back(group);
    return group;
}

std::string AudioMixer::path(const AudioMixerGroup& group) const {
    std::string p = group.name();
    for (const AudioMixerGroup* g = group.parent().get(); g != nullptr; g = g->parent().get())
        p = g->name() + "/" + p;
    return p;
}

// A plain substring match: "Music" finds "Master/Music" and also "Master/Music/Layer".
std::vector<AudioMixerGroup::Ptr> AudioMixer::findMatchingGroups(std::string_view subPath) const {
    std::vector<AudioMixerGroup::Ptr> found;
    for (const auto& g : groups_) {
        if (path(*g).find(subPath) != std::string::npos) found.push_back(g);
    }
    return found;
}

// Exposing a name again replaces its group and its stored value. The group's volume stays as it is
// until setFloat is called.
void AudioMixer::exposeVolume(std::string parameter, AudioMixerGroup::Ptr group) {
    exposed_[std::move(parameter)] = Exposed{std::move(group), 0.0f};
}

// Also false, with nothing changed, for a value that is not finite.
bool AudioMixer::setFloat(std::string_view parameter, float decibels) {
    auto it = exposed_.find(parameter);
    if (it == exposed_.end() || !std::isfinite(decibels)) return false;
    it->second.decibels = std::min(decibels, 0.0f);
    // A drop of 20 dB divides the volume by ten: -20 gives 0.1 and about -6.02 gives 0.5. At -80
    // the formula would still leave 0.0001, so silence is set explicitly.
    const float linear = decibels <= -80.0f ? 0.0f : std::pow(10.0f, it->second.decibels / 20.0f);
    if (it->second.group) it->second.group->setVolume(linear);
    return true;
}

bool AudioMixer::getFloat(std::string_view parameter, float& value) const {
    auto it = exposed_.find(parameter);
    if (it == exposed_.end()) return false;
    value = it->second.decibels;
    return true;
}

bool AudioMixer::clearFloat(std::string_view parameter) {
    return setFloat(parameter, 0.0f);
}

}  // namespace engine
