/*
 * Parses a TAB-separated configuration text into scripts keyed by lower-cased name, and reads
 * matching lines straight from such a text. Loading replaces the whole script map, and name
 * lookups see that map alone, so a changed text has no effect on them until the next load. The
 * line readers bypass the map and scan the raw text on each call, so they do not apply the
 * parser's rules for comments, TABs and short lines. The remaining code starts a script for the
 * editor, builds a folder path and clears saved files.
 */
#include "framework/core/commands/configuration_controller.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/application.h"
#include "engine/core/console.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/commands/shared_commands.h"
#include "framework/core/config/command_text.h"
#include "framework/core/log/zdebug.h"

namespace {

// Calls visit(line) for every piece of text between line feeds.
template <class Visit>
void forEachLine(std::string_view text, Visit visit) {
    // The piece after the last line feed is visited too, even when empty: "a\n" gives "a" and "",
    // and an empty text gives one empty line. Visitors must therefore cope with empty lines.
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find('\n', from);
        if (at == std::string_view::npos) {
            visit(text.substr(from));
            return;
        }
        visit(text.substr(from, at - from));
        from = at + 1;
    }
}

// True when the line holds at least two UTF-16 code units.
bool atLeastTwoUnits(std::string_view line) {
    // Counting stops at the second unit. An empty line gives false, which is what lets
    // parseConfigFile call front() after this test.
    int units = 0;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) == 0x80) continue;  // continuation byte
        units += byte >= 0xF0 ? 2 : 1;        // a four-byte sequence is a surrogate pair
        if (units >= 2) return true;
    }
    return false;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Removes every occurrence of what, left to right in one pass.
std::string removeAll(std::string_view text, std::string_view what) {
    // Text joined by a removal is not searched again: taking "ab" out of "aabb" leaves "ab". The
    // argument what must not be empty, since from would then never advance.
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos;
         at = text.find(what, from)) {
        out.append(text.substr(from, at - from));
        from = at + what.size();
    }
    out.append(text.substr(from));
    return out;
}

// Gives an empty view when there is no controller or it has no text, so the readers then find
// nothing for a non-empty command.
std::string_view sceneConfigText() {
    ConfigurationController* controller = ConfigurationController::instance();
    if (!controller || !controller->localConfig) return {};
    return controller->localConfig->text();
}

// The TAB fields of a line, empty ones kept.
std::vector<std::string_view> allFields(std::string_view line) {
    // A line with n TABs gives n + 1 fields, so "a\t\tb" keeps "b" at index 2. The views point
    // into the line and are valid no longer than its text.
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = line.find('\t', from);
        if (at == std::string_view::npos) {
            fields.push_back(line.substr(from));
            return fields;
        }
        fields.push_back(line.substr(from, at - from));
        from = at + 1;
    }
}

}  // namespace

// Without a text this leaves an empty map. Lists obtained earlier from scriptWithName are
// references into the old map and must not be used after a load.
void ConfigurationController::loadConfiguration() {
    configurationScripts_ =
        parseConfigFile(localConfig ? std::string_view(localConfig->text()) : std::string_view());
}

const std::vector<std::string>& ConfigurationController::scriptWithName(
    std::string_view scriptName) const {
    // A static list gives the reference returned for an unknown name something lasting to point
    // at.
    static const std::vector<std::string> kNoLines;
    const auto it = configurationScripts_.find(CommandText::lower(scriptName));
    return it == configurationScripts_.end() ? kNoLines : it->second;
}

ConfigurationController::Scripts ConfigurationController::parseConfigFile(
    std::string_view rawConfig) {
    Scripts scripts;
    // Separates lines before the first header, which are dropped, from lines that belong to a
    // script.
    bool open = false;
    std::string name;
    std::vector<std::string> lines;
    // Stores the script gathered so far. One without a name or lines is not stored, so an empty
    // later script does not wipe out an earlier one of the same name. The clear also brings the
    // moved-from vector back to a known empty state for the next script.
    auto close = [&] {
        if (open && !name.empty() && !lines.empty())
            scripts.insert_or_assign(CommandText::lower(name), std::move(lines));
        lines.clear();
    };
    forEachLine(rawConfig, [&](std::string_view line) {
        // The length test comes first because front() needs a character. A bare "::" has two units
        // and passes, so it still ends the script before it.
        if (!atLeastTwoUnits(line) || startsWith(line, "//") || line.front() == '\t') return;
        if (startsWith(line, "::")) {
            close();
            name = scriptNameFromLine(line);
            open = true;
            return;
        }
        if (open) lines.emplace_back(line);
    });
    // No header follows the last script, so it is stored here.
    close();
    return scripts;
}

