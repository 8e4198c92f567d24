/*
 * Keeps a local player's best scores and achievement progress in two maps, mirrors them in one
 * JSON file and shows them on simple screens. Callers reach the service through a process-wide
 * slot that is filled with the local service when it is empty. Work on the data starts with
 * load(), which reads the file once; a report then raises a map entry and write() puts the whole
 * state back on disk. Being signed in is required for reports and for loading through completions,
 * but not for the screens. Completions run before the call that took them returns.
 */
#include "engine/platform/game_services.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "engine/core/application.h"
#include "engine/core/atomic_file.h"
#include "engine/core/console.h"
#include "engine/core/file_read.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"
#include "engine/math/vector2.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

// The one slot that current() and install() share. It is returned by reference so both change the
// same pointer, and being local to the function it is ready at its first use.
std::shared_ptr<GameServices>& installed() {
    static std::shared_ptr<GameServices> service;
    return service;
}

// The anchors are fractions of the parent's area, and the zero size delta adds nothing to them, so
// the child fills exactly the part between its anchors.
GameObject* uiChild(GameObject* parent, std::string name, Vector2 anchorMin, Vector2 anchorMax) {
    GameObject* object = GameObject::create(std::move(name), parent->transform());
    auto* rect = object->addComponent<RectTransform>();
    rect->setAnchorMin(anchorMin);
    rect->setAnchorMax(anchorMax);
    rect->setSizeDelta(Vector2(0.0f, 0.0f));
    return object;
}

Text* uiText(GameObject* parent, std::string name, std::string text, int size, Vector2 anchorMin,
             Vector2 anchorMax, TextAnchor alignment, const std::string& font = {}) {
    GameObject* object = uiChild(parent, std::move(name), anchorMin, anchorMax);
    auto* label = object->addComponent<Text>();
    label->setText(std::move(text));
    // An empty font name leaves the label with the font a new Text starts with.
    if (!font.empty()) label->setFont(font);
    label->setFontSize(size);
    label->setAlignment(alignment);
    return label;
}

}  // namespace

std::shared_ptr<GameServices> GameServices::current() {
    std::shared_ptr<GameServices>& service = installed();
    if (!service) {
        // The path is fixed at this moment. A later change of the data folder has no effect on
        // this instance; only install(nullptr) makes the next call build a new one.
        service = std::make_shared<LocalGameServices>(
            std::filesystem::path(Application::persistentDataPath()) /
            LocalGameServices::kFileName);
    }
    return service;
}

void GameServices::install(std::shared_ptr<GameServices> service) {
    // Callers that still hold the former service keep it alive through their own pointer.
    installed() = std::move(service);
}

// ---- the local stand-in -------------------------------------------------------------------

LocalGameServices::LocalGameServices(std::filesystem::path file) : file_(std::move(file)) {}

std::string LocalGameServices::describe() const {
    return "local game services (this machine only, " + file_.string() + ")";
}

void LocalGameServices::load() {
    if (loaded_) return;
    // Set before reading, so a missing or damaged file is not tried again. From here on the maps
    // are what counts, and the next write replaces whatever the file holds by then.
    loaded_ = true;
    // Opened without blocking (a pipe in its place is refused) and far above any real file.
    constexpr std::size_t kMaxFileBytes = 8u << 20;
    const FileRead read = readRegularFile(file_, kMaxFileBytes);
    if (read.missing) return;  // no file yet: nothing reported so far
    // The last argument turns parse exceptions off: bad text gives a discarded value, which is
    // tested below. Without bytes a null value fills in until the read error is reported.
    const nlohmann::json json =
        read.bytes ? nlohmann::json::parse(*read.bytes, nullptr, false) : nlohmann::json();
    // Both maps are emptied because earlier entries may already be in: if the third board is bad,
    // the first two go as well, and a bad achievement drops all the boards. The flag tells write()
    // to move the file aside first.
    auto damaged = [&](std::string_view reason) {
        damaged_ = true;
        boards_.clear();
        achievements_.clear();
        Console::warning("[GameServices] The game-services file " + file_.string() +
                         " is damaged (" + std::string(reason) + "); it reads as empty");
    };
    if (!read.bytes) return damaged(read.error);
    if (json.is_discarded() || !json.is_object()) return damaged("not a JSON object");
    if (json.contains("boards")) {
        const nlohmann::json& boards = json["boards"];
        if (!boards.is_object()) return damaged("\"boards\" is not an object");
        for (const auto& [board, scores] : boards.items()) {
            // Only the first element counts, and it must be an integer: [120, 90] reads as 120,
            // while [], [12.5] and ["12"] make the file damaged.
            if (!scores.is_array() || scores.empty() || !scores[0].is_number_integer()) {
                return damaged("board \"" + board + "\" holds no score");
            }
            boards_[board] = scores[0].get<std::int64_t>();
        }
    }
    if (json.contains("achievements")) {
        const nlohmann::json& achievements = json["achievements"];
        if (!achievements.is_object()) return damaged("\"achievements\" is not an object");
        for (const auto& [id, percent] : achievements.items()) {
            if (!percent.is_number() || !std::isfinite(percent.get<double>())) {
                return damaged("achievement \"" + id + "\" holds no percent");
            }
            // A percent out of range is no damage; 140 simply reads as 100.
            achievements_[id] = std::clamp(percent.get<double>(), 0.0, 100.0);
        }
    }
}

