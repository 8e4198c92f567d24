#pragma once

#include <string_view>

// The challenge events of the analytics catalogue, sent through its facade with the
// catalogue's event names and keys.
namespace ChallengeAnalytics {
void challengeStart(std::string_view challengeName);
void challengeComplete(std::string_view challengeName);
}  // namespace ChallengeAnalytics
