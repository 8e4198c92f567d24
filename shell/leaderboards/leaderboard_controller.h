#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

// One loaded leaderboard entry: the owner's user identifier on the platform and the score.
struct FriendScore {
    FriendScore(std::string name, std::int32_t score) : name(std::move(name)), score(score) {}
    std::string name;
    std::int32_t score = 0;
};

// Orders two scores from the lowest to the highest.
struct FriendScore_SortByScore {
    int Compare(const FriendScore& x, const FriendScore& y) const {
        return x.score < y.score ? -1 : (x.score == y.score ? 0 : 1);
    }
    bool operator()(const FriendScore& x, const FriendScore& y) const { return Compare(x, y) < 0; }
};

// A score with two context counts and an 11-bit check field packed into one 64-bit value:
// bits 0-29 score, 30-42 blocks, 43-52 balls, 53-63 check. Larger values spill into the
// next field (callers keep them within their widths).
struct ScoreContextPacker {
    static constexpr std::uint32_t LEETKEY = 0x539;  // 11 bits

    ScoreContextPacker(std::uint32_t score, std::uint32_t blocks, std::uint32_t balls)
        : score(score), blocks(blocks), balls(balls), checksum(CalculateChecksum()) {}
    std::uint32_t CalculateChecksum() const {
        return ((score ^ blocks ^ balls) & 0x7FFu) ^ LEETKEY;
    }
    std::uint64_t GetPackedInt() const {
        return std::uint64_t{score} | (std::uint64_t{blocks} << 30) | (std::uint64_t{balls} << 43) |
               (std::uint64_t{checksum} << 53);
    }

    std::uint32_t score;
    std::uint32_t blocks;
    std::uint32_t balls;
    std::uint32_t checksum;
};

// The leaderboard of one store. The base does nothing and has no leaderboards.
class LeaderboardPlatformBase {
  public:
    virtual ~LeaderboardPlatformBase() = default;
    virtual bool leaderboardsAreAvailable() { return false; }
    virtual void relogin() {}
    virtual void bootstrap() {}
    virtual void showLeaderboards() {}
    virtual void setNewHighScore(int newScore) {}
    virtual void setNewHighBallScore(int newScore) {}

    std::string leaderboardID;
};

// The leaderboard on the game-services platform (engine::GameServices::current()).
// A score that cannot be sent (signed out, or the report failed) waits in memory for the
// next successful sign-in; only the last one waits.
class LeaderboardPlatformGooglePlay : public LeaderboardPlatformBase {
  public:
    bool leaderboardsAreAvailable() override { return playerIsAuthenticated; }
    void relogin() override;
    void bootstrap() override;
    void showLeaderboards() override;
    void setNewHighScore(int newScore) override;
    void loginCallback(bool success);
    void loadScores();

    bool playerIsAuthenticated = false;
    bool highScoreWaitingToBeSent = false;
    std::int32_t highScoreThatIsWaiting = 0;
};

class LeaderboardPlatformAmazon : public LeaderboardPlatformBase {};
class LeaderboardPlatformIos : public LeaderboardPlatformBase {};

// A simulated, signed-in leaderboard for development runs: after two seconds it fakes a
// sign-in, after two more it posts fifteen made-up scores.
class LeaderboardPlatformEditor : public LeaderboardPlatformBase {
  public:
    bool leaderboardsAreAvailable() override { return true; }
    void bootstrap() override;
    void playerFakeAuthenticated();
    void fakeScoresLoaded();
};

// The process-wide leaderboard service, made on first use. The first bootstrap chooses
// the platform by configuration ("enable leaderboard controller" and the marketplace);
// every other operation forwards to it and does nothing before.
class LeaderboardController {
  public:
    static LeaderboardController& instance();

    void bootstrap();
    void setHighScore(int newScore);
    void showLeaderboards();
    void retryLogin();
    bool leaderboardsAreAvailable();

    // "gameServicesRefuseSignIn" (yes: the local stand-in refuses every sign-in, so that
    // the signed-out paths can be run); nothing for another game-services platform.
    static void applyGameServicesSettings();

    LeaderboardPlatformBase* platform() const { return platformLeaderboard.get(); }
    // Forgets the choice, as in a new process (the controller is process-wide).
    static void resetClassState();

    bool hasBeenBootstrapped = false;
    std::unique_ptr<LeaderboardPlatformBase> platformLeaderboard;
};

// The ready-made leaderboard button: shows the store's artwork and, when pressed, opens
// the leaderboard when the player is signed in and tries the sign-in again otherwise.
class LeaderboardButton : public engine::Behaviour {
    ENGINE_COMPONENT(, LeaderboardButton)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(OnButtonClick))

  public:
    engine::Ref<engine::GameObject> appleImage;
    engine::Ref<engine::GameObject> googleImage;

    void OnButtonClick();

  protected:
    void onEnable() override;
};
