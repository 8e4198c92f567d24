#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// An output group of a mixer: a volume that multiplies the volumes of the sources sent
// to it and of its child groups.
class AudioMixerGroup {
  public:
    using Ptr = std::shared_ptr<AudioMixerGroup>;

    AudioMixerGroup(std::string name, Ptr parent)
        : name_(std::move(name)), parent_(std::move(parent)) {}

    const std::string& name() const { return name_; }
    const Ptr& parent() const { return parent_; }
    // Linear volume, 0 to 1 (clamped); changing it updates the sources that play into it.
    float volume() const { return volume_; }
    void setVolume(float volume);
    // This group's volume times its parents'.
    float effectiveVolume() const;

  private:
    std::string name_;
    Ptr parent_;
    float volume_ = 1.0f;
};

// Groups under a "Master" group, and float parameters exposed by name. An exposed
// parameter drives a group's volume in decibels (0 dB full and the most, -80 dB and
// below silent).
class AudioMixer {
  public:
    explicit AudioMixer(std::string name = "Mixer");

    const std::string& name() const { return name_; }
    const AudioMixerGroup::Ptr& master() const { return master_; }
    // A new group under `parent` (the master when none).
    AudioMixerGroup::Ptr createGroup(std::string name, AudioMixerGroup::Ptr parent = nullptr);
    // Groups whose path ("Master/Music/Layer") contains the text, in creation order;
    // every group for an empty text.
    std::vector<AudioMixerGroup::Ptr> findMatchingGroups(std::string_view subPath) const;

    void exposeVolume(std::string parameter, AudioMixerGroup::Ptr group);
    // False for a name that is not exposed.
    bool setFloat(std::string_view parameter, float decibels);
    // False (value untouched) for a name that is not exposed.
    bool getFloat(std::string_view parameter, float& value) const;
    // Back to 0 dB; false for a name that is not exposed.
    bool clearFloat(std::string_view parameter);

  private:
    std::string path(const AudioMixerGroup& group) const;

    std::string name_;
    AudioMixerGroup::Ptr master_;
    std::vector<AudioMixerGroup::Ptr> groups_;
    struct Exposed {
        AudioMixerGroup::Ptr group;
        float decibels = 0.0f;
    };
    std::map<std::string, Exposed, std::less<>> exposed_;
};

}  // namespace engine
