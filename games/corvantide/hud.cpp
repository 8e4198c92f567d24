/*
 * Keeps the round's display current and works out where the virtual stick lies on the screen. Most
 * changes arrive as notifications that awake subscribes to, while the challenge text is compared
 * with the round controller's in each update. SetControlPoints turns the stick's layout into
 * pixels and is run again at the start of a round, on a touch and on a change of control mode.
 * References to widgets may be empty, and what depends on them is then skipped.
 */
#include "games/corvantide/hud.h"

#include <string>

#include "engine/render/screen.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/menu/menu_controller.h"
#include "games/corvantide/challenge.h"
#include "games/corvantide/corvantide_control.h"

namespace Corvantide {

namespace {

void setText(engine::Text* text, std::string value) {
    if (text != nullptr) text->setText(std::move(value));
}

}  // namespace

void HUD::awake() {
    // Has to come before the SetControlPoints call below, which returns early without it.
    rtf = getComponent<engine::RectTransform>();
    NotificationServer& bus = NotificationServer::instance();
    engine::GameObject* owner = gameObject();
    bus.addObserver(owner, "playerScoreDidChange", [this](const engine::Value& v) {
        // A notification without an int still refreshes the score, which is then read from the
        // round controller.
        setText(playerScoreText.get(), std::to_string(v.kind() == engine::Value::Kind::Int
                                                          ? v.as<int>()
                                                          : CorvantideControl::playerScore()));
    });
    bus.addObserver(owner, "startGame", [this] { roundStart(); });
    bus.addObserver(owner, "controlModeDidChange", [this] { SetControlPoints(); });
    bus.addObserver(owner, "touchDown", [this] {
        if (engine::CanvasGroup* group = virtualStickImage.get()) group->setAlpha(1.0f);
        SetControlPoints();
    });
    bus.addObserver(owner, "touchUp", [this] {
        if (engine::CanvasGroup* group = virtualStickImage.get()) group->setAlpha(0.4f);
    });
    bus.addObserver(owner, "nextLevel", [this](const engine::Value& v) {
        if (v.kind() == engine::Value::Kind::Int)
            setText(levelText.get(), std::to_string(v.as<int>()));
    });
    SetControlPoints();
    setText(playerScoreText.get(), "0");
}

void HUD::roundStart() {
    setText(levelText.get(), "1");
    if (engine::GameObject* button = pauseButton.get()) button->setActive(true);
    if (engine::GameObject* counter = challengeCounter.get()) {
        // With no finishAfterLevels condition the default of -1 keeps the counter visible; a value
        // such as 5 hides it even though a challenge is active.
        counter->setActive(ChallengeManager::activeChallenge != nullptr &&
                           !(ChallengeManager::GetCondition("finishAfterLevels", -1) > 0));
    }
    setText(challengeScoreText.get(), "0");
    SetControlPoints();
}

void HUD::update() {
    // The round controller keeps the counter's text; the HUD shows it.
    CorvantideControl* control = CorvantideControl::instance();
    engine::Text* text = challengeScoreText.get();
    // An empty text leaves the "0" from roundStart in place, and the comparison avoids setting an
    // unchanged text in each frame.
    if (control != nullptr && text != nullptr && !control->challengeScoreText.empty() &&
        text->text() != control->challengeScoreText) {
        text->setText(control->challengeScoreText);
    }
}

void HUD::Pause() {
    CorvantideControl::setPaused(!CorvantideControl::paused());
    if (CorvantideControl::paused()) {
        MenuController::showUI("PausePanel");
    } else {
        MenuController::hideUI("PausePanel");
    }
}

void HUD::SetControlPoints() {
    ZDebug::Log("[HUD] Setting control point position");
    engine::RectTransform* stick = virtualStick.get();
    engine::RectTransform* own = rtf.get();
    if (stick == nullptr || own == nullptr) return;
    const engine::Rect area = own->rect();
    // The width is a divisor below; a rectangle that has no size yet leaves the earlier values
    // standing.
    if (!(area.width > 0.0f)) return;
    const engine::Vector2 anchor = stick->anchorMin();
    // The anchor is a fraction of the HUD's area, so it is scaled to layout units before the
    // offset is added. With a width of 800, an anchor x of 0.25 and an offset of 100, x is 300; on
    // a screen 1600 pixels wide the scale is 2 and the centre lies at 600.
    const engine::Vector2 position =
        stick->anchoredPosition() + engine::Vector2(anchor.x * area.width, anchor.y * area.height);
    const float scale = static_cast<float>(engine::Screen::width()) / area.width;
    controlCentrePoint = position * scale;
    // Half the width makes this a radius: a stick 200 units wide at scale 2 gives 200 pixels.
    controlDeadzoneSize = stick->rect().width * scale * 0.5f;
    stick->gameObject()->setActive(CorvantideControl::controlMode() == ControlMode::VirtualStick);
}

void HUD::ShowPauseButton(bool shown) {
    HUD* hud = engine::findObjectOfType<HUD>(true);
    if (hud == nullptr) return;
    if (engine::GameObject* button = hud->pauseButton.get()) button->setActive(shown);
}

}  // namespace Corvantide
