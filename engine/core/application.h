#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class RuntimePlatform {
    LinuxPlayer,
    WindowsPlayer,
    OSXPlayer,
    LinuxEditor,
    WindowsEditor,
    OSXEditor,
    Android,
    IPhonePlayer,
    tvOS,
    WebGLPlayer,
};

// The running application: platform, command line, folders, identity, lifecycle events,
// open URL and quit. Main thread only.
class Application {
  public:
    using ListenerId = std::uint64_t;

    // Always the desktop Linux player.
    static RuntimePlatform platform() { return RuntimePlatform::LinuxPlayer; }
    static bool isEditor() { return false; }
    static bool isMobilePlatform() { return false; }
    static bool isPlaying() { return true; }

    // The whole command line, program name first, as main received it.
    static const std::vector<std::string>& commandLineArgs();
    static void setCommandLineArgs(std::vector<std::string> args);
    static void setCommandLineArgs(int argc, const char* const* argv);

    // Per-user data folder: the override when set, else $XDG_DATA_HOME/<product>, else
    // ~/.local/share/<product>. Created on first request; no trailing slash.
    static std::string persistentDataPath();
    // The same path, without creating the folder (start-up checks it first).
    static std::string persistentDataPathNoCreate();
    static std::string dataPath() { return persistentDataPath(); }
    static void setPersistentDataPath(std::string path);
    // Documents folder: beside the data folder, named after it with "-documents"
    // appended (~/.local/share/Arcade-documents), unless set. Created on first request.
    static std::string documentsPath();
    static void setDocumentsPath(std::string path);

    static const std::string& productName();
    static void setProductName(std::string name);
    static const std::string& version();
    static void setVersion(std::string version);

    // Opens a URL with the desktop's handler (xdg-open, started with an argument vector,
    // never a shell). Every URL asked for is recorded. In record-only mode (the default
    // when there is no display) nothing is started. Only http(s), store ("market", "amzn",
    // "itms-apps") and "mailto" links are opened; others are refused with a line. False
    // when the URL is refused or the opener cannot be started (none installed), so the
    // caller can tell the player.
    static bool openURL(std::string_view url);
    static const std::vector<std::string>& openedURLs();
    static void setOpenURLRecordOnly(bool recordOnly);
    static bool openURLRecordOnly();

    // Asks the frame loop to stop after the current frame; the loop then takes the quit
    // path (Engine::run), which saves. A window close calls this.
    static void quit();
    // quit() for a run that cannot go on (its start could not complete): the process ends
    // with a failure status after the quit path.
    static void quitWithFailure();
    static bool failed();
    // quit() was called or a quit signal arrived.
    static bool quitRequested();
    // SIGINT and SIGTERM ask for a quit as quit() does (and say so on stderr); a second one
    // of either, while that quit is still under way (a long frame, a save), ends the
    // process at once by the signal's default action.
    static void installQuitSignalHandlers();

    // Lifecycle events, dispatched by the engine between frames.
    static ListenerId addPauseListener(std::function<void(bool paused)> listener);
    static ListenerId addFocusListener(std::function<void(bool focused)> listener);
    static ListenerId addQuitListener(std::function<void()> listener);
    static void removeListener(ListenerId id);
    static void dispatchPause(bool paused);
    static void dispatchFocus(bool focused);
    static void dispatchQuit();
    static bool isPaused();
    static bool isFocused();

    // Back to a fresh process state: no listeners, no quit request (a quit signal
    // included), no recorded URLs, folder, name and version defaults.
    static void reset();
};

}  // namespace engine
