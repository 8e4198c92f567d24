/*
 * Opens an SDL window with an OpenGL context, turns SDL's events into the engine's own and shows
 * finished frames. open() builds the window step by step and the destructor takes it down in
 * reverse. pollEvents() drains SDL's queue: quit and window events are handled on the spot, and
 * the rest go through translate() into the input queue. Impl keeps the SDL handles together with
 * the last pause state and swap interval, so that repeated requests are dropped.
 */
#include "engine/platform/window.h"

#include <SDL.h>

#include "engine/core/application.h"
#include "engine/core/console.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/render/screen.h"

namespace engine {

// Plain handles without a destructor: open() must release them itself on failure, and ~Window()
// does so once a Window owns them.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Matches neither 0 nor 1, so the first present() sets the interval whatever the vertical sync
    // setting is.
    int swapInterval = -1;
    // The pause state last queued to the engine, not a question put to SDL.
    bool paused = false;
    bool minimised = false;
};

namespace {

// Keys that type no character carry large SDL codes with a marker bit, so they are named one by
// one or mapped as a range. Codes from 1 to 127 pass through as they are: SDLK_a is 97 and becomes
// KeyCode 97. None makes translate() drop the event.
KeyCode keyOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        default:
            break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        // Relies on F1 to F12 being consecutive in both enums: SDLK_F3 is 2 past SDLK_F1 and lands
        // on KeyCode::F1 + 2.
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    }
    // The remaining keys that matter type an ASCII character and carry it as their code.
    if (key > 0 && key < 128) return static_cast<KeyCode>(key);
    return KeyCode::None;
}

// SDL numbers the buttons left 1, middle 2, right 3, while the input counts left 0, right 1,
// middle 2. The -1 makes translate() ignore side buttons.
int buttonOf(std::uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

}  // namespace

// Writes `out` only on the paths that return true, so a refused event leaves the caller's value as
// it was.
bool Window::translate(const SDL_Event& event, int drawableHeight, float pixelScale,
                       InputEvent& out) {
    // Scales first and flips afterwards, as the height is already in drawable pixels. With a
    // height of 200 and a scale of 2, (10, 30) becomes (20, 200 - 60) = (20, 140).
    auto point = [&](float x, float y) {
        return Vector2(x * pixelScale, static_cast<float>(drawableHeight) - y * pixelScale);
    };
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touch screens also send mouse events; the finger events stand for those.
            if (event.button.which == SDL_TOUCH_MOUSEID) return false;
            const int button = buttonOf(event.button.button);
            if (button < 0) return false;
            const Vector2 p =
                point(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            out = event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::mouseDown(p, button)
                                                    : InputEvent::mouseUp(p, button);
            return true;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
            out = InputEvent::mouseMove(
                point(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            return true;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) return false;
            // Natural scrolling reports the turn the other way round: undo it.
            const float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            out = InputEvent::mouseWheel(
                Vector2(event.wheel.preciseX * sign, event.wheel.preciseY * sign));
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // Finger positions are fractions of the window.
            int drawableW = 0;
            // The caller passes no width, so both sizes are asked from the window the finger
            // touched; its height then replaces the caller's.
            int drawableH = drawableHeight;
            if (SDL_Window* window = SDL_GetWindowFromID(event.tfinger.windowID)) {
                SDL_GL_GetDrawableSize(window, &drawableW, &drawableH);
            }
            // SDL counts the fraction from the top: (0.25, 0.25) in an 800 by 600 drawable gives
            // (200, 450).
            const Vector2 p(event.tfinger.x * static_cast<float>(drawableW),
                            static_cast<float>(drawableH) * (1.0f - event.tfinger.y));
            const auto kind = event.type == SDL_FINGERDOWN ? InputEvent::Kind::FingerDown
                              : event.type == SDL_FINGERUP ? InputEvent::Kind::FingerUp
                                                           : InputEvent::Kind::FingerMove;
            out = InputEvent::fingerEvent(kind, static_cast<int>(event.tfinger.fingerId), p);
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // SDL repeats the key-down while a key is held; only the first press counts, so one
            // press yields one keyDown.
            if (event.key.repeat != 0) return false;
            const KeyCode key = keyOf(event.key.keysym.sym);
            if (key == KeyCode::None) return false;
            out = event.type == SDL_KEYDOWN ? InputEvent::keyDown(key) : InputEvent::keyUp(key);
            return true;
        }
        // Typed text arrives apart from the key events, as UTF-8 and with the keyboard layout
        // applied, so one keystroke can queue both a key and a text event.
        case SDL_TEXTINPUT:
            out = InputEvent::typed(event.text.text);
            return true;
        default:
            return false;
    }
}

