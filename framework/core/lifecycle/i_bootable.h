#pragma once

#include <functional>

// The start-up contract of a boot item. An item calls each completion it is given
// exactly once, inside the call or later on the main thread; until it does, the chain
// it stands in waits.
class IBootable {
  public:
    using Completion = std::function<void()>;

    virtual ~IBootable() = default;

    // Starts the item's boot work.
    virtual void bootstrap(Completion completion) = 0;
    // The item's part of the completion pass.
    virtual void bootstrapDidComplete(Completion completion) = 0;
    // Whether the completion pass calls bootstrapDidComplete on this item.
    virtual bool shouldCallBootstrapDidComplete() = 0;
};