// Writes the complete state from the maps, so load() must have run before; otherwise the entries
// only the file knows would be lost.
bool LocalGameServices::write() {
    nlohmann::json json = nlohmann::json::object();
    json["player"] = std::string(kPlayerName);
    json["boards"] = nlohmann::json::object();
    // A one-element array, the shape load() expects for a board.
    for (const auto& [board, score] : boards_)
        json["boards"][board] = nlohmann::json::array({score});
    json["achievements"] = nlohmann::json::object();
    for (const auto& [id, percent] : achievements_) json["achievements"][id] = percent;
    std::error_code ec;
    if (damaged_ && std::filesystem::exists(file_, ec)) {
        const std::string aside = file_.string() + ".damaged";
        std::filesystem::rename(file_, aside, ec);
        if (ec) {
            Console::error("[GameServices] Could not keep the damaged file as " + aside + ": " +
                           ec.message() + "; nothing written");
            // The damaged flag stays set, so the next write tries the renaming again before it
            // replaces the file.
            return false;
        }
        Console::warning("[GameServices] Kept the damaged game-services file as " + aside);
    }
    // By now the damaged file has been moved away, so later writes must not rename the good file
    // that takes its place.
    damaged_ = false;
    std::string error;
    if (!writeFileAtomically(file_.string(), json.dump(2) + "\n", error)) {
        Console::error("[GameServices] Could not write " + file_.string() + ": " + error);
        return false;
    }
    return true;
}

void LocalGameServices::signIn(Completion completion) {
    // While refusing, this also signs out a player who was signed in.
    signedIn_ = !refuseSignIn_;
    if (refuseSignIn_) Console::info("[GameServices] Local sign-in refused (set to refuse)");
    if (completion) completion(signedIn_);
}

void LocalGameServices::reportScore(std::int64_t score, std::string_view boardId,
                                    Completion completion) {
    bool ok = false;
    if (!signedIn_) {
        Console::warning("[GameServices] Score not reported: the local player is signed out");
    } else if (boardId.empty()) {
        Console::warning("[GameServices] Score not reported: no board identifier");
    } else {
        load();
        // The first score is taken whatever its value, even a negative one. After that only a
        // higher one replaces it: with 120 stored, 90 changes nothing and 150 becomes the new
        // best.
        auto [it, added] = boards_.try_emplace(std::string(boardId), score);
        if (!added && score > it->second) it->second = score;
        // Written even when the best score did not change, which also brings out a value left in
        // memory by a failed write. The result tells whether the file was written, not whether the
        // score was a new best.
        ok = write();
    }
    if (completion) completion(ok);
}

void LocalGameServices::reportAchievementProgress(std::string_view achievementId, double percent,
                                                  Completion completion) {
    bool ok = false;
    if (!signedIn_) {
        Console::warning("[GameServices] Achievement not reported: the local player is signed out");
    } else if (achievementId.empty() || !std::isfinite(percent)) {
        Console::warning("[GameServices] Achievement not reported: no identifier or no percent");
    } else {
        load();
        const double clamped = std::clamp(percent, 0.0, 100.0);
        auto [it, added] = achievements_.try_emplace(std::string(achievementId), clamped);
        // Progress does not go back: after 60, a report of 40 leaves 60, and one of 130 is clamped
        // to 100.
        if (!added && clamped > it->second) it->second = clamped;
        ok = write();
    }
    if (completion) completion(ok);
}

void LocalGameServices::loadScores(std::string_view boardId, ScoresLoaded completion) {
    if (!completion) return;
    if (!signedIn_) return completion(false, {});
    load();
    std::vector<GameServicesScore> scores;
    // A board without an entry is no failure: the completion gets success with an empty list.
    // Otherwise the list holds the single best score.
    if (auto it = boards_.find(std::string(boardId)); it != boards_.end()) {
        scores.push_back({std::string(kPlayerName), it->second});
    }
    completion(true, std::move(scores));
}

void LocalGameServices::loadAchievementDescriptions(AchievementsLoaded completion) {
    if (!completion) return;
    // None stands for signed out; a signed-in player without achievements gets an empty list.
    if (!signedIn_) return completion(std::nullopt);
    load();
    std::vector<GameServicesAchievement> list;
    for (const auto& [id, percent] : achievements_) list.push_back({id, percent});
    completion(std::move(list));
}

namespace {
// One source for all instances, empty until setTextSource() fills it. An empty function tests
// false, which screenText() uses to fall back to English.
LocalGameServices::TextSource& screenTextSource() {
    static LocalGameServices::TextSource source;
    return source;
}
}  // namespace

