/*
 * Both passes finish inside the call, and an empty completion is skipped.
 */
#include "framework/core/lifecycle/bootable_behaviour.h"

void BootableBehaviour::bootstrap(Completion completion) {
    if (completion) completion();
}

void BootableBehaviour::bootstrapDidComplete(Completion completion) {
    if (completion) completion();
}
