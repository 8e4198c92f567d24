#pragma once

// An item that wants a clock value now and then: the time controller feeds it the real
// or the game clock in whole seconds, one registered item at a time in turn.
class ISequenceable {
  public:
    // Leaves the time controller's lists, so that a destroyed item is never fed.
    virtual ~ISequenceable();

    virtual bool requiresRealTime() = 0;
    virtual void setTicks(int ticks) = 0;
};
