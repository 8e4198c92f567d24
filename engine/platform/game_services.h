#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One entry of a loaded leaderboard: the owner's user identifier and the score.
struct GameServicesScore {
    std::string userId;
    std::int64_t value = 0;
};

// One achievement as the service describes it, with the progress it holds for the player.
struct GameServicesAchievement {
    std::string id;
    double percentComplete = 0.0;
};

// The platform's game services: the local player's sign-in, leaderboard scores and
// achievement progress in percent, and the service's own leaderboard and achievement
// screens. Every completion runs exactly once, on the main thread. Main thread only.
class GameServices {
  public:
    using Completion = std::function<void(bool success)>;
    using ScoresLoaded = std::function<void(bool success, std::vector<GameServicesScore> scores)>;
    // None when the descriptions could not be loaded.
    using AchievementsLoaded =
        std::function<void(std::optional<std::vector<GameServicesAchievement>> achievements)>;

    virtual ~GameServices() = default;

    // What stands behind the service, for log lines.
    virtual std::string describe() const = 0;
    virtual bool isSignedIn() const = 0;
    virtual void signIn(Completion completion) = 0;
    virtual void reportScore(std::int64_t score, std::string_view boardId,
                             Completion completion) = 0;
    virtual void reportAchievementProgress(std::string_view achievementId, double percent,
                                           Completion completion) = 0;
    // The board's scores, highest first.
    virtual void loadScores(std::string_view boardId, ScoresLoaded completion) = 0;
    virtual void loadAchievementDescriptions(AchievementsLoaded completion) = 0;
    virtual void showLeaderboardScreen() = 0;
    virtual void showAchievementScreen() = 0;

    // The service the system uses. Until one is installed: the local stand-in with its
    // file in the data folder current at the first use.
    static std::shared_ptr<GameServices> current();
    // Installs a service; none goes back to the default.
    static void install(std::shared_ptr<GameServices> service);
};

// The desktop stand-in: a local player who signs in at once (unless told to refuse), and
// scores and achievements kept in one JSON file ("gameservices.json" in the data folder),
//   {"player": NAME, "boards": {BOARD: [SCORE, ...]}, "achievements": {ID: PERCENT}}
// replaced whole on every change through a temporary file that is synced and renamed
// into place. A board keeps the player's best score; an achievement the highest percent
// reported (0 to 100). A file that does not read (not JSON, or of another shape) counts
// as empty with a warning and is kept as "gameservices.json.damaged" before the next
// write replaces it. Its screens are simple panels in the window, closed by a tap.
// Nothing leaves the machine.
class LocalGameServices final : public GameServices {
  public:
    static constexpr std::string_view kFileName = "gameservices.json";
    static constexpr std::string_view kPlayerName = "local player";

    explicit LocalGameServices(std::filesystem::path file);

    std::string describe() const override;
    bool isSignedIn() const override { return signedIn_; }
    // Signs in at once, or fails at once while refusing (and signs out).
    void signIn(Completion completion) override;
    // Fail while signed out, and when the file cannot be written (logged; the value is
    // kept in memory and goes out with the next write).
    void reportScore(std::int64_t score, std::string_view boardId, Completion completion) override;
    void reportAchievementProgress(std::string_view achievementId, double percent,
                                   Completion completion) override;
    void loadScores(std::string_view boardId, ScoresLoaded completion) override;
    void loadAchievementDescriptions(AchievementsLoaded completion) override;
    // Show the panel while a scene is loaded; nothing otherwise.
    void showLeaderboardScreen() override;
    void showAchievementScreen() override;

    // While set, every sign-in fails, so the signed-out paths can be run.
    void setRefuseSignIn(bool refuse) { refuseSignIn_ = refuse; }
    bool refusesSignIn() const { return refuseSignIn_; }
    const std::filesystem::path& file() const { return file_; }

    // The texts of the screens: one line per score or achievement.
    std::vector<std::string> leaderboardLines() const;
    std::vector<std::string> achievementLines() const;

    // The screens' own words in the player's language: the text for a key (given the
    // English text) and the font that has its glyphs. Without a source the screens read in
    // English in the default font. The score and achievement lines themselves are data.
    struct ScreenText {
        std::string text;
        std::string font;
    };
    using TextSource = std::function<ScreenText(std::string_view key, std::string_view english)>;
    static void setTextSource(TextSource source);
    static ScreenText screenText(std::string_view key, std::string_view english);

  private:
    void load();
    bool write();
    // `lines` empty: the screen says `empty` instead.
    void showScreen(std::string_view name, const ScreenText& title, std::vector<std::string> lines,
                    const ScreenText& empty);

    std::filesystem::path file_;
    bool loaded_ = false;
    bool damaged_ = false;
    bool signedIn_ = false;
    bool refuseSignIn_ = false;
    std::map<std::string, std::int64_t> boards_;
    std::map<std::string, double> achievements_;
};

}  // namespace engine
