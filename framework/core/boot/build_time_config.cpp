/*
 * Reads flags and their values from a list of command-line tokens, either the stored build-time
 * list or the one the application was started with. Both go through argStringInArgsWithFlag(), and
 * the typed getters convert its text, falling back to the caller's default.
 */
#include "framework/core/boot/build_time_config.h"

#include <algorithm>

#include "engine/core/application.h"
#include "framework/core/config/command_text.h"
#include "framework/core/util/lenient_number.h"

namespace {

// A leading dash alone decides, so "-5" counts as a flag and can't be read as a value.
bool isFlag(std::string_view token) {
    return !token.empty() && token.front() == '-';
}

}  // namespace

std::vector<std::string> BuildTimeConfig::allFlags() const {
    std::vector<std::string> flags;
    for (const std::string& token : commandLineArgs) {
        if (isFlag(token)) flags.push_back(token);
    }
    return flags;
}

// Joins the tokens after the first match of the flag, up to the next flag, with single spaces. The
// tokens -name, "My, Game", -level, 3 give My Game for -name. The flag is compared whole, so it
// must be passed with its dash.
std::string BuildTimeConfig::argStringInArgsWithFlag(const std::vector<std::string>& args,
                                                     std::string_view flag,
                                                     std::string_view defaultValue) {
    auto it = std::find(args.begin(), args.end(), flag);
    std::string value;
    if (it != args.end()) {
        bool first = true;
        for (++it; it != args.end() && !isFlag(*it); ++it) {
            if (!first) value.push_back(' ');
            value += *it;
            first = false;
        }
        std::erase(value, '"');
    }
    // Covers a flag that is absent, one with no value and one whose value was nothing but quotes.
    if (value.empty()) return std::string(defaultValue);
    return value;
}

std::string BuildTimeConfig::runTimeArgForFlag(std::string_view flag,
                                               std::string_view defaultValue) {
    return argStringInArgsWithFlag(engine::Application::commandLineArgs(), flag, defaultValue);
}

std::string BuildTimeConfig::argStringForFlag(std::string_view flag,
                                              std::string_view defaultValue) const {
    return argStringInArgsWithFlag(commandLineArgs, flag, defaultValue);
}

int BuildTimeConfig::argIntForFlag(std::string_view flag, int defaultValue) const {
    const std::string text = argStringForFlag(flag);
    int32_t value = 0;
    // Text that isn't a number gives the default too, not 0.
    if (text.empty() || !LenientNumber::tryParseInt32(text, value)) return defaultValue;
    return value;
}

float BuildTimeConfig::argFloatForFlag(std::string_view flag, float defaultValue) const {
    const std::string text = argStringForFlag(flag);
    float value = 0.0f;
    if (text.empty() || !LenientNumber::tryParseFloat(text, value)) return defaultValue;
    return value;
}

bool BuildTimeConfig::argBoolForFlag(std::string_view flag, bool defaultValue) const {
    const std::string text = argStringForFlag(flag);
    if (text.empty()) return defaultValue;
    // Any other text, such as "true" or "1", gives false even when the default is true.
    return CommandText::lower(text) == "yes";
}