std::string ConfigurationController::scriptNameFromLine(std::string_view line) {
    std::string_view first = line.substr(0, line.find('\t'));
    // Reached for a line that is empty or begins with a TAB. parseConfigFile passes neither, since
    // its lines begin with "::".
    if (first.empty()) {
        // The first non-empty field, as the lexer gives it.
        const auto fields = Command::lexLineTSV(line, false);
        return fields.empty() ? std::string() : removeAll(removeAll(fields[0], ":: "), "::");
    }
    // The longer marker has to go first: ":: Boot" becomes "Boot", while removing "::" first would
    // leave " Boot".
    return removeAll(removeAll(first, ":: "), "::");
}

void ConfigurationController::runEditorScript(std::string_view scriptName) {
    loadConfiguration();
    SharedCommands::registerSharedCommands();
    CommandDispatch::run(scriptName, CommandDispatch::kImmediateLimit);
}

std::vector<std::string> ConfigurationController::hackParse(std::optional<std::string_view> raw,
                                                            std::string_view command,
                                                            int collectIndex, bool disallowDupes) {
    const std::string_view text = raw ? *raw : sceneConfigText();
    const std::string lowerCommand = CommandText::lower(command);
    std::vector<std::string> out;
    forEachLine(text, [&](std::string_view line) {
        // This is a prefix test on the line, not on its first field, so "level" also matches a
        // line that begins with "levelConfig".
        if (!startsWith(CommandText::lower(line), lowerCommand)) return;
        const auto fields = allFields(line);
        // A line with too few fields adds nothing, so results do not line up one to one with the
        // matching lines.
        if (collectIndex < 0 || static_cast<std::size_t>(collectIndex) >= fields.size()) return;
        std::string value = CommandText::lower(fields[static_cast<std::size_t>(collectIndex)]);
        // Values are compared after lower-casing, so "Ten" and "ten" are repeats; the first one
        // keeps its place.
        if (disallowDupes && std::find(out.begin(), out.end(), value) != out.end()) return;
        out.push_back(std::move(value));
    });
    return out;
}

std::vector<std::string> ConfigurationController::hackParse(std::optional<std::string_view> raw,
                                                            std::string_view command,
                                                            bool returnToLowered,
                                                            std::string_view scriptName) {
    const std::string_view text = raw ? *raw : sceneConfigText();
    const std::string lowerCommand = CommandText::lower(command);
    const std::string wanted = CommandText::lower(CommandText::trim(scriptName));
    std::string current;
    std::vector<std::string> out;
    forEachLine(text, [&](std::string_view line) {
        if (startsWith(line, "::")) {
            // The name here is the whole rest of the header, so text after a TAB is part of it,
            // unlike in scriptNameFromLine. Headers themselves are not collected, whatever the
            // command.
            current = CommandText::lower(CommandText::trim(line.substr(2)));
            return;
        }
        const std::string lowered = CommandText::lower(line);
        if (!startsWith(lowered, lowerCommand)) return;
        // Lines above the first header have an empty current name, so they are returned only when
        // no script is asked for.
        if (!wanted.empty() && current != wanted) return;
        out.emplace_back(returnToLowered ? lowered : std::string(line));
    });
    return out;
}

std::string ConfigurationController::textAssetsDirectory() {
    return (std::filesystem::path(engine::Application::dataPath()) / "Project" / "TextAssets")
        .string();
}

void ConfigurationController::sandblastCachedConfig() {
    namespace fs = std::filesystem;
    const fs::path folder = engine::Application::persistentDataPath();
    engine::Console::info("Directory: " + folder.string());
    std::error_code ec;
    // The names are gathered before anything is deleted, so the folder does not change while it is
    // being read.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.is_regular_file(ec)) files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting fixes the order of the log and of the deletions.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        ZDebug::LogGreen("Should I delete?: " + name);
        // The question is logged for kept files too. The name must begin with "core.", so
        // "xcore.dmp" stays.
        if (!startsWith(name, "core.")) continue;
        engine::Console::info("Yes, deleting: " + file.string());
        fs::remove(file, ec);
    }
    const fs::path cache = folder / "moregames";
    if (fs::is_directory(cache, ec)) {
        engine::Console::info("Clearing More Games cache...");
        for (const auto& entry : fs::directory_iterator(cache, ec)) {
            // Subfolders and the cache folder itself stay, since just the regular files directly
            // inside are removed.
            if (entry.is_regular_file(ec)) fs::remove(entry.path(), ec);
        }
    }
}
