#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "framework/core/util/singleton_behaviour.h"

namespace engine {
class Camera;
class Text;
}  // namespace engine

// Shares the game's share picture with a text through the platform's share sheet, and
// captures a camera or the screen into the same file, "ShareImage.png" in the data folder.
class ShareController : public SingletonBehaviour<ShareController> {
    ENGINE_COMPONENT(, ShareController)

  public:
    static constexpr const char* captureFilename = "ShareImage.png";
    using Completion = std::function<void(bool success)>;

    static void ShareScreenshot(const std::string& shareText);
    static bool IsSupportedPlatform();
    static void CaptureScreenshot(Completion completion);
    static void CaptureScreenshot(engine::Camera* camera, Completion completion);
    static void CaptureScreenshot(engine::Camera* camera, int width, int height,
                                  Completion completion);
    static void GetStaticShareImage() {}
    // Renders the camera once, at the screen's size, into the picture of that name (the
    // game's share picture, GameSpecificStorage::shareImage); completion(false) when
    // nothing could be drawn (no camera, no render system).
    static void RenderSharePicture(engine::Camera* camera, const std::string& pictureName,
                                   Completion completion);

  protected:
    // On the desktop the local share sheet's intents are shown in the panel
    // "NativeSharePanel" while this controller exists.
    void awake() override;
    void onDestroy() override;

  private:
    static engine::Routine DoCaptureScreenshot(engine::ObjectHandle camera, int width, int height,
                                               Completion completion);
    static engine::Routine DoRenderSharePicture(engine::ObjectHandle camera, std::string name,
                                                int width, int height, Completion completion);
};

// The desktop's share sheet in a window: shows the text of the shared intent (panel
// "NativeSharePanel", context: the text); a press closes it.
class NativeSharePanel : public engine::Behaviour {
    ENGINE_COMPONENT(, NativeSharePanel)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(setPanelContext),
                    ENGINE_MESSAGE(closeWasPressed))

  public:
    engine::Ref<engine::Text> message;
    void setPanelContext(const engine::Value& context);
    void closeWasPressed();
};
