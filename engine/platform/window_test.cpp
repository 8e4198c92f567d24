/*
 * Feeds hand-made SDL events to Window::translate() and checks the input events that come out.
 * translate() is static and these cases use no finger events, so no window or display is needed.
 * One `out` is reused throughout, so its fields are checked only after a call that returned true.
 */
#include "engine/platform/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace engine {
namespace {

// Zeroing the whole union leaves the mouse id at 0, which is not SDL_TOUCH_MOUSEID, so the event
// counts as a real mouse. The parameter `which` is the button, not SDL's field of that name.
SDL_Event button(Uint32 type, Uint8 which, int x, int y) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// A repeat of 0 marks a first press; any other value marks one the system repeated.
SDL_Event key(Uint32 type, SDL_Keycode code, Uint8 repeat = 0) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.keysym.sym = code;
    e.key.repeat = repeat;
    return e;
}

// SDL events as the window hands them to the input: y flipped to count from the
// bottom, window units scaled to drawable pixels.
TEST(WindowTranslate, SdlEventsBecomeInputEvents) {
    InputEvent out;
    ASSERT_TRUE(
        Window::translate(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 30), 200, 2.0f, out));
    EXPECT_EQ(out.kind, InputEvent::Kind::MouseDown);
    EXPECT_EQ(out.button, 0);
    EXPECT_EQ(out.position, Vector2(20, 140));

    ASSERT_TRUE(
        Window::translate(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 0, 0), 100, 1.0f, out));
    EXPECT_EQ(out.kind, InputEvent::Kind::MouseUp);
    EXPECT_EQ(out.button, 1);
    // The window's top edge, y = 0, becomes the full drawable height.
    EXPECT_EQ(out.position, Vector2(0, 100));

    SDL_Event touchMouse = button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1);
    touchMouse.button.which = SDL_TOUCH_MOUSEID;  // stands for a finger: not the mouse
    EXPECT_FALSE(Window::translate(touchMouse, 100, 1.0f, out));
    // A side button has no number in the input, so the event is refused.
    EXPECT_FALSE(
        Window::translate(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 1), 100, 1.0f, out));

    ASSERT_TRUE(Window::translate(key(SDL_KEYDOWN, SDLK_a), 100, 1.0f, out));
    EXPECT_EQ(out.kind, InputEvent::Kind::KeyDown);
    EXPECT_EQ(out.key, static_cast<KeyCode>('a'));
    // Escape has a code below 128 and so takes the pass-through branch, which makes this a check
    // that KeyCode::Escape equals SDL's code.
    ASSERT_TRUE(Window::translate(key(SDL_KEYUP, SDLK_ESCAPE), 100, 1.0f, out));
    EXPECT_EQ(out.key, KeyCode::Escape);
    ASSERT_TRUE(Window::translate(key(SDL_KEYDOWN, SDLK_LEFT), 100, 1.0f, out));
    EXPECT_EQ(out.key, KeyCode::LeftArrow);
    ASSERT_TRUE(Window::translate(key(SDL_KEYDOWN, SDLK_F3), 100, 1.0f, out));
    EXPECT_EQ(out.key, static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + 2));
    EXPECT_FALSE(Window::translate(key(SDL_KEYDOWN, SDLK_a, 1), 100, 1.0f, out));  // auto-repeat

    SDL_Event text;
    std::memset(&text, 0, sizeof text);
    text.type = SDL_TEXTINPUT;
    // A character outside ASCII shows that the bytes pass through whole.
    std::strcpy(text.text.text, "ü");
    ASSERT_TRUE(Window::translate(text, 100, 1.0f, out));
    EXPECT_EQ(out.kind, InputEvent::Kind::Text);
    EXPECT_EQ(out.text, "ü");

    SDL_Event wheel;
    std::memset(&wheel, 0, sizeof wheel);
    // The zeroed direction is SDL_MOUSEWHEEL_NORMAL, so the signs stay as they are.
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseX = 0.5f;
    wheel.wheel.preciseY = 2.0f;
    // The scale of 2 is there to show that it leaves the scroll alone.
    ASSERT_TRUE(Window::translate(wheel, 100, 2.0f, out));
    EXPECT_EQ(out.kind, InputEvent::Kind::MouseWheel);
    EXPECT_EQ(out.scroll, Vector2(0.5f, 2)) << "notches, not pixels";
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // natural scrolling
    ASSERT_TRUE(Window::translate(wheel, 100, 1.0f, out));
    EXPECT_EQ(out.scroll, Vector2(-0.5f, -2));
    wheel.wheel.which = SDL_TOUCH_MOUSEID;
    EXPECT_FALSE(Window::translate(wheel, 100, 1.0f, out));

    SDL_Event other;
    std::memset(&other, 0, sizeof other);
    // A type without a case of its own must end in the default branch.
    other.type = SDL_JOYAXISMOTION;
    EXPECT_FALSE(Window::translate(other, 100, 1.0f, out));
}

}  // namespace
}  // namespace engine
