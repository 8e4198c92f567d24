/*
 * Keeps the scene name only in the label's text, so what setScene writes is what a later press
 * sends; without a label both methods log an error and do nothing else.
 */
#include "shell/flow/scene_load_button.h"

#include "framework/core/log/zdebug.h"

void SceneLoadButton::setScene(const std::string& name) {
    if (engine::Text* label = nameLabel.get()) {
        label->setText(name);
    } else {
        ZDebug::LogError("[SceneLoadButton] No name label on " + gameObject()->name(), this);
    }
}

void SceneLoadButton::buttonWasPressed() {
    engine::Text* label = nameLabel.get();
    if (label == nullptr) {
        ZDebug::LogError("[SceneLoadButton] No name label on " + gameObject()->name(), this);
        return;
    }
    sendMessageUpwards("sceneButtonWasPressed", engine::Value(label->text()));
}
