/*
 * Process-wide application state sits in one lazily built object that the static methods read and
 * change: arguments, folder overrides, identity, quit flags and lifecycle listeners. Folder paths
 * are worked out on request from an override or the environment. URLs pass through a syntax check
 * and a scheme list before being recorded as a dry run or handed to a child process. Quit requests
 * come from method calls or from a signal flag kept outside that object, and quitRequested() joins
 * the two for the frame loop to poll.
 */
#include "engine/core/application.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/core/console.h"

// POSIX leaves this declaration to the program; it passes the current environment, display
// variables included, on to the opener.
extern char** environ;

namespace engine {

namespace {

constexpr const char* kDefaultProduct = "Arcade";
// The build's version; the executable sets the exact one at start-up.
constexpr const char* kDefaultVersion = "0.1.0";

// A variable that is set but empty counts as no display.
bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (w != nullptr && *w != '\0');
}

template <typename F>
struct Listener {
    Application::ListenerId id;
    F callback;
};

// Keeping the defaults in member initialisers lets reset() restore them by assigning a fresh
// object. The display check runs again each time one is built.
struct AppState {
    std::vector<std::string> args;
    std::optional<std::string> dataOverride;
    std::optional<std::string> documentsOverride;
    std::string productName = kDefaultProduct;
    std::string version = kDefaultVersion;
    std::vector<std::string> openedURLs;
    bool recordOnly = !hasDisplay();
    bool quitRequested = false;
    bool failed = false;
    bool paused = false;
    bool focused = true;
    Application::ListenerId nextId = 1;
    std::vector<Listener<std::function<void(bool)>>> pauseListeners;
    std::vector<Listener<std::function<void(bool)>>> focusListeners;
    std::vector<Listener<std::function<void()>>> quitListeners;
};

AppState& app() {
    static AppState s;
    return s;
}

std::string homeFolder() {
    // A relative HOME is passed over, as it would make the data folder depend on the working
    // directory. The user database comes next and the working directory last.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return home;
    // The strings that pw points to live in this buffer, so the folder must be copied into the
    // returned string before the function ends.
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
    return std::filesystem::current_path().string();
}

// The product name as one folder name.
std::string folderName(const std::string& product) {
    // The result must stay a single path component: "a/b" becomes "a_b", and "..", which would
    // climb out of the parent folder, falls back to the default name.
    std::string name = product;
    std::replace(name.begin(), name.end(), '/', '_');
    if (name.empty() || name == "." || name == "..") name = kDefaultProduct;
    return name;
}

std::string defaultDataPath() {
    const std::string product = folderName(app().productName);
    // XDG requires an absolute path; a relative one is ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/')
        return (std::filesystem::path(xdg) / product).string();
    return (std::filesystem::path(homeFolder()) / ".local" / "share" / product).string();
}

// A folder named on the command line or by a test: absolute, normalised, without a
// trailing slash; an empty path clears the override.
std::optional<std::string> folderOverride(const std::string& path) {
    if (path.empty()) return std::nullopt;
    // Resolving the path now keeps the folder fixed if the working directory changes later. From
    // /work, "a/../save/" becomes "/work/save". The loop below stops at one character, so the root
    // stays "/".
    std::string folder = std::filesystem::absolute(path).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

void ensureFolder(const std::string& path) {
    // The error code overload reports failure without throwing; the failure is logged and callers
    // still return the path.
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) Console::error("[Application] Could not create folder " + path + ": " + ec.message());
}

template <typename List>
void removeFrom(List& list, Application::ListenerId id) {
    list.erase(std::remove_if(list.begin(), list.end(), [id](const auto& l) { return l.id == id; }),
               list.end());
}

// Set by the first SIGINT or SIGTERM; read by quitRequested() between frames.
volatile std::sig_atomic_t quitSignalled = 0;

// A handler may interrupt code that holds a lock or is allocating, so this one keeps to setting a
// flag and to sigaction and write, which POSIX allows in signal handlers. Logging through Console
// does not belong here.
void onQuitSignal(int) {
    quitSignalled = 1;
    // From now on either signal ends the process at once: the frame under way may be long.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGINT, &fallback, nullptr);
    ::sigaction(SIGTERM, &fallback, nullptr);
    static const char note[] =
        "[Application] Quitting after this frame (signal again to end at once)\n";
    // The size less one leaves out the terminating null. A failed write is ignored because the
    // handler has no other way to report it.
    const ssize_t written = ::write(STDERR_FILENO, note, sizeof note - 1);
    (void)written;
}

// Starts xdg-open with the URL as its only argument and reaps it in the background.
bool launchOpener(const std::string& url) {
    // The argument list must end with a null pointer. The URL's storage has to last only until the
    // spawn call returns.
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid = 0;
    const int rc =
        ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
    // The spawn call returns its error number directly, so the message is made from rc and not
    // from errno.
    if (rc != 0) {
        Console::error(std::string("[Application] openURL could not start xdg-open: ") +
                       std::strerror(rc));
        return false;
    }
    // Waiting for the child keeps it from staying behind as a zombie, and the detached thread
    // spares the caller the wait. The pid is captured by value because this function returns
    // first. The opener's exit status is not examined, so true means that it was started, not that
    // a page appeared.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

// The schemes the opener hands on: web pages, the stores' own links and mail (the bug
// report link). Anything else (file:, javascript:, a desktop handler's private scheme)
// could open local files or start programs, whatever asked for it.
bool allowedScheme(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        // The character functions are undefined for negative values, which a plain char can hold
        // for bytes above 127.
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return false;
        c = static_cast<char>(std::tolower(u));
    }
    const std::string rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https")
        return rest.size() > 2 && rest.compare(0, 2, "//") == 0;
    static const char* const others[] = {"market", "amzn", "itms-apps", "mailto"};
    return !rest.empty() && std::any_of(std::begin(others), std::end(others),
                                        [&](const char* other) { return scheme == other; });
}

}  // namespace