void LocalGameServices::setTextSource(TextSource source) {
    screenTextSource() = std::move(source);
}

LocalGameServices::ScreenText LocalGameServices::screenText(std::string_view key,
                                                            std::string_view english) {
    if (const TextSource& source = screenTextSource()) {
        ScreenText text = source(key, english);
        // A source that has no text for the key answers with an empty one. Its font is then
        // dropped as well, so the English words appear in the default font.
        if (!text.text.empty()) return text;
    }
    return {std::string(english), {}};
}

std::vector<std::string> LocalGameServices::leaderboardLines() const {
    // The first call may have to read the file, which fills the maps although the method is const.
    const_cast<LocalGameServices*>(this)->load();
    std::vector<std::string> lines;
    for (const auto& [board, score] : boards_) {
        lines.push_back(board + ": " + std::string(kPlayerName) + " " + std::to_string(score));
    }
    if (lines.empty()) lines.emplace_back("No scores yet");
    return lines;
}

std::vector<std::string> LocalGameServices::achievementLines() const {
    const_cast<LocalGameServices*>(this)->load();
    std::vector<std::string> lines;
    for (const auto& [id, percent] : achievements_) {
        // Rounded down so that 99.9 shows as 99% and only finished achievements show 100%. The
        // stored range of 0 to 100 keeps the cast within int.
        lines.push_back(id + ": " + std::to_string(static_cast<int>(std::floor(percent))) + "%");
    }
    if (lines.empty()) lines.emplace_back("No achievements yet");
    return lines;
}

void LocalGameServices::showLeaderboardScreen() {
    load();
    // The map is tested here because leaderboardLines() is never empty: it would return its
    // English sentence as a line of data, and the translated one would not be used.
    showScreen("GameServicesLeaderboardScreen",
               screenText("game_services_leaderboard_title", "Leaderboard (local)"),
               boards_.empty() ? std::vector<std::string>{} : leaderboardLines(),
               screenText("game_services_no_scores", "No scores yet"));
}

void LocalGameServices::showAchievementScreen() {
    load();
    // As on the leaderboard screen, an empty map passes no lines, so the translated sentence and
    // its font are used.
    showScreen("GameServicesAchievementScreen",
               screenText("game_services_achievements_title", "Achievements (local)"),
               achievements_.empty() ? std::vector<std::string>{} : achievementLines(),
               screenText("game_services_no_achievements", "No achievements yet"));
}

// A canvas over everything: a dark backdrop that closes the screen when tapped, the title
// and one line per entry.
void LocalGameServices::showScreen(std::string_view name, const ScreenText& title,
                                   std::vector<std::string> lines, const ScreenText& empty) {
    // Without a scene there is nowhere to create the objects, so the call ends with a warning.
    SceneManager* scenes = SceneManager::current();
    Scene* scene = scenes != nullptr ? scenes->activeScene() : nullptr;
    if (scene == nullptr) {
        Console::warning("[GameServices] No scene to show the " + title.text + " screen in");
        return;
    }
    GameObject* root = scene->createObject(std::string(name));
    root->addComponent<RectTransform>();
    root->addComponent<Canvas>()->setSortingOrder(1000);  // over the game's own panels
    auto* scaler = root->addComponent<CanvasScaler>();
    scaler->setUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    // Font sizes below are in units of this portrait resolution. The title's band, for example,
    // runs from 0.85 to 0.95 of the height, which is 192 of 1920 units for text of size 80.
    scaler->setReferenceResolution(Vector2(1080.0f, 1920.0f));
    GameObject* backdrop = uiChild(root, "Backdrop", Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    backdrop->addComponent<Image>()->setColor(Color(0.04f, 0.05f, 0.10f, 0.94f));
    auto* close = backdrop->addComponent<Button>();
    // Everything on the screen hangs under root, so destroying that one object closes it all.
    close->onClick().addListener([root] { destroy(root); });
    uiText(backdrop, "Title", title.text, 80, Vector2(0.0f, 0.85f), Vector2(1.0f, 0.95f),
           TextAnchor::MiddleCenter, title.font);
    std::string body;
    for (const std::string& line : lines) body += line + "\n";
    if (lines.empty()) body = empty.text;
    // The lines of data read from the left; the one sentence of an empty screen stands in
    // the middle, in either direction of writing.
    uiText(backdrop, "Lines", body, 48, Vector2(0.1f, 0.2f), Vector2(0.9f, 0.82f),
           lines.empty() ? TextAnchor::UpperCenter : TextAnchor::UpperLeft,
           lines.empty() ? empty.font : std::string());
    // Looked up at each showing, so a changed text source takes effect the next time a screen
    // opens.
    const ScreenText hint = screenText("game_services_tap_to_close", "Tap to close");
    uiText(backdrop, "Hint", hint.text, 40, Vector2(0.0f, 0.05f), Vector2(1.0f, 0.12f),
           TextAnchor::MiddleCenter, hint.font);
}

}  // namespace engine
