#include "engine/platform/system_info.h"

#include <fstream>
#include <optional>

namespace engine {

namespace {

std::optional<std::string>& graphicsOverride() {
    static std::optional<std::string> value;
    return value;
}

std::optional<std::string>& modelOverride() {
    static std::optional<std::string> value;
    return value;
}

std::string readProductName() {
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    std::string line;
    if (in && std::getline(in, line)) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        if (!line.empty()) return line;
    }
    return "PC";
}

}  // namespace

std::string SystemInfo::graphicsDeviceName() {
    if (graphicsOverride()) return *graphicsOverride();
    return "Null Device";
}

std::string SystemInfo::deviceModel() {
    if (modelOverride()) return *modelOverride();
    static const std::string model = readProductName();
    return model;
}

void SystemInfo::setGraphicsDeviceName(std::string name) {
    graphicsOverride() = std::move(name);
}
void SystemInfo::setDeviceModel(std::string model) {
    modelOverride() = std::move(model);
}

void SystemInfo::reset() {
    graphicsOverride().reset();
    modelOverride().reset();
}

}  // namespace engine