const std::vector<std::string>& Application::commandLineArgs() {
    return app().args;
}

void Application::setCommandLineArgs(std::vector<std::string> args) {
    app().args = std::move(args);
}

void Application::setCommandLineArgs(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // Null entries are skipped, and a null argv gives an empty list whatever argc says.
    for (int i = 0; i < argc && argv != nullptr; ++i)
        if (argv[i] != nullptr) args.emplace_back(argv[i]);
    setCommandLineArgs(std::move(args));
}

std::string Application::persistentDataPath() {
    std::string path = persistentDataPathNoCreate();
    ensureFolder(path);
    return path;
}

std::string Application::persistentDataPathNoCreate() {
    auto& s = app();
    // The default is worked out anew on each call, so a later change of product name or
    // environment moves the folder unless an override is set.
    return s.dataOverride ? *s.dataOverride : defaultDataPath();
}

void Application::setPersistentDataPath(std::string path) {
    app().dataOverride = folderOverride(path);
}

std::string Application::documentsPath() {
    auto& s = app();
    std::string path;
    if (s.documentsOverride) {
        path = *s.documentsOverride;
    } else {
        // The documents folder follows a data override too: "/tmp/run" gives "/tmp/run-documents".
        // The data folder itself is not created here.
        path = (s.dataOverride ? *s.dataOverride : defaultDataPath()) + "-documents";
    }
    ensureFolder(path);
    return path;
}

void Application::setDocumentsPath(std::string path) {
    app().documentsOverride = folderOverride(path);
}

const std::string& Application::productName() {
    return app().productName;
}
void Application::setProductName(std::string name) {
    app().productName = std::move(name);
}
const std::string& Application::version() {
    return app().version;
}
void Application::setVersion(std::string version) {
    app().version = std::move(version);
}

bool Application::openURL(std::string_view url) {
    auto& s = app();
    const std::string text(url);
    // Recording comes before the checks, so refused URLs are in the list as well.
    s.openedURLs.push_back(text);
    // A leading "-" would reach the opener as an option; control characters are never
    // part of a URL.
    const bool unsafe =
        text.empty() || text.front() == '-' || std::any_of(text.begin(), text.end(), [](char c) {
            // Without the cast, the bytes of non-ASCII UTF-8 text could be negative and would
            // count as control characters.
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        });
    if (unsafe) {
        Console::error("[Application] openURL refused an invalid URL: \"" + text + "\"");
        return false;
    }
    if (!allowedScheme(text)) {
        Console::error(
            "[Application] openURL refused a URL that is not http, https, a store "
            "or mail link: \"" +
            text + "\"");
        return false;
    }
    // This test follows the refusals, so a bad URL returns false in record-only mode just as it
    // does with a display.
    if (s.recordOnly) {
        Console::info("[Application] openURL recorded (local, not opened): " + text);
        return true;
    }
    return launchOpener(text);
}

