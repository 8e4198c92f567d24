/*
 * Switches its own listener off before counting instances and on again only if it is the sole one,
 * so a duplicate is destroyed with its listener disabled.
 */
#include "framework/presentation/sound/persistent_listener.h"

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"

void PersistentListener::awake() {
    if (engine::AudioListener* ears = listener.get()) ears->setEnabled(false);
    if (engine::findObjectsOfType<PersistentListener>().size() > 1) {
        engine::destroyImmediate(gameObject());
        return;
    }
    if (engine::AudioListener* ears = listener.get()) ears->setEnabled(true);
    if (engine::SceneManager* scenes = engine::SceneManager::current())
        scenes->dontDestroyOnLoad(gameObject());
}
