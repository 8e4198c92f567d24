// The games' own texts stand in their own folders, which their modules name; the
// application's language files keep the texts of the shell, the framework and what several
// games share.

#include "app/game_modules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/core/ascii.h"
#include "engine/core/text_asset.h"

namespace {

namespace fs = std::filesystem;

// Parses without exceptions: a missing, empty or malformed file gives a discarded value, for which
// is_object() is false. Callers test that before using the result.
nlohmann::json readJSON(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream content;
    content << in.rdbuf();
    return nlohmann::json::parse(content.str(), nullptr, false);
}

TEST(GameModulesTest, EachGamesOwnTextsStandInTheFolderItsModuleNames) {
    const fs::path assets = engine::Assets::folder();
    for (const char* language : {"english", "arabic", "japanese"}) {
        const nlohmann::json app =
            readJSON(assets / "localization" / (std::string(language) + ".json"));
        ASSERT_TRUE(app.is_object()) << language;
        for (const GameModule& game : gameModules()) {
            // A game named Foo gives the prefix foo_, and rfind from position 0 answers 0 only for
            // keys that begin with it, so foo_title fails while my_foo_title passes.
            const std::string prefix = engine::ascii::toLower(game.name) + "_";
            for (const auto& [key, value] : app.items())
                EXPECT_NE(key.rfind(prefix, 0), 0u) << key << " in " << language << ".json";
        }
    }
    for (const GameModule& game : gameModules()) {
        const std::string folder = "games/" + engine::ascii::toLower(game.name) + "/localization";
        // Catches a folder that exists on disk but that the module forgot to name or names
        // differently.
        if (fs::exists(assets / folder)) {
            EXPECT_EQ(game.localizationFolder, folder) << game.name;
        }
        // A game without texts of its own is allowed; one that names a folder must have all three
        // languages there, each a non-empty object.
        if (game.localizationFolder.empty()) continue;
        for (const char* language : {"english", "arabic", "japanese"}) {
            const fs::path file =
                assets / game.localizationFolder / (std::string(language) + ".json");
            const nlohmann::json texts = readJSON(file);
            EXPECT_TRUE(texts.is_object() && !texts.empty()) << file;
        }
    }
}

}  // namespace
