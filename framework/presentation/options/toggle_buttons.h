#pragma once

#include <functional>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

// A player toggle of the options panel: an on icon and an off icon, refreshed when the
// button is enabled and after each press; a press flips the setting, then refreshes.
// Each subclass binds "buttonWasPressed" in its own message table.
class ToggleButton : public engine::Behaviour {
  public:
    void buttonWasPressed();
    void updateDisplay();

  protected:
    void onEnable() override { updateDisplay(); }
    virtual bool isOn() const = 0;
    virtual void toggle() = 0;
    virtual engine::GameObject* onIcon() const = 0;
    virtual engine::GameObject* offIcon() const = 0;
};

// Music, kept by the sound controller under "QXV_music_is_on".
class MusicButton : public ToggleButton {
    ENGINE_COMPONENT(, MusicButton)
    ENGINE_MESSAGES(ToggleButton, ENGINE_MESSAGE(buttonWasPressed))

  public:
    engine::Ref<engine::GameObject> musicIsOn;
    engine::Ref<engine::GameObject> musicIsOff;

  protected:
    bool isOn() const override;
    void toggle() override;
    engine::GameObject* onIcon() const override { return musicIsOn.get(); }
    engine::GameObject* offIcon() const override { return musicIsOff.get(); }
};

// Sound effects, kept by the sound controller under "QXV_sound_is_on".
class SoundButton : public ToggleButton {
    ENGINE_COMPONENT(, SoundButton)
    ENGINE_MESSAGES(ToggleButton, ENGINE_MESSAGE(buttonWasPressed))

  public:
    engine::Ref<engine::GameObject> soundIsOn;
    engine::Ref<engine::GameObject> soundIsOff;

  protected:
    bool isOn() const override;
    void toggle() override;
    engine::GameObject* onIcon() const override { return soundIsOn.get(); }
    engine::GameObject* offIcon() const override { return soundIsOff.get(); }
};

// Vibration, kept by TactileController under "QXV_vibrate_is_on".
class VibrateButton : public ToggleButton {
    ENGINE_COMPONENT(, VibrateButton)
    ENGINE_MESSAGES(ToggleButton, ENGINE_MESSAGE(buttonWasPressed))

  public:
    engine::Ref<engine::GameObject> vibrateIsOn;
    engine::Ref<engine::GameObject> vibrateIsOff;

  protected:
    bool isOn() const override;
    void toggle() override;
    engine::GameObject* onIcon() const override { return vibrateIsOn.get(); }
    engine::GameObject* offIcon() const override { return vibrateIsOff.get(); }
};

// Power saving: the player-state boolean "ps" (missing: off), applied to the frame pacing
// at once when toggled (nothing applies it at start-up).
class PowerSavingButton : public ToggleButton {
    ENGINE_COMPONENT(, PowerSavingButton)
    ENGINE_MESSAGES(ToggleButton, ENGINE_MESSAGE(buttonWasPressed))

  public:
    engine::Ref<engine::GameObject> powerSavingIsOnIcon;
    engine::Ref<engine::GameObject> powerSavingIsOffIcon;

    static bool powerSavingIsOn();
    static void togglePowerSaving();
    // On: vertical-sync count 2 and 30 frames a second; off: 1 and 60.
    static void applyPowerSavingSetting();

  protected:
    bool isOn() const override { return powerSavingIsOn(); }
    void toggle() override { togglePowerSaving(); }
    engine::GameObject* onIcon() const override { return powerSavingIsOnIcon.get(); }
    engine::GameObject* offIcon() const override { return powerSavingIsOffIcon.get(); }
};

// Screen shake, kept by the camera shake under "QXV_shake_is_on"; shows on only when a
// camera shake is active in the loaded scenes (looked for when the button starts).
class ShakeButton : public ToggleButton {
    ENGINE_COMPONENT(, ShakeButton)
    ENGINE_MESSAGES(ToggleButton, ENGINE_MESSAGE(buttonWasPressed))

  public:
    static constexpr const char* shakeKey = "QXV_shake_is_on";

    engine::Ref<engine::GameObject> shakeIsOn;
    engine::Ref<engine::GameObject> shakeIsOff;
    bool shakeAvailable = false;

    // The camera shake's setting and whether one is active, as the camera-shake module
    // answers them. Until it installs its own, the setting is read and flipped in the
    // preference store (1 on, anything else off, missing on) and no shake is available.
    static inline std::function<bool()> isShakeOn;
    static inline std::function<void()> toggleShake;
    static inline std::function<bool()> activeShakeExists;

    static bool shakeSettingIsOn();
    static void flipShakeSetting();

  protected:
    void start() override;
    bool isOn() const override;
    void toggle() override;
    engine::GameObject* onIcon() const override { return shakeIsOn.get(); }
    engine::GameObject* offIcon() const override { return shakeIsOff.get(); }
};
