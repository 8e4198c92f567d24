// Fuzzes the desktop remote-settings reader with whole files (up to a few hundred KB, so
// that many keys and long values reach the reader) and runs the command keys it finds
// through the shared commands, as the remote-settings controller does.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/console.h"
#include "engine/platform/remote_settings.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/commands/remote_settings_controller.h"
#include "framework/core/commands/shared_commands.h"
#include "framework/core/config/environment_controller.h"

namespace {

const std::filesystem::path& settingsFile() {
    static const std::filesystem::path file = [] {
        engine::Console::setLevel(engine::LogLevel::None);
        SharedCommands::registerSharedCommands();
        return std::filesystem::temp_directory_path() /
               ("remote_settings_fuzz_" + std::to_string(::getpid()) + ".json");
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& file = settingsFile();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::LocalRemoteSettings settings(file);
    EnvironmentController::reset();
    std::vector<std::string> lines;
    for (const std::string& key : settings.getKeys()) {
        if (!key.starts_with("rc_")) continue;
        for (std::string& line :
             RemoteSettingsController::breakdownCommand(settings.getString(key)))
            lines.push_back(std::move(line));
    }
    if (!lines.empty()) CommandDispatch::execute(lines);
    std::filesystem::remove(file);
    return 0;
}
