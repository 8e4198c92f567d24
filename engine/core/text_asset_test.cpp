/*
 * Checks asset lookup and reading against real files. The fixture builds a new temporary tree for
 * each test and points the process-wide assets folder at it, then clears that setting and deletes
 * the tree. The tests cover normal reads, refused or missing paths, and finding the folder through
 * an environment variable.
 */
#include "engine/core/text_asset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/console.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class TextAssetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "assets-test-XXXXXX").string();
        // mkdtemp replaces the X's inside the string it is given, so root_ may only be taken from
        // templ after this call.
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        root_ = templ;
        fs::create_directories(root_ / "assets" / "config");
        put("config/bootstrap.txt", "::bootstrap\nlog\thello\n");
        put("lang/english.json", "\xEF\xBB\xBF{\"k\":\"v\"}");
        put("empty.txt", "");
        Assets::setFolder((root_ / "assets").string());
    }
    void TearDown() override {
        // The setting outlives the fixture, so it is cleared before the folder it names is
        // deleted.
        Assets::setFolder({});
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void put(const std::string& rel, const std::string& text) {
        const fs::path p = root_ / "assets" / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    fs::path root_;
};

TEST_F(TextAssetTest, ReadsFilesBelowTheAssetsFolder) {
    EXPECT_EQ(Assets::readText("config/bootstrap.txt"), "::bootstrap\nlog\thello\n");
    EXPECT_EQ(Assets::readText("lang/english.json"), "{\"k\":\"v\"}") << "byte-order mark dropped";
    EXPECT_EQ(Assets::readText("empty.txt"), "");
    EXPECT_EQ(Assets::readText("config/../config/./bootstrap.txt"), "::bootstrap\nlog\thello\n");

    auto asset = TextAsset::load("config/bootstrap.txt");
    ASSERT_TRUE(asset.has_value());
    EXPECT_EQ(asset->name(), "bootstrap");
    EXPECT_EQ(asset->text(), "::bootstrap\nlog\thello\n");
}

TEST_F(TextAssetTest, MissingOrEscapingPathsLogAnErrorAndGiveNothing) {
    // Lands beside the assets folder, not in it. The file really exists, so the "../secret.txt"
    // cases fail because of the path check and not because nothing is there.
    put("../secret.txt", "outside");
    const char* bad[] = {"nope.txt",    "config", "../secret.txt", "config/../../secret.txt",
                         "/etc/passwd", ""};
    for (const char* path : bad) {
        ConsoleCapture capture;
        EXPECT_FALSE(Assets::readText(path).has_value()) << path;
        EXPECT_FALSE(TextAsset::load(path).has_value()) << path;
        // One error comes from the direct readText call and one from load, which calls readText
        // itself.
        EXPECT_EQ(capture.count(LogType::Error), 2u) << path;
    }
    EXPECT_EQ(Assets::path("../secret.txt"), "");
    EXPECT_EQ(Assets::path("config/bootstrap.txt"),
              (root_ / "assets" / "config" / "bootstrap.txt").string());
}

TEST_F(TextAssetTest, FolderIsFoundFromTheEnvironment) {
    // The explicit folder from SetUp would otherwise win over the variable under test.
    Assets::setFolder({});
    const char* old = std::getenv("ARCADE_ASSETS_DIR");
    // Copied because setenv may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    ::setenv("ARCADE_ASSETS_DIR", (root_ / "assets").c_str(), 1);
    Assets::setFolder({});  // forget the folder found before
    EXPECT_EQ(Assets::folder(), (root_ / "assets").string());
    EXPECT_EQ(Assets::readText("empty.txt"), "");
    // A variable that was unset before is removed again, not left empty. The EXPECT checks above
    // do not end the test on failure, so this still runs.
    if (old)
        ::setenv("ARCADE_ASSETS_DIR", saved.c_str(), 1);
    else
        ::unsetenv("ARCADE_ASSETS_DIR");
}

}  // namespace
}  // namespace engine
