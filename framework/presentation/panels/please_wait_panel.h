#pragma once

// The wait panel "PleaseWait", shown while a slow step runs (a video advertisement that
// loads, a code that is being redeemed). Works through the menu controller.
class PleaseWaitPanel {
  public:
    static constexpr const char* kPanelName = "PleaseWait";

    // Puts the shared close button under the wait panel, then shows the wait panel.
    static void show();
    // Pops whatever panel is on top of the stack (the wait panel when it is on top).
    static void hide();
};
