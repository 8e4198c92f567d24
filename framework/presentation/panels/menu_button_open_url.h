#pragma once

#include <string>

#include "engine/core/behaviour.h"

// A button that opens a web address read from configuration, with a bug-report form that
// fills the build and device details into the address.
class MenuButtonOpenURL : public engine::Behaviour {
    ENGINE_COMPONENT(, MenuButtonOpenURL)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(buttonWasPressed),
                    ENGINE_MESSAGE(bugReportButtonWasPressed))

  public:
    // Scene data: the configuration key of the address.
    std::string urlConfigKey = "privacy policy url";

    // Logs "open url: " and the address, then opens it (nothing when the key holds none).
    void buttonWasPressed();
    // The address with "<1>" the bundle version and the letter A, "<2>" and "<3>" the
    // device's system and model in Base64.
    void bugReportButtonWasPressed();
};
