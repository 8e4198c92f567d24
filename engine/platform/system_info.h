#pragma once

#include <string>

namespace engine {

// What the platform tells about the machine: the graphics device's name and the device
// model. Desktop answers: the renderer's device name ("Null Device" while no window
// renderer runs) and the machine's product name from the firmware tables ("PC" when it
// cannot be read). Tests set their own answers; reset() goes back to the platform's.
class SystemInfo {
  public:
    static std::string graphicsDeviceName();
    static std::string deviceModel();

    static void setGraphicsDeviceName(std::string name);
    static void setDeviceModel(std::string model);
    static void reset();
};

}  // namespace engine
