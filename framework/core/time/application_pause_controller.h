#pragma once

#include <vector>

#include "engine/core/object.h"
#include "framework/core/lifecycle/i_pauseable.h"
#include "framework/core/util/singleton_behaviour.h"

// Hears the platform's pause, resume and quit events. Going to the background or quitting
// runs the leave path: the time controller, then the registered IPauseable listeners in
// registration order (prepareForPause), then the player's state is saved. Coming back runs
// the resume path: the time controller, then the listeners (appDidReturnFromPause).
// Every event is ignored until the shell reports that booting is complete; that report
// runs the resume path once.
class ApplicationPauseController : public SingletonBehaviour<ApplicationPauseController> {
    ENGINE_COMPONENT(, ApplicationPauseController)

  public:
    ApplicationPauseController() { thingsToPause.reserve(8); }
    // A copy starts with no listeners of its own.
    ApplicationPauseController(const ApplicationPauseController& other)
        : SingletonBehaviour<ApplicationPauseController>(other) {}

    struct Registration {
        IPauseable* item = nullptr;
        // The item's handle when it is an engine object: a destroyed one is skipped.
        engine::ObjectHandle handle;
    };
    std::vector<Registration> thingsToPause;
    bool appDidBoot = false;

    // Appends the item (repeats are not checked); nothing without a controller.
    static void registerForPauses(IPauseable* item);
    // Removes the item's first registration.
    static void deregisterForPauses(IPauseable* item);

    void appDidCompleteBooting();

  protected:
    void onApplicationPause(bool paused) override;
    void onApplicationQuit() override;

  private:
    void prepareToGoAway();
    void refreshFromAway();
    // The live listeners, a copy, so that a listener may (de)register while told.
    std::vector<IPauseable*> liveItems() const;
};
