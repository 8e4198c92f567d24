/*
 * Sizes cameras from the screen's width-to-height ratio, hides development objects and logs test
 * clicks. Both camera adjusters need a camera on their own object and run once, in start, so later
 * changes of screen shape are not followed.
 */
#include "shell/ui/camera_adjusters.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"

namespace {
// A height of zero gives 1.0 instead of a division by zero.
float screenAspect() {
    const int h = engine::Screen::height();
    return h > 0 ? static_cast<float>(engine::Screen::width()) / static_cast<float>(h) : 1.0f;
}
}  // namespace

void CameraAdjuster::start() {
    const float aspect = screenAspect();
    engine::Camera* camera = gameObject()->getComponent<engine::Camera>();
    if (camera == nullptr) return;
    if (aspect > 1.0f) {
        camera->setOrthographicSize(wideScreenOrthoSize);
    } else if (minimumWidth > aspect * defaultOrthographicSize * 2.0f) {
        // Orthographic size is half the visible height, so the visible width is aspect * size * 2.
        // With the default fields and aspect 0.5, size 16 shows 16 units, under 18, so the size
        // becomes ceil(18 / 0.5 * 0.5) = 18. Screens already wide enough keep the camera's own
        // size.
        camera->setOrthographicSize(std::ceil(minimumWidth / aspect * 0.5f));
    }
}

void GameCameraAdjuster::start() {
    engine::Camera* camera = gameObject()->getComponent<engine::Camera>();
    if (camera == nullptr) return;
    // The limit is 9 / 16: a 1080 x 1920 screen gets the normal size, a 1080 x 2400 one (0.45) the
    // super thin size.
    camera->setOrthographicSize(screenAspect() < 0.5625f ? OrthographicSizeSuperThin
                                                         : OrthographicSizeNormal);
}

void EditorOnly::start() {
    gameObject()->setActive(false);
    if (showInDevBuild && EnvironmentController::boolForKey("QABuild"))
        gameObject()->setActive(true);
}

void Workspace::awake() {
    gameObject()->setActive(false);
}
// Repeats the step from awake, so an object switched on before start runs is hidden again.
void Workspace::start() {
    gameObject()->setActive(false);
}

void ButtonTestScript::MyButtonWasClicked() {
    ZDebug::LogGreen("[ButtonTest] click!");
}
void ButtonTestOtherScript::MyButtonWasAlsoClicked() {
    ZDebug::LogGreen("[ButtonTest] clickity!");
}
void MyTestingPanelScript::MyButtonWasClicked() {
    ZDebug::LogGreen("[ButtonTest] click!");
}
void MyOtherTestingPanelScript::MyButtonWasClicked() {
    ZDebug::LogYellow("[ButtonTest] clickity!");
}
