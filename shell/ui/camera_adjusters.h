#pragma once

#include "engine/core/behaviour.h"

// Fits an orthographic camera to the screen's shape when the component starts.
class CameraAdjuster : public engine::Behaviour {
    ENGINE_COMPONENT(, CameraAdjuster)

  public:
    float minimumWidth = 18.0f;
    float defaultOrthographicSize = 16.0f;
    float wideScreenOrthoSize = 13.0f;

  protected:
    void start() override;
};

class GameCameraAdjuster : public engine::Behaviour {
    ENGINE_COMPONENT(, GameCameraAdjuster)

  public:
    float OrthographicSizeNormal = 17.0f;
    float OrthographicSizeSuperThin = 20.0f;

  protected:
    void start() override;
};

// Hides its object unless "QABuild" is on and showInDevBuild is set.
class EditorOnly : public engine::Behaviour {
    ENGINE_COMPONENT(, EditorOnly)

  public:
    bool showInDevBuild = false;

  protected:
    void start() override;
};

// An arrangement used while building scenes: never seen at run time.
class Workspace : public engine::Behaviour {
    ENGINE_COMPONENT(, Workspace)

  protected:
    void awake() override;
    void start() override;
};

// Developer test buttons.
class ButtonTestScript : public engine::Behaviour {
    ENGINE_COMPONENT(, ButtonTestScript)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(MyButtonWasClicked))

  public:
    void MyButtonWasClicked();
};

class ButtonTestOtherScript : public engine::Behaviour {
    ENGINE_COMPONENT(, ButtonTestOtherScript)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(MyButtonWasAlsoClicked))

  public:
    void MyButtonWasAlsoClicked();
};

class MyTestingPanelScript : public engine::Behaviour {
    ENGINE_COMPONENT(, MyTestingPanelScript)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(MyButtonWasClicked))

  public:
    void MyButtonWasClicked();
};

class MyOtherTestingPanelScript : public engine::Behaviour {
    ENGINE_COMPONENT(, MyOtherTestingPanelScript)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(MyButtonWasClicked))

  public:
    void MyButtonWasClicked();
};
