/*
 * Turns queued input events into state that can be polled for a whole frame. queueEvent only
 * stores; the first read in a frame goes through current(), which clears the previous frame's
 * one-frame results, applies the queue in order and remembers the frame number. Later reads in
 * that frame see the same state, and events queued meanwhile wait for the next one. Everything
 * lives in one static State without locks, so use it from a single thread.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "engine/core/time.h"

namespace engine {

namespace {

// anyKey and anyKeyDown list the indices 0 to 2 by hand, so change them together with this.
constexpr int kMouseButtons = 3;

// Held buttons, held keys and the mouse position carry over between frames. Down and up flags,
// scroll, text and pointer events last one frame; a touch lasts until the frame after it ends.
struct State {
    std::vector<InputEvent> queued;
    std::vector<InputEvent> applying;
    // Starts at -1 so that a first read in frame 0 still applies the queue.
    std::int64_t frame = -1;
    bool multiTouch = false;
    std::vector<Touch> touches;
    std::vector<PointerEvent> pointers;
    Vector2 mouse;
    Vector2 scroll;
    std::array<bool, kMouseButtons> held{};
    std::array<bool, kMouseButtons> down{};
    std::array<bool, kMouseButtons> up{};
    std::set<int> keysHeld;
    std::set<int> keysDown;
    std::set<int> keysUp;
    std::string text;
};

State& state() {
    static State s;
    return s;
}

// The pointer is valid only until touches grows or shrinks.
Touch* touchOf(State& s, int finger) {
    for (Touch& t : s.touches) {
        if (t.fingerId == finger) return &t;
    }
    return nullptr;
}

// Keeps one touch per finger, adding up its movement within the frame: moves from x 10 to 13 and
// then to 18 give a delta of 8.
void touchChange(State& s, PointerEvent::Kind kind, int finger, Vector2 position) {
    Touch* t = touchOf(s, finger);
    switch (kind) {
        case PointerEvent::Kind::Down:
            // An entry can already exist, for example when a finger lifts and lands again within
            // one frame, as ended touches stay listed until the next. It is restarted rather than
            // duplicated.
            if (t == nullptr) {
                s.touches.push_back(Touch{finger, position, Vector2(), TouchPhase::Began});
            } else {
                *t = Touch{finger, position, Vector2(), TouchPhase::Began};
            }
            break;
        case PointerEvent::Kind::Move:
            if (t == nullptr) return;  // a hovering mouse is no touch
            t->deltaPosition = t->deltaPosition + (position - t->position);
            t->position = position;
            // A touch that begins and moves in the same frame stays Began, so polling code does
            // not miss its start.
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            break;
        case PointerEvent::Kind::Scroll:
            break;
        case PointerEvent::Kind::Up:
        case PointerEvent::Kind::Cancel:
            if (t == nullptr) return;
            // The release position counts as movement too. A press and release within one frame
            // leaves only the end phase to be seen.
            t->deltaPosition = t->deltaPosition + (position - t->position);
            t->position = position;
            t->phase = kind == PointerEvent::Kind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
            break;
    }
}

// Applies the events queued before this frame, once per frame.
State& current() {
    State& s = state();
    const std::int64_t frame = Time::frameCount();
    if (s.frame == frame) return s;
    s.frame = frame;
    // Touches that ended last frame go; the others stand still until they move.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    // Must run before the events are applied: only touches without an event this frame then remain
    // Stationary, with no movement.
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2();
    }
    s.pointers.clear();
    s.down.fill(false);
    s.up.fill(false);
    s.keysDown.clear();
    s.keysUp.clear();
    s.text.clear();
    s.scroll = Vector2();

    // applying is empty here, so the swap empties the queue and lets both vectors reuse their
    // memory.
    s.applying.swap(s.queued);
    for (const InputEvent& e : s.applying) {
        using K = InputEvent::Kind;
        const bool inRange = e.button >= 0 && e.button < kMouseButtons;
        switch (e.kind) {
            case K::MouseDown:
            case K::MouseUp:
            case K::MouseMove: {
                // Even a button outside the range updates the position: button 3 moves the mouse
                // but sets no flag.
                s.mouse = e.position;
                if (e.kind != K::MouseMove && inRange) {
                    const bool press = e.kind == K::MouseDown;
                    const auto b = static_cast<std::size_t>(e.button);
                    if (press == s.held[b]) break;  // a repeated press or a stray release
                    // A press and release in one frame sets both the down and up flags and leaves
                    // held false, so a quick click is still seen.
                    s.held[b] = press;
                    (press ? s.down : s.up)[b] = true;
                    // Only button 0 stands in for finger 0, and only while multi-touch is off;
                    // otherwise the finger events supply the touches.
                    if (e.button != 0 || s.multiTouch) break;
                    const auto kind = press ? PointerEvent::Kind::Down : PointerEvent::Kind::Up;
                    touchChange(s, kind, 0, e.position);
                    s.pointers.push_back(PointerEvent{kind, 0, e.position, Vector2()});
                } else if (e.kind == K::MouseMove && !s.multiTouch) {
                    touchChange(s, PointerEvent::Kind::Move, 0, e.position);
                    // Recorded even with no button held, so pointer readers see hovering although
                    // no touch exists.
                    s.pointers.push_back(
                        PointerEvent{PointerEvent::Kind::Move, 0, e.position, Vector2()});
                }
                break;
            }
            case K::FingerDown:
            case K::FingerUp:
            case K::FingerMove:
            case K::FingerCancel: {
                // Ignored in single-touch mode, so a contact sent as both mouse and finger events
                // counts once.
                if (!s.multiTouch) break;
                const auto kind = e.kind == K::FingerDown   ? PointerEvent::Kind::Down
                                  : e.kind == K::FingerUp   ? PointerEvent::Kind::Up
                                  : e.kind == K::FingerMove ? PointerEvent::Kind::Move
                                                            : PointerEvent::Kind::Cancel;
                const bool known = touchOf(s, e.finger) != nullptr;
                // A move, lift or cancel of a finger that never went down is dropped.
                if (kind != PointerEvent::Kind::Down && !known) break;
                touchChange(s, kind, e.finger, e.position);
                s.pointers.push_back(PointerEvent{kind, e.finger, e.position, Vector2()});
                break;
            }
            case K::KeyDown:
                // insert reports false for a key already held, so auto-repeat does not trigger
                // getKeyDown again.
                if (s.keysHeld.insert(static_cast<int>(e.key)).second) {
                    s.keysDown.insert(static_cast<int>(e.key));
                }
                break;
            case K::KeyUp:
                if (s.keysHeld.erase(static_cast<int>(e.key)) > 0) {
                    s.keysUp.insert(static_cast<int>(e.key));
                }
                break;
            case K::Text:
                s.text += e.text;
                break;
            case K::MouseWheel:
                // One NaN or infinity would spoil the sum for the whole frame.
                if (!std::isfinite(e.scroll.x) || !std::isfinite(e.scroll.y)) break;
                s.scroll += e.scroll;
                // Each wheel step stays a separate pointer event while scroll holds the sum. The
                // id is the mouse's 0, or -1 in multi-touch mode, where 0 may be a real finger.
                s.pointers.push_back(PointerEvent{PointerEvent::Kind::Scroll, s.multiTouch ? -1 : 0,
                                                  s.mouse, e.scroll});
                break;
        }
    }
    s.applying.clear();
    return s;
}

}  // namespace

InputEvent InputEvent::mouseDown(Vector2 position, int button) {
    InputEvent e;
    e.kind = Kind::MouseDown;
    e.position = position;
    e.button = button;
    return e;
}

InputEvent InputEvent::mouseUp(Vector2 position, int button) {
    InputEvent e = mouseDown(position, button);
    e.kind = Kind::MouseUp;
    return e;
}

InputEvent InputEvent::mouseMove(Vector2 position) {
    InputEvent e;
    e.kind = Kind::MouseMove;
    e.position = position;
    return e;
}

// Expects one of the Finger kinds; other kinds do not read the finger field.
InputEvent InputEvent::fingerEvent(Kind kind, int finger, Vector2 position) {
    InputEvent e;
    e.kind = kind;
    e.finger = finger;
    e.position = position;
    return e;
}

InputEvent InputEvent::keyDown(KeyCode key) {
    InputEvent e;
    e.kind = Kind::KeyDown;
    e.key = key;
    return e;
}

InputEvent InputEvent::keyUp(KeyCode key) {
    InputEvent e = keyDown(key);
    e.kind = Kind::KeyUp;
    return e;
}

InputEvent InputEvent::typed(std::string text) {
    InputEvent e;
    e.kind = Kind::Text;
    e.text = std::move(text);
    return e;
}

InputEvent InputEvent::mouseWheel(Vector2 scroll) {
    InputEvent e;
    e.kind = Kind::MouseWheel;
    e.scroll = scroll;
    return e;
}

void Input::queueEvent(InputEvent event) {
    state().queued.push_back(std::move(event));
}

bool Input::multiTouchEnabled() {
    return state().multiTouch;
}
// Events are judged by the mode in force when they are applied, not when they were queued.
void Input::setMultiTouchEnabled(bool enabled) {
    state().multiTouch = enabled;
}

int Input::touchCount() {
    return static_cast<int>(current().touches.size());
}

// The index is a place in the list, not a finger id, and can shift when an earlier touch is
// removed. Out of range gives a default Touch.
Touch Input::getTouch(int index) {
    const State& s = current();
    if (index < 0 || index >= static_cast<int>(s.touches.size())) return Touch{};
    return s.touches[static_cast<std::size_t>(index)];
}

Vector3 Input::mousePosition() {
    const Vector2 p = current().mouse;
    return Vector3(p.x, p.y, 0.0f);
}

namespace {
// An unknown button reads as not pressed instead of indexing past the array.
bool buttonIn(const std::array<bool, kMouseButtons>& flags, int button) {
    return button >= 0 && button < kMouseButtons && flags[static_cast<std::size_t>(button)];
}
}  // namespace

bool Input::getMouseButton(int button) {
    return buttonIn(current().held, button);
}
bool Input::getMouseButtonDown(int button) {
    return buttonIn(current().down, button);
}
bool Input::getMouseButtonUp(int button) {
    return buttonIn(current().up, button);
}

Vector2 Input::mouseScrollDelta() {
    return current().scroll;
}

bool Input::getKey(KeyCode key) {
    return current().keysHeld.count(static_cast<int>(key)) > 0;
}
bool Input::getKeyDown(KeyCode key) {
    return current().keysDown.count(static_cast<int>(key)) > 0;
}
bool Input::getKeyUp(KeyCode key) {
    return current().keysUp.count(static_cast<int>(key)) > 0;
}
// Mouse buttons count as keys here and in anyKeyDown.
bool Input::anyKey() {
    const State& s = current();
    return !s.keysHeld.empty() || s.held[0] || s.held[1] || s.held[2];
}
bool Input::anyKeyDown() {
    const State& s = current();
    return !s.keysDown.empty() || s.down[0] || s.down[1] || s.down[2];
}
// The reference points into the shared state and is overwritten by the first read of a later
// frame, so copy the text to keep it. The same goes for pointerEvents.
const std::string& Input::inputString() {
    return current().text;
}

const std::vector<PointerEvent>& Input::pointerEvents() {
    return current().pointers;
}

void Input::reset() {
    State& s = state();
    // Also drops events still queued and turns multi-touch off. The frame number returns to -1, so
    // the next read applies new events even within the same frame.
    s = State{};
}

}  // namespace engine
