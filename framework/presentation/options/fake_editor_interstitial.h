#pragma once

#include "engine/core/behaviour.h"

// The button of the substitute panel "FakeEditorInterstitial", shown in place of a
// full-screen advertisement: pressing it counts the advertisement as shown.
class FakeEditorInterstitial : public engine::Behaviour {
    ENGINE_COMPONENT(, FakeEditorInterstitial)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(wasPressed))

  public:
    void wasPressed();
};
