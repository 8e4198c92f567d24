#pragma once

#include <string>

// The start of every small game: what its entry component does when the scene boot sends
// "playtimeShouldBegin", before the game's own set-up.
namespace SmallGames {

// Logs "LET THE GAMES BEGIN!" (sea foam), makes the panel the main panel group, shows it
// and posts "PlaytimeDidBegin" (the deep-link controller takes a waiting support link then).
void beginPlaytime(const std::string& initialGamePanel);

}  // namespace SmallGames