// Every failure undoes the steps before it, so a nullptr leaves neither a window nor a hold on the
// video subsystem behind.
std::unique_ptr<Window> Window::open(const std::string& title, int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Console::warning(std::string("[Window] No display: ") + SDL_GetError());
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    auto impl = std::make_unique<Impl>();
    impl->window = SDL_CreateWindow(
        title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (impl->window == nullptr) {
        Console::warning(std::string("[Window] Cannot open a window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (impl->context == nullptr) {
        Console::warning(std::string("[Window] No OpenGL 3.3 core context: ") + SDL_GetError());
        SDL_DestroyWindow(impl->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    // The constructor is private, so make_unique cannot reach it. From here on ~Window() does the
    // cleaning up.
    std::unique_ptr<Window> window(new Window(std::move(impl)));
    // Gives Screen its size before the first frame, without waiting for a resize event.
    window->updateScreenSize();
    return window;
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Window::~Window() {
    // The context goes before the window it was made for, and the video subsystem last, since both
    // calls need it.
    SDL_GL_DeleteContext(impl_->context);
    SDL_DestroyWindow(impl_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last subsystem gone: SDL frees what it holds for the process (its D-Bus link).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

int Window::drawableWidth() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}

int Window::drawableHeight() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}

void Window::updateScreenSize() {
    const int w = drawableWidth();
    const int h = drawableHeight();
    // A size of 0 is passed over and Screen keeps its last usable one. An unchanged size is
    // skipped as well, because one resize can send both SIZE_CHANGED and RESIZED.
    if (w > 0 && h > 0 && (w != Screen::width() || h != Screen::height())) Screen::setSize(w, h);
}

void Window::pollEvents(Engine& engine) {
    int windowW = 0;
    int windowH = 0;
    SDL_GetWindowSize(impl_->window, &windowW, &windowH);
    const int drawableH = drawableHeight();
    // Mouse positions come in window units: a window 800 wide with 1600 drawable pixels gives 2.
    // The width's ratio serves both axes, and a width of 0 falls back to 1 to avoid the division.
    const float scale = windowW > 0 ? static_cast<float>(drawableWidth()) / windowW : 1.0f;
    // Minimising often brings a focus loss too; comparing with the stored state queues a single
    // pause for the pair.
    auto setPaused = [&](bool paused) {
        if (paused == impl_->paused) return;
        impl_->paused = paused;
        engine.queuePause(paused);
    };
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            Application::quit();
            continue;
        }
        if (event.type == SDL_WINDOWEVENT) {
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    Application::quit();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    updateScreenSize();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    impl_->minimised = true;
                    setPaused(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    impl_->minimised = false;
                    setPaused(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    engine.queueFocus(false);
                    setPaused(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    engine.queueFocus(true);
                    // Focus alone does not resume a minimised window; that waits for RESTORED,
                    // which clears the flag.
                    if (!impl_->minimised) setPaused(false);
                    break;
                default:
                    break;
            }
            continue;
        }
        // Made afresh for each event, since the queue takes it by move.
        InputEvent input;
        if (translate(event, drawableH, scale, input)) Input::queueEvent(std::move(input));
    }
}

void Window::present() {
    // Any positive count means a swap on every refresh: a count of 2 also gives interval 1.
    const int interval = Time::vSyncCount() > 0 ? 1 : 0;
    if (interval != impl_->swapInterval) {
        SDL_GL_SetSwapInterval(interval);
        impl_->swapInterval = interval;
    }
    SDL_GL_SwapWindow(impl_->window);
}

}  // namespace engine
