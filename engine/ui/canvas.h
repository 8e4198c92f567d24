#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"

namespace engine {

class Camera;
class RectTransform;

enum class RenderMode {
    // Drawn over everything; the canvas rectangle is the screen, in pixels.
    ScreenSpaceOverlay,
    // Placed `planeDistance` in front of the world camera, filling its view; without a
    // camera it behaves as an overlay.
    ScreenSpaceCamera,
    // An object in the world like any other; its rectangle is left to the scene.
    WorldSpace,
};

// The root of a user interface. A root canvas in a screen-space mode drives its own
// RectTransform (which the scene adds with it): both anchors at (0, 0), pivot in the
// middle, size = screen size / scale factor, and its Transform so that one canvas unit
// covers `scaleFactor` screen pixels. In overlay mode world space is screen space: the
// canvas centre stands at (width / 2, height / 2, 0) and world positions of elements are
// screen pixels. The canvas follows the screen and the camera when it is enabled, in
// each late-frame step and on forceUpdateCanvases(). A canvas under another enabled
// canvas is nested: it takes the root's mode and scale and is laid out like any element.
class Canvas : public Behaviour {
    ENGINE_COMPONENT(engine, Canvas)

  public:
    RenderMode renderMode() const;
    void setRenderMode(RenderMode mode);
    // Order among root canvases when drawn (higher is drawn later, above).
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order) { sortingOrder_ = order; }
    // The camera of screen-space camera mode (also answered in the other modes).
    Camera* worldCamera() const;
    void setWorldCamera(Camera* camera);
    float planeDistance() const { return planeDistance_; }
    void setPlaneDistance(float distance);

    // Screen pixels per canvas unit: the CanvasScaler's on a root screen-space canvas
    // that has an enabled one, the root's for a nested canvas, else the value set here.
    float scaleFactor() const;
    // Must be finite and above 0; other values are refused with a warning.
    void setScaleFactor(float factor);

    bool isRootCanvas() const;
    // The outermost enabled canvas at or above this one (this one when there is none).
    Canvas* rootCanvas() const;
    RectTransform* rectTransform() const;

    // Applies the screen layout now (root screen-space canvases only).
    void refresh();
    // refresh() on every enabled canvas.
    static void forceUpdateCanvases();

  protected:
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

  private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    int sortingOrder_ = 0;
    Ref<Camera> worldCamera_;
    float planeDistance_ = 100.0f;
    float scaleFactor_ = 1.0f;
    bool warnedNoRect_ = false;
};

}  // namespace engine
