#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/game_services.h"

// A scriptable game-services platform for tests: it records every call, signs in or
// fails as set, and either answers each call at once or holds the completions until the
// test releases them (to check what happens while a call is on its way). Local: nothing
// leaves the process.
class FakeGameServices final : public engine::GameServices {
  public:
    struct ScoreReport {
        std::int64_t score;
        std::string boardId;
    };
    struct ProgressReport {
        std::string achievementId;
        double percent;
    };

    std::string describe() const override { return "fake game services (local, in memory)"; }
    bool isSignedIn() const override { return signedIn; }
    void signIn(Completion completion) override {
        ++signInCalls;
        answer([this, completion] {
            signedIn = signInSucceeds;
            if (completion) completion(signInSucceeds);
        });
    }
    void reportScore(std::int64_t score, std::string_view boardId, Completion completion) override {
        scoreReports.push_back({score, std::string(boardId)});
        answer([this, completion] {
            if (completion) completion(reportsSucceed);
        });
    }
    void reportAchievementProgress(std::string_view achievementId, double percent,
                                   Completion completion) override {
        progressReports.push_back({std::string(achievementId), percent});
        answer([this, completion] {
            if (completion) completion(reportsSucceed);
        });
    }
    void loadScores(std::string_view boardId, ScoresLoaded completion) override {
        scoreLoads.emplace_back(boardId);
        answer([this, completion] {
            if (completion)
                completion(loadsSucceed,
                           loadsSucceed ? scores : std::vector<engine::GameServicesScore>{});
        });
    }
    void loadAchievementDescriptions(AchievementsLoaded completion) override {
        ++achievementLoads;
        answer([this, completion] {
            if (completion) completion(loadsSucceed ? std::optional(achievements) : std::nullopt);
        });
    }
    void showLeaderboardScreen() override { ++leaderboardScreens; }
    void showAchievementScreen() override { ++achievementScreens; }

    // Runs the held completions in call order (those they add included).
    void releaseHeld() {
        while (!held.empty()) {
            auto next = std::move(held.front());
            held.pop_front();
            next();
        }
    }

    // Settings.
    bool signedIn = false;
    bool signInSucceeds = true;
    bool reportsSucceed = true;
    bool loadsSucceed = true;
    bool holdCompletions = false;
    std::vector<engine::GameServicesScore> scores;
    std::vector<engine::GameServicesAchievement> achievements;

    // Records.
    int signInCalls = 0;
    std::vector<ScoreReport> scoreReports;
    std::vector<ProgressReport> progressReports;
    std::vector<std::string> scoreLoads;
    int achievementLoads = 0;
    int leaderboardScreens = 0;
    int achievementScreens = 0;
    std::deque<std::function<void()>> held;

  private:
    void answer(std::function<void()> step) {
        if (holdCompletions) {
            held.push_back(std::move(step));
        } else {
            step();
        }
    }
};
