/*
 * Turns clicks into requests to play a sound, posted as notifications so that these components
 * need no reference to the sound controller. The button variant looks up its button once at start
 * and disables itself when there is none.
 */
#include "framework/presentation/sound/sound_event_player.h"

#include "engine/core/game_object.h"
#include "engine/core/value.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"

void SoundEventPlayer::playSound() {
    NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                    engine::Value(soundKey));
}

void SoundOnClick::onPointerClick() {
    playSound();
}

void SoundOnClickButton::start() {
    myButton = getComponent<engine::Button>();
    if (!myButton) {
        ZDebug::LogError(
            "[SoundOnClickButton] Could not find a Button component on SceneObject named '" +
            gameObject()->name() + "'");
        setEnabled(false);
    }
}

void SoundOnClickButton::onPointerClick() {
    // A button that is not interactable stays silent.
    if (myButton && myButton->interactable()) playSound();
}
