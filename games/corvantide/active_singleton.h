#pragma once

#include "engine/core/game_object.h"

namespace Corvantide {

// The one T of the loaded scenes when its object is active, else nullptr: the answer of
// engine::findObjectOfType<T>() for a class of which the game keeps one, read through the
// singleton's cache, so that code asking on a spawn, a hit or a pickup walks no scene.
template <class T>
T* activeSingleton() {
    T* found = T::find();
    if (found == nullptr || found->isDestroyed() || !found->gameObject()->activeInHierarchy())
        return nullptr;
    return found;
}

}  // namespace Corvantide
