/*
 * Boots the sound controller if one exists and, in either case, calls the completion on the next
 * frame so the chain continues.
 */
#include "framework/presentation/sound/sound_booter.h"

#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/sound/sound_controller.h"

void SoundBooter::bootstrap(Completion completion) {
    if (SoundController* controller = SoundController::instance()) controller->bootstrap();
    AnimationHelper::playOnNextFrame(this, [completion = std::move(completion)] {
        if (completion) completion();
    });
}
