#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

// The build settings of the boot scene: the build-time flag tokens and the game scenes
// the picker offers. A flag is a token beginning with "-"; its value is the tokens after
// it up to the next flag, joined with single spaces, with every double quote removed (so
// a value never begins with "-": a negative number ends it).
class BuildTimeConfig : public engine::Component {
    ENGINE_COMPONENT(, BuildTimeConfig)

  public:
    // Scene data: the flag tokens in order.
    std::vector<std::string> commandLineArgs;
    // Scene data: the game scene names.
    std::vector<std::string> gameScenes;

    // Every token that begins with "-", in order.
    std::vector<std::string> allFlags() const;

    std::string argStringForFlag(std::string_view flag, std::string_view defaultValue = {}) const;
    // Whole number in the invariant culture (any number style); the default when empty
    // or unreadable.
    int argIntForFlag(std::string_view flag, int defaultValue) const;
    float argFloatForFlag(std::string_view flag, float defaultValue) const;
    // The default when empty; else true exactly when the lower-cased value is "yes".
    bool argBoolForFlag(std::string_view flag, bool defaultValue) const;

    // The value rule over a given list of tokens.
    static std::string argStringInArgsWithFlag(const std::vector<std::string>& args,
                                               std::string_view flag,
                                               std::string_view defaultValue = {});
    // The value rule over the process's command line.
    static std::string runTimeArgForFlag(std::string_view flag, std::string_view defaultValue = {});
};
