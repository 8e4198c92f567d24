#pragma once

#include <functional>

// The panels the advertising flow shows: the wait panel while a video is awaited and the
// error panels for a video that is unavailable or was skipped (the player's tap moves the
// error panel away and then runs the completion once).
namespace AdPanels {

bool waitPanelIsShowing();
void showWaitPanel();
void hideWaitPanel();
void showAdUnavailableErrorPanel(std::function<void()> completion);
void showAdSkippedErrorPanel(std::function<void()> completion);

}  // namespace AdPanels
