#pragma once

// Test support: a boot item that records its calls with their frames and completes its
// bootstrap after a set number of frames (never, when negative); its completion pass
// completes at once.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "framework/core/lifecycle/bootable_behaviour.h"
#include "framework/presentation/animation/animation_helper.h"

class ScriptedBootItem : public BootableBehaviour {
    ENGINE_COMPONENT(, ScriptedBootItem)

  public:
    struct Call {
        std::string what;
        std::int64_t frame;
        friend bool operator==(const Call&, const Call&) = default;
        friend std::ostream& operator<<(std::ostream& out, const Call& c) {
            return out << c.what << "@" << c.frame;
        }
    };

    std::vector<Call>* calls = nullptr;
    int bootstrapDelay = 0;

    void bootstrap(Completion completion) override {
        if (calls) calls->push_back({name() + ".bootstrap", engine::Time::frameCount()});
        if (bootstrapDelay < 0) return;
        if (bootstrapDelay == 0) {
            completion();
        } else {
            AnimationHelper::playAfterFrames(this, bootstrapDelay, completion);
        }
    }
    void bootstrapDidComplete(Completion completion) override {
        if (calls) calls->push_back({name() + ".complete", engine::Time::frameCount()});
        completion();
    }
};
