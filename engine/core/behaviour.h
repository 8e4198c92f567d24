#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {

// A component with an enabled flag and routines. Disabling it stops its callbacks
// (onDisable, no update) but not its routines; deactivating its object or destroying
// it ends them.
class Behaviour : public Component {
  public:
    using ThisComponent = Behaviour;

    Behaviour() { behaviour_ = true; }
    Behaviour(const Behaviour& other) : Component(other) { behaviour_ = true; }
    Behaviour& operator=(const Behaviour&) { return *this; }
    ~Behaviour() override;

    static std::string_view staticTypeName() { return "engine.Behaviour"; }
    std::string_view typeName() const override { return staticTypeName(); }

    bool enabled() const { return enabledSelf(); }
    void setEnabled(bool enabled) { setEnabledFlag(enabled); }
    // Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Runs the routine's first step inside this call and returns its handle. A host
    // whose object is not active in the hierarchy cannot start one: a warning is
    // logged, the routine never runs, the handle is none.
    RoutineHandle startRoutine(Routine routine);
    // Ends a routine of this host; it never resumes. Unknown or ended handles are ignored.
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();
    // Number of this host's routines that are still running.
    std::size_t routineCount() const;

    // Calls this component's own operation by name (ENGINE_MESSAGES) after `seconds`
    // of game time, in a routine: no earlier than the next frame's routine step.
    void invoke(std::string_view operation, double seconds);
    // Cancels pending invokes of that operation, or all of them.
    void cancelInvoke(std::string_view operation);
    void cancelInvoke();
    bool isInvoking(std::string_view operation) const;
    bool isInvoking() const;

  private:
    friend class RoutineScheduler;
    friend class Runtime;

    struct PendingInvoke {
        std::string operation;
        RoutineHandle routine;
    };
    Routine invokeAfter(std::string operation, double seconds);

    std::vector<RoutineRecord*> routines_;
    std::vector<PendingInvoke> invokes_;
};

}  // namespace engine