const std::vector<std::string>& Application::openedURLs() {
    return app().openedURLs;
}
void Application::setOpenURLRecordOnly(bool recordOnly) {
    app().recordOnly = recordOnly;
}
bool Application::openURLRecordOnly() {
    return app().recordOnly;
}

void Application::quit() {
    app().quitRequested = true;
}
void Application::quitWithFailure() {
    // The failure flag stays set until reset(); a plain quit() afterwards does not clear it.
    app().failed = true;
    app().quitRequested = true;
}
bool Application::failed() {
    return app().failed;
}
bool Application::quitRequested() {
    // The handler sets its own flag because touching the shared state from a signal could collide
    // with the code it interrupted.
    return app().quitRequested || quitSignalled != 0;
}

void Application::installQuitSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // Each signal blocks the other while the handler runs, so two at once count as two.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    // Restarting lets many interrupted system calls resume instead of failing with EINTR in code
    // that does not expect it.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

Application::ListenerId Application::addPauseListener(std::function<void(bool)> listener) {
    auto& s = app();
    // The three kinds of listener draw ids from one counter, so an id identifies one listener
    // across all the lists.
    s.pauseListeners.push_back({s.nextId, std::move(listener)});
    return s.nextId++;
}

Application::ListenerId Application::addFocusListener(std::function<void(bool)> listener) {
    auto& s = app();
    s.focusListeners.push_back({s.nextId, std::move(listener)});
    return s.nextId++;
}

Application::ListenerId Application::addQuitListener(std::function<void()> listener) {
    auto& s = app();
    s.quitListeners.push_back({s.nextId, std::move(listener)});
    return s.nextId++;
}

// The caller need not say which kind the id belongs to: lists without it stay as they are, and an
// unknown id does nothing.
void Application::removeListener(ListenerId id) {
    auto& s = app();
    removeFrom(s.pauseListeners, id);
    removeFrom(s.focusListeners, id);
    removeFrom(s.quitListeners, id);
}

// Listeners may add or remove listeners while a dispatch runs: the dispatch calls the
// listeners present when it began, skipping any removed in the meantime.
namespace {
template <typename List, typename... Args>
void dispatchTo(List& list, Args... args) {
    // Ids stay meaningful when the list grows or shrinks, whereas iterators could be invalidated
    // by a callback. With listeners 1, 2 and 3, if 1 removes 2 and adds 4, this round calls 1 and
    // 3; 4 waits for the next dispatch.
    std::vector<Application::ListenerId> ids;
    ids.reserve(list.size());
    for (const auto& l : list) ids.push_back(l.id);
    for (auto id : ids) {
        auto it =
            std::find_if(list.begin(), list.end(), [id](const auto& l) { return l.id == id; });
        // An empty std::function throws when called, so it is skipped like a removed listener.
        if (it == list.end() || !it->callback) continue;
        // A listener that removes itself would otherwise destroy the function object that is still
        // executing.
        auto callback = it->callback;  // the list may change while it runs
        callback(args...);
    }
}
}  // namespace

void Application::dispatchPause(bool paused) {
    // The flag changes before the listeners run, so one that asks isPaused() gets the new value.
    // Dispatching the same value again calls them again.
    app().paused = paused;
    dispatchTo(app().pauseListeners, paused);
}

void Application::dispatchFocus(bool focused) {
    app().focused = focused;
    dispatchTo(app().focusListeners, focused);
}

void Application::dispatchQuit() {
    dispatchTo(app().quitListeners);
}

bool Application::isPaused() {
    return app().paused;
}
bool Application::isFocused() {
    return app().focused;
}

void Application::reset() {
    // This also clears the command line and the pause, focus and failure flags.
    app() = AppState{};
    // The signal flag lies outside AppState and needs its own reset. Signal dispositions are left
    // alone: after a first signal the default action remains until the handlers are installed
    // again.
    quitSignalled = 0;
}

}  // namespace engine
