#pragma once

// A listener of the application's trips to the background, told by the
// ApplicationPauseController on the way out and on the way back.
class IPauseable {
  public:
    virtual ~IPauseable() = default;

    virtual void prepareForPause() = 0;
    virtual void appDidReturnFromPause() = 0;
};
