/*
 * Keeps one share picture in the data folder and hands it, with a text, to the platform's share
 * sheet. RenderSharePicture draws a camera into a texture and registers it under a name;
 * ShareScreenshot looks up the game's picture by name, writes it to captureFilename and opens the
 * sheet. CaptureScreenshot goes straight from a camera or the screen to that same file, so
 * whichever writes last decides its content. Drawing runs in routines on the controller instance,
 * because it has to wait for the end of a frame. On the local sheet, the intent's text travels
 * through the onShare hook to NativeSharePanel.
 */
#include "shell/rateshare/share_controller.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/value.h"
#include "engine/render/camera.h"
#include "engine/render/png.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/ui/text.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/core/storage/system_helper.h"
#include "framework/presentation/localization/localization_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/services/device/android_bridges.h"

namespace {

constexpr const char* kSharePanel = "NativeSharePanel";

// The pixels' rows bottom-up, cropped to width × height from the lower-left corner.
bool crop(const std::vector<std::uint8_t>& rgba, int fromWidth, int fromHeight, int width,
          int height, std::vector<std::uint8_t>& out) {
    // A size below 1 or beyond the source is refused before the output is touched, so the copies
    // stay within both buffers. Cropping 4 × 3 to 2 × 2, row 1 is read from byte 1 * 4 * 4 = 16
    // and written at byte 1 * 2 * 4 = 8, 8 bytes long.
    if (width < 1 || height < 1 || width > fromWidth || height > fromHeight) return false;
    out.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        const auto* row =
            rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(fromWidth) * 4;
        std::copy(row, row + static_cast<std::size_t>(width) * 4,
                  out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4);
    }
    return true;
}

}  // namespace

void ShareController::awake() {
    // The hook captures nothing, so it holds no pointer to this controller. It looks for a menu on
    // each call; a share that arrives while there is none is dropped.
    AndroidShare::localShareSheet().onShare = [](const AndroidShare::ShareIntent& intent) {
        if (engine::findObjectOfType<MenuController>() != nullptr)
            MenuController::showUI(kSharePanel, engine::Value(intent.text));
    };
}

void ShareController::onDestroy() {
    // The hook is stored in the sheet, not in this object, so without this line shares would still
    // open the panel after the controller is gone.
    AndroidShare::localShareSheet().onShare = nullptr;
}

bool ShareController::IsSupportedPlatform() {
    return EnvironmentController::boolForKey("enable share button");
}

void ShareController::ShareScreenshot(const std::string& shareText) {
    std::string link;
    // The link stays empty when the switch is off or no address is configured; sharing goes on
    // without it.
    if (EnvironmentController::boolForKey("include url with share")) {
        link = EnvironmentController::stringForKey("shareurl").value_or("");
    }
    ZDebug::Log("[ShareController] ShareScreenshot - shareText: " + shareText +
                ", shareUrl: " + link);
    GameSpecificStorage* storage = GameSpecificStorage::instance();
    // A missing storage or an empty picture name gives null without a lookup. The check below then
    // ends the share before the file is written, so an earlier capture is not sent in its place.
    std::shared_ptr<engine::Texture2D> picture = storage != nullptr && !storage->shareImage.empty()
                                                     ? engine::Sprites::find(storage->shareImage)
                                                     : nullptr;
    if (!picture || picture->width() < 1) {
        ZDebug::LogError(
            "[ShareController] ShareScreenshot - the game has no share picture; nothing shared.");
        return;
    }
    const std::optional<std::string> path = SystemHelper::documentFilePath(captureFilename);
    if (!path) return;
    ZDebug::Log("[ShareController] Capturing to: " + *path);
    // The write replaces the file atomically, so a reader never sees half of it.
    if (!engine::Png::writeAtomically(*path, picture->width(), picture->height(),
                                      picture->image().rgba))
        return;
    // The sheet receives a path, not pixels, so this point is reached only after the write
    // succeeded. A missing translation just leaves the header empty.
    const std::string header =
        LocalizationController::stringForKey("share_android_header").value_or("");
    AndroidShare::showNativeShare(header, shareText, link, *path);
}

void ShareController::RenderSharePicture(engine::Camera* camera, const std::string& pictureName,
                                         Completion completion) {
    // Without a controller or a camera the completion runs inside this call; otherwise it runs
    // later, from the routine. Callers must cope with both.
    ShareController* self = instance();
    if (self == nullptr || camera == nullptr) {
        if (completion) completion(false);
        return;
    }
    // The camera is passed as a handle because it may be destroyed while the routine waits. A
    // screen reporting 0 × 0 is raised to 1 × 1.
    self->startRoutine(
        DoRenderSharePicture(camera->handle(), pictureName, std::max(1, engine::Screen::width()),
                             std::max(1, engine::Screen::height()), std::move(completion)));
}

