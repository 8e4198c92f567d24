#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    // Screen pixels from the bottom-left corner.
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// Keys by the character they type (lower-case letters, digits, space, ...) or by these
// codes for keys that type none.
enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Delete = 127,
    UpArrow = 0x1000,
    DownArrow,
    LeftArrow,
    RightArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    F1 = 0x1100,
};

// One input event as the window delivers it (tests inject the same). Positions are
// screen pixels from the bottom-left corner.
struct InputEvent {
    enum class Kind {
        MouseDown,  // `button`: 0 left, 1 right, 2 middle
        MouseUp,
        MouseMove,
        FingerDown,  // `finger`: the finger's id
        FingerUp,
        FingerMove,
        FingerCancel,
        KeyDown,
        KeyUp,
        Text,        // `text`: UTF-8 typed text
        MouseWheel,  // `scroll`: notches turned, x to the right, y away from the user
    };
    Kind kind = Kind::MouseMove;
    Vector2 position;
    int button = 0;
    int finger = 0;
    KeyCode key = KeyCode::None;
    std::string text;
    Vector2 scroll;

    static InputEvent mouseDown(Vector2 position, int button = 0);
    static InputEvent mouseUp(Vector2 position, int button = 0);
    static InputEvent mouseMove(Vector2 position);
    static InputEvent fingerEvent(Kind kind, int finger, Vector2 position);
    static InputEvent keyDown(KeyCode key);
    static InputEvent keyUp(KeyCode key);
    static InputEvent typed(std::string text);
    static InputEvent mouseWheel(Vector2 scroll);
};

// A pointer as the user-interface events see it: touch 0 for the mouse (with multi-touch
// off), else the finger's touch. A wheel turn is a Scroll at the mouse's position, of
// pointer 0 with multi-touch off and of pointer -1 (the mouse, no touch) with it on.
struct PointerEvent {
    enum class Kind { Down, Up, Move, Cancel, Scroll };
    Kind kind;
    int pointerId;
    Vector2 position;
    // Scroll only: the wheel's turn, as InputEvent::scroll.
    Vector2 scrollDelta;
};

// The input of the current frame. Events queued by the window (or a test) are applied
// at the first question asked in the next frame, all at once and in order: the state
// answers "down" and "up" for the frame in which they happened, and `pointerEvents()`
// lists the frame's pointer changes in order, so a press and release within one frame
// still make a click. Main thread only.
class Input {
  public:
    static void queueEvent(InputEvent event);

    // With multi-touch off (the default) a mouse press is touch 0 and fingers are
    // ignored; with it on, each finger is a touch of its own id and the mouse none.
    static bool multiTouchEnabled();
    static void setMultiTouchEnabled(bool enabled);

    static int touchCount();
    // Touch `index` (0 .. touchCount() - 1); a default touch out of range.
    static Touch getTouch(int index);

    static Vector3 mousePosition();
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    // The wheel's turn this frame (the sum of its events): y > 0 away from the user.
    static Vector2 mouseScrollDelta();

    static bool getKey(KeyCode key);
    static bool getKeyDown(KeyCode key);
    static bool getKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();
    // Text typed this frame.
    static const std::string& inputString();

    static const std::vector<PointerEvent>& pointerEvents();

    // Back to no input at all (tests; a new engine).
    static void reset();
};

}  // namespace engine
