#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/text_asset.h"
#include "framework/core/util/singleton_behaviour.h"

// Holds the configuration text parsed into named scripts of command lines.
//
// Text format: lines end at a line feed (a carriage return before it stays in the line).
// Lines shorter than two characters, lines beginning with "//" and lines beginning with a
// TAB are skipped. A line beginning with "::" opens a script named by its first TAB field
// with ":: " and then "::" removed (not trimmed). Every other line belongs, exactly as
// written, to the script opened last; lines before the first "::" line are dropped. A
// script is kept under its lower-cased name when the name is not empty and it holds a line;
// a later script of the same name replaces it.
class ConfigurationController : public SingletonBehaviour<ConfigurationController> {
    ENGINE_COMPONENT(, ConfigurationController)

  public:
    using Scripts = std::unordered_map<std::string, std::vector<std::string>>;

    // Scene data: the configuration text.
    std::optional<engine::TextAsset> localConfig;

    // Parses the text of localConfig, replacing the scripts held before.
    void loadConfiguration();
    void bootstrap() { loadConfiguration(); }

    // The lines of the script (name compared in lower case); an empty list when none bears it.
    const std::vector<std::string>& scriptWithName(std::string_view scriptName) const;
    const Scripts& configurationScripts() const { return configurationScripts_; }

    static Scripts parseConfigFile(std::string_view rawConfig);
    static std::string scriptNameFromLine(std::string_view line);

    // Loads the text, registers the shared commands and runs the whole script in one call.
    void runEditorScript(std::string_view scriptName);

    // Tool readers over a configuration text (the scene's when none is given).
    // TAB field collectIndex (empty fields counted), lower-cased, of every line whose
    // lower-cased text begins with the lower-cased command; without repeats when asked.
    static std::vector<std::string> hackParse(std::optional<std::string_view> raw,
                                              std::string_view command, int collectIndex,
                                              bool disallowDupes);
    // The lines beginning with command (compared in lower case), limited to the script
    // scriptName unless it is blank, lower-cased when returnToLowered.
    static std::vector<std::string> hackParse(std::optional<std::string_view> raw,
                                              std::string_view command, bool returnToLowered,
                                              std::string_view scriptName);
    static std::vector<std::string> hackParse(std::optional<std::string_view> raw,
                                              std::string_view command, bool returnToLowered,
                                              const char* scriptName) {
        return hackParse(raw, command, returnToLowered,
                         std::string_view(scriptName ? scriptName : ""));
    }

    // The editor folder of the text resources: <data folder>/Project/TextAssets.
    static std::string textAssetsDirectory();
    // Developer reset: deletes the save files ("core.*") of the data folder and the files
    // of its "moregames" cache folder.
    static void sandblastCachedConfig();

  private:
    Scripts configurationScripts_;
};