engine::Routine ShareController::DoRenderSharePicture(engine::ObjectHandle cameraHandle,
                                                      std::string name, int width, int height,
                                                      Completion completion) {
    co_await engine::endOfFrame();
    auto* camera = static_cast<engine::Camera*>(engine::Object::resolve(cameraHandle));
    std::vector<std::uint8_t> rgba;
    bool drawn = false;
    if (camera != nullptr) {
        auto target = std::make_shared<engine::RenderTexture>(width, height);
        // The camera's own target is remembered and put back after one frame; otherwise the camera
        // would go on drawing into this texture.
        auto previous = camera->targetTexture();
        camera->setTargetTexture(target);
        co_await engine::endOfFrame();
        // The camera may have been destroyed during the wait, so the old pointer is not reused.
        // The texture is held by this routine and can be read even then.
        camera = static_cast<engine::Camera*>(engine::Object::resolve(cameraHandle));
        if (camera != nullptr) camera->setTargetTexture(previous);
        // The byte count must match the requested size before the pixels become a picture: 540 ×
        // 960 needs 2,073,600 bytes.
        drawn =
            target->readPixels(rgba) &&
            rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
    }
    if (drawn) {
        for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // an opaque picture
        auto picture = std::make_shared<engine::Texture2D>();
        // The picture is registered only once it has accepted the pixels, so a failed drawing
        // leaves the entry of that name untouched.
        drawn = picture->setPixels(width, height, std::move(rgba));
        if (drawn) engine::Sprites::add(name, picture);
    }
    if (!drawn) ZDebug::LogWarning("[ShareController] The share picture could not be drawn");
    if (completion) completion(drawn);
}

void ShareController::CaptureScreenshot(Completion completion) {
    CaptureScreenshot(nullptr, completion);
}

void ShareController::CaptureScreenshot(engine::Camera* camera, Completion completion) {
    CaptureScreenshot(camera, engine::Screen::width(), engine::Screen::height(),
                      std::move(completion));
}

void ShareController::CaptureScreenshot(engine::Camera* camera, int width, int height,
                                        Completion completion) {
    ShareController* self = instance();
    if (self == nullptr) {
        if (completion) completion(false);
        return;
    }
    // A null camera becomes the empty handle, which stands for the screen. The routine can thus
    // tell it from a handle whose camera has been destroyed in the meantime, which counts as a
    // failure.
    self->startRoutine(
        DoCaptureScreenshot(camera != nullptr ? camera->handle() : engine::ObjectHandle{}, width,
                            height, std::move(completion)));
}

engine::Routine ShareController::DoCaptureScreenshot(engine::ObjectHandle cameraHandle, int width,
                                                     int height, Completion completion) {
    co_await engine::endOfFrame();
    bool success = false;
    std::string failure;
    std::shared_ptr<engine::RenderTexture> target;
    std::vector<std::uint8_t> rgba;
    auto* camera = static_cast<engine::Camera*>(engine::Object::resolve(cameraHandle));
    const bool withCamera = !cameraHandle.isNone() && camera != nullptr;
    bool opaque = true;
    if (!cameraHandle.isNone() && camera == nullptr) {
        failure = "the camera is gone";
    } else if (withCamera) {
        // A background alpha within 0.00001 of 1 has the whole picture made opaque below, while
        // one of 0.5 keeps the alpha as drawn. The screen branch keeps the initial true.
        opaque = std::fabs(camera->backgroundColor().a - 1.0f) < 1e-5f;
        target = std::make_shared<engine::RenderTexture>(width, height);
        // The file is written with the requested width and height, so a texture that came out at
        // another size would not fit them.
        if (target->width() != width || target->height() != height) {
            failure = "the size " + std::to_string(width) + " x " + std::to_string(height) +
                      " is refused";
        } else {
            // The camera draws once into the texture in the next frame, then lets it go.
            auto previous = camera->targetTexture();
            camera->setTargetTexture(target);
            co_await engine::endOfFrame();
            camera = static_cast<engine::Camera*>(engine::Object::resolve(cameraHandle));
            if (camera != nullptr) camera->setTargetTexture(previous);
            if (!target->readPixels(rgba)) failure = "the render texture gave no pixels";
        }
    } else {
        std::vector<std::uint8_t> frame;
        int frameWidth = 0;
        int frameHeight = 0;
        engine::RenderSystem* system = engine::RenderSystem::current();
        // The screen is cropped, not scaled: a smaller size gives its lower-left part, and a
        // larger one fails.
        if (system == nullptr || !system->readFramePixels(frame, frameWidth, frameHeight)) {
            failure = "the screen gave no pixels";
        } else if (!crop(frame, frameWidth, frameHeight, width, height, rgba)) {
            failure = "the size is outside the screen";
        }
    }
    // An empty failure text means that the pixels are ready; each failing branch above fills it,
    // and the final log prints it.
    if (failure.empty()) {
        // An opaque background gives a picture without alpha: every pixel fully opaque.
        if (opaque) {
            for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        }
        const std::optional<std::string> path = SystemHelper::documentFilePath(captureFilename);
        if (!path) {
            failure = "no data folder";
        } else {
            ZDebug::Log("[ShareController] Capturing to: " + *path);
            if (engine::Png::writeAtomically(*path, width, height, rgba)) {
                ZDebug::Log("[ShareController] Capturing complete");
                success = true;
            } else {
                failure = "the file could not be written";
            }
        }
    }
    if (!success)
        ZDebug::LogError("[ShareController] DoCaptureScreenshot() failed with exception: " +
                         failure);
    // Drops this routine's hold on the texture before the completion runs, so it is not kept for
    // as long as the callback takes.
    target.reset();
    if (completion) completion(success);
}

void NativeSharePanel::setPanelContext(const engine::Value& context) {
    engine::Text* text = message.get();
    if (text == nullptr) return;
    text->setFont(LocalizationController::currentFont());
    // The localized heading goes on the first line and the shared text below it; without a
    // translation the first line is empty.
    text->setText(LocalizationController::stringForKey("share_local_sheet").value_or("") + "\n" +
                  context.as<std::string>());
}

void NativeSharePanel::closeWasPressed() {
    MenuController::popUI();
}
