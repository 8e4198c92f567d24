/*
 * Turns hits into a combo-weighted score, keeps the best result in the preferences and shows both.
 * A ScoreEvent reaches ScorePanel, which raises the multiplier, adds the points and posts
 * ComboUpdate; FloorComboHighlight answers that with a flash of the floor. On PlayerDied the panel
 * hands its total to HighScoreTracker, where GameOverPanel picks it up when it is enabled. That
 * panel therefore has to be enabled after the score is registered, or it shows an earlier result.
 */
#include "games/mallowcrag/score.h"

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/math/mathf.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/localization/localization_controller.h"
#include "games/mallowcrag/gameplay_manager.h"

namespace Mallowcrag {

namespace {

void show(engine::Image* image, bool shown) {
    if (image != nullptr) image->gameObject()->setActive(shown);
}

}  // namespace

// ---- StartPanel ----------------------------------------------------------------------------

void StartPanel::PlayGameButtonPressed() {
    // Only the start screen starts a round: a second press while the panel leaves is refused.
    GameplayManager::StartRound();
}

// ---- GameOverPanel -------------------------------------------------------------------------

std::string GameOverPanel::scoreLine(int score) {
    // A missing translation becomes the bare marker, so the line is then just the number. With
    // "Score: <1>" and 12 the marker's three characters give way to "12". Only the first marker is
    // replaced, and a text without one gets the number at its end.
    std::string line = LocalizationController::stringForKey("mallowcrag_score").value_or("<1>");
    const std::string number = std::to_string(score);
    const std::size_t at = line.find("<1>");
    if (at == std::string::npos) return line + number;
    return line.replace(at, 3, number);
}

void GameOverPanel::onEnable() {
    HighScoreTracker* tracker = HighScoreTracker::find();
    const int score = tracker != nullptr ? tracker->GetMostRecentScore() : 0;
    if (engine::Text* text = scoreText.get()) {
        text->setText(scoreLine(score));
        text->setFont(LocalizationController::currentFont());
    }
    // RegisterRoundScore has already stored a new best by this time, so a record score equals the
    // stored value and the test has to accept equality.
    if (engine::Image* marker = highScoreIndicator.get())
        marker->setEnabled(HighScoreTracker::IsHighScore(score));
}

void GameOverPanel::HomeButtonPressed() {
    GameplayManager::ReturnToStart();
}

void GameOverPanel::ReplayButtonPressed() {
    GameplayManager::Replay();
}

// ---- ScorePanel ----------------------------------------------------------------------------

void ScorePanel::onEnable() {
    score = 0;
    // A round starts a new combo: a window the last round's end cut short leaves nothing.
    multiplier = 0;
    NotificationServer& bus = NotificationServer::instance();
    bus.addObserver(gameObject(), "ScoreEvent",
                    [this](const engine::Value& note) { IncrementScore(note); });
    bus.addObserver(gameObject(), "PlayerDied", [this] { HandleGameOver(); });
    // The marker starts hidden; UpdateTotalScore shows it once the running score passes the stored
    // best.
    show(highScoreIndicator.get(), false);
    if (engine::Text* pop = scorePop.get()) pop->setText("");
    if (engine::Image* fill = comboFill.get()) fill->setFillAmount(0.0f);
    UpdateTotalScore(false);
}

// Takes back the registrations of onEnable, so that a disabled panel neither scores hits nor
// registers a round.
void ScorePanel::onDisable() {
    NotificationServer& bus = NotificationServer::instance();
    bus.removeObserver(gameObject(), "ScoreEvent");
    bus.removeObserver(gameObject(), "PlayerDied");
}

void ScorePanel::IncrementScore(const engine::Value& note) {
    if (!note.is<int>()) {
        ZDebug::LogWarning("[ScorePanel] A score event without whole points was ignored: " +
                           note.kindName());
        return;
    }
    // Raised before the multiplication, because a fresh combo stands at 0 and would score nothing.
    // Three hits of 10 points inside the window score 10, 20 and 30, 60 in all; from the fifth hit
    // on the factor stays 5.
    if (multiplier < kMaxMultiplier) ++multiplier;
    const int points = note.as<int>() * multiplier;
    score += points;
    UpdateTotalScore(true);
    PopPoints(points);
    NotificationServer::instance().postNotification("ComboUpdate", multiplier);
}

void ScorePanel::UpdateTotalScore(bool doAnimate) {
    if (engine::Text* display = scoreDisplay.get()) display->setText(std::to_string(score));
    if (doAnimate) {
        if (SimpleAnimator* animator = scaleAnimator.get()) animator->restartAnimation(true);
    }
    // The best is not written until the round ends, so this compares with earlier rounds. A tie
    // does not show the marker here.
    if (HighScoreTracker::IsAboveHighScore(score)) show(highScoreIndicator.get(), true);
}

// Restarts the combo window on each hit. If no further hit comes within ComboDuration, the end
// step drops the multiplier to 0 and the next hit counts once again.
void ScorePanel::PopPoints(int points) {
    // A new hit ends the running window without its end step.
    stopAllRoutines();
    if (engine::Text* pop = scorePop.get()) pop->setText(fmt::format("+{}", points));
    AnimationHelper::lerpMe(
        this, ComboDuration,
        [this](float value) {
            // The bar shows the time left: at a progress of 0.25 it is still 0.75 full.
            if (engine::Image* fill = comboFill.get()) fill->setFillAmount(1.0f - value);
        },
        [this] {
            if (engine::Text* pop = scorePop.get()) pop->setText("");
            multiplier = 0;
            if (engine::Image* fill = comboFill.get()) fill->setFillAmount(0.0f);
        });
}

void ScorePanel::HandleGameOver() {
    // Hits after the figure's death score nothing.
    NotificationServer::instance().removeObserver(gameObject(), "ScoreEvent");
    if (HighScoreTracker* tracker = HighScoreTracker::instance())
        tracker->RegisterRoundScore(score);
}

// ---- HighScoreTracker ----------------------------------------------------------------------

int HighScoreTracker::storedBest() {
    return engine::Preferences::getInt(HighScoreSaveKey, 0);
}

// A tie or a lower score leaves the preference unwritten, but the round's score is remembered
// either way, so that the game-over panel can show the round and not the best.
void HighScoreTracker::RegisterRoundScore(int score) {
    if (storedBest() < score) {
        engine::Preferences::setInt(HighScoreSaveKey, score);
        engine::Preferences::save();
    }
    lastRegisteredScore = score;
}

// The initial -1 means that this tracker has registered no round yet, and the stored best stands
// in. A round of 0 points is a real result and is returned as 0.
int HighScoreTracker::GetMostRecentScore() const {
    return lastRegisteredScore >= 0 ? lastRegisteredScore : storedBest();
}

bool HighScoreTracker::IsHighScore(int score) {
    return score >= storedBest();
}

bool HighScoreTracker::IsAboveHighScore(int score) {
    return score > storedBest();
}

// ---- FloorComboHighlight -------------------------------------------------------------------

void FloorComboHighlight::onEnable() {
    engine::MeshRenderer* renderer = floorRenderer.get();
    material = renderer != nullptr ? renderer->material() : nullptr;
    // Bounds of 2 and 5 give a span of 3. A bound changed later leaves this span as it was until
    // the next activation.
    comboAmountHigh = comboAmountMax - comboAmountMin;
    NotificationServer::instance().addObserver(
        gameObject(), "ComboUpdate", [this](const engine::Value& note) { Highlight(note); });
}

void FloorComboHighlight::onDisable() {
    NotificationServer::instance().removeObserver(gameObject(), "ComboUpdate");
}

// With bounds 2 and 5, the combos 2, 3, 4 and 5 give t = 0, 1/3, 2/3 and 1. The lowest combo thus
// aims at baseColor itself, and the clamp holds higher ones at maxColor.
engine::Color FloorComboHighlight::targetColor(int combo) const {
    // Equal bounds have no span: every combo from the bound on glows fully.
    const float t = comboAmountHigh > 0
                        ? engine::Mathf::clamp01(static_cast<float>(combo - comboAmountMin) /
                                                 static_cast<float>(comboAmountHigh))
                        : 1.0f;
    return engine::Color::lerp(baseColor, maxColor, t);
}

void FloorComboHighlight::Highlight(const engine::Value& note) {
    const int combo = note.as<int>();
    if (!note.is<int>() || combo < comboAmountMin) return;
    const engine::Color target = targetColor(combo);
    // A glow still running would write to the same material as the new one. A combo below the
    // lower bound has already returned, so it lets a running glow finish.
    stopRoutine(glow_);
    // The three-argument form runs on the linear curve.
    glow_ = AnimationHelper::lerpMe(this, highlightDuration, [this, target](float value) {
        // The curve turns the linear progress into the blend: 0 gives baseColor, 1 gives the
        // target. The floor keeps the colour of the last step.
        if (material != nullptr)
            material->setColor(
                engine::Material::kColourFill,
                engine::Color::lerp(baseColor, target, highlightCurve.evaluate(value)));
    });
}

}  // namespace Mallowcrag
