// The executable in a window: boots the start-up scenes, writes a screenshot of its last
// frame, and the picture shows the game picker where the layout puts it. Needs a display
// (CTest runs it under xvfb-run); skips without one.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/color.h"
#include "engine/render/png.h"
#include "games/template/template.h"
#include "shell/scenes/boot_scenes.h"

extern char** environ;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;  // half the 1080 x 1920 reference: canvas scale 0.5

bool hasDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d != nullptr && *d != '\0';
}

int run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows bottom-up

    engine::Color32 at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return engine::Color32(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
    }
};

bool near(engine::Color32 a, engine::Color b) {
    const engine::Color32 c(b);
    return std::abs(a.r - c.r) <= 3 && std::abs(a.g - c.g) <= 3 && std::abs(a.b - c.b) <= 3;
}

class AppWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!hasDisplay()) GTEST_SKIP() << "no display (CTest runs this under xvfb-run)";
        folder_ = std::filesystem::temp_directory_path() /
                  ("arcade-window-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

    // The application in a window for that many frames, its last frame written to the
    // screenshot, its files in the test's folder; the internet check, network time and the
    // cross-promotion feed answer locally, so nothing leaves the machine. Then the extras.
    int runInWindow(int frames, const std::string& shot, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {ARCADE_EXE,
                                         "--window",
                                         "--unpaced",
                                         "--frames",
                                         std::to_string(frames),
                                         "--width",
                                         std::to_string(kWidth),
                                         "--height",
                                         std::to_string(kHeight),
                                         "--screenshot",
                                         shot,
                                         "--data-dir",
                                         (folder_ / "data").string(),
                                         "-InternetCheckURL",
                                         "file:///etc/hostname",
                                         "-CloudTimeNTPServer1",
                                         "127.0.0.1",
                                         "-CloudTimeNTPPort",
                                         "9",
                                         "-moreGamesProdHost",
                                         "file:///nonexistent"};
        args.insert(args.end(), extra.begin(), extra.end());
        return run(args);
    }

    std::filesystem::path folder_;
};

TEST_F(AppWindowTest, ScreenshotShowsThePickerButtonWhereTheLayoutPutsIt) {
    const std::string shot = (folder_ / "shot.png").string();
    // The boot waits for the internet check and network time: local answers keep it short.
    const int code = runInWindow(150, shot);
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(std::filesystem::exists(shot));
    // Written through a temporary file that is gone afterwards.
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    }

    Picture p;
    ASSERT_TRUE(engine::Png::read(shot, p.width, p.height, p.rgba));
    ASSERT_EQ(p.width, kWidth);
    ASSERT_EQ(p.height, kHeight);

    std::set<std::uint32_t> colours;
    for (int y = 0; y < p.height; y += 8) {
        for (int x = 0; x < p.width; x += 8) {
            const engine::Color32 c = p.at(x, y);
            colours.insert(c.r << 16 | c.g << 8 | c.b);
        }
    }
    EXPECT_GE(colours.size(), 2u) << "the frame is blank";

    // The first button: 800 x 160 reference units in the middle of the screen, so
    // 400 x 80 pixels around (270, 480). Its body (the button image's white shape, tinted)
    // shows the button colour near both ends and below the label; its rounded corners and
    // darker lower edge are left out.
    const int cx = kWidth / 2;
    const int cy = kHeight / 2;
    const int halfW = static_cast<int>(BootScenes::kButtonWidth * 0.25f);
    const int halfH = static_cast<int>(BootScenes::kButtonHeight * 0.25f);
    for (const auto& [x, y] :
         {std::pair{cx - halfW + 10, cy - halfH + 25}, std::pair{cx + halfW - 10, cy - halfH + 25},
          std::pair{cx, cy - halfH + 10}}) {
        EXPECT_TRUE(near(p.at(x, y), BootScenes::kButtonColor))
            << "button colour expected at " << x << ", " << y;
    }
    // The panel's body (the panel image's white shape, tinted) around it.
    EXPECT_TRUE(near(p.at(cx, cy + halfH + 20), BootScenes::kMenuBackground));
    EXPECT_TRUE(near(p.at(cx - halfW - 20, cy), BootScenes::kMenuBackground));
    EXPECT_TRUE(near(p.at(40, 60), BootScenes::kMenuBackground));

    // The label in the button's middle: dark text on the button colour.
    const engine::Color labelColour(0.08f, 0.08f, 0.12f, 1.0f);
    int textPixels = 0;
    int buttonPixels = 0;
    for (int y = cy - halfH / 2; y <= cy + halfH / 2; ++y) {
        for (int x = cx - halfW / 2; x <= cx + halfW / 2; ++x) {
            if (near(p.at(x, y), labelColour)) ++textPixels;
            if (near(p.at(x, y), BootScenes::kButtonColor)) ++buttonPixels;
        }
    }
    EXPECT_GT(textPixels, 100) << "the button's label does not show";
    EXPECT_GT(buttonPixels, textPixels) << "the label covers the button";

    // The title stands inside the screen: white glyphs in the title bar (the top 150
    // pixels), none in the top rows.
    auto whiteInRows = [&](int fromTop, int toTop) {
        int count = 0;
        for (int y = p.height - 1 - toTop; y <= p.height - 1 - fromTop; ++y) {
            for (int x = 0; x < p.width; ++x) {
                const engine::Color32 c = p.at(x, y);
                if (c.r > 200 && c.g > 200 && c.b > 200) ++count;
            }
        }
        return count;
    };
    EXPECT_GT(whiteInRows(30, 120), 200) << "no title text in the title bar";
    EXPECT_EQ(whiteInRows(0, 25), 0) << "the title reaches the top edge";
}

TEST_F(AppWindowTest, TheDemoGameShowsItsCollectionWithTheBuiltInItemSelected) {
    const std::string shot = (folder_ / "collection.png").string();
    const int code = runInWindow(200, shot,
                                 {"-singleGameMode", "yes", "-singleGameModeScenes",
                                  "scenebootdemo", "-demoStartPanel", "CollectionPanel"});
    ASSERT_EQ(code, 0);
    Picture p;
    ASSERT_TRUE(engine::Png::read(shot, p.width, p.height, p.rgba));
    ASSERT_EQ(p.width, kWidth);
    // Rows run bottom-up. The first row of buttons stands 450 reference units above the
    // middle (225 pixels), the first one 300 units left of it; the grid is 300 units apart.
    const int row = kHeight / 2 + 225;  // on the button's body, beside its icon
    const engine::Color32 selected = p.at(kWidth / 2 - 150 - 52, row);
    const engine::Color32 locked = p.at(kWidth / 2 - 52, row);
    // The selected item is tinted yellow, a locked one grey.
    EXPECT_GT(selected.r, selected.b + 100)
        << int(selected.r) << "," << int(selected.g) << "," << int(selected.b);
    EXPECT_GT(selected.g, selected.b + 100);
    EXPECT_LT(std::abs(locked.r - locked.b), 12)
        << int(locked.r) << "," << int(locked.g) << "," << int(locked.b);
    EXPECT_GT(locked.r, 120);
    // Below the grid: the panel's background.
    EXPECT_TRUE(near(p.at(kWidth / 2, 100), SceneBuilding::kMenuBackground));
}

TEST_F(AppWindowTest, TheStarterGameOpensOnItsMainMenu) {
    const std::string shot = (folder_ / "template.png").string();
    const int code = runInWindow(150, shot,
                                 {"--mute", "-singleGameMode", "yes", "-singleGameModeScenes",
                                  std::string(Template::kScene)});
    ASSERT_EQ(code, 0);
    Picture p;
    ASSERT_TRUE(engine::Png::read(shot, p.width, p.height, p.rgba));
    ASSERT_EQ(p.width, kWidth);
    // Rows run bottom-up; the buttons stand 180 reference units (90 pixels) apart, Play
    // 300 units above the middle. Beside a button's label: its body.
    const int x = kWidth / 2 - 140;
    for (int reference : {300, -60, -240, -420, -600}) {
        SCOPED_TRACE(reference);
        EXPECT_TRUE(near(p.at(x, kHeight / 2 + reference / 2), Template::kButton));
    }
    // The more-games button is hidden while the feed is off in this build; between the
    // buttons and below them: the starter's backdrop.
    EXPECT_TRUE(near(p.at(x, kHeight / 2 + 60), Template::kBackground));
    EXPECT_TRUE(near(p.at(x, kHeight / 2 + 210 / 2 + 1), Template::kBackground));
    EXPECT_TRUE(near(p.at(kWidth / 2, 60), Template::kBackground));
}

// Simulated safe-area insets move the picker inside them: the picker panel stands centred
// in the safe area, so 80 pixels at the top and 40 at the bottom move its title 20 lower.
TEST_F(AppWindowTest, SafeAreaInsetsMoveThePickerInsideThem) {
    auto topmostWhiteRow = [](const std::string& shot) {
        Picture p;
        if (!engine::Png::read(shot, p.width, p.height, p.rgba)) return -1;
        for (int fromTop = 0; fromTop < p.height; ++fromTop) {
            const int y = p.height - 1 - fromTop;
            for (int x = 0; x < p.width; ++x) {
                const engine::Color32 c = p.at(x, y);
                if (c.r > 200 && c.g > 200 && c.b > 200) return fromTop;
            }
        }
        return -1;
    };
    const std::string plain = (folder_ / "plain.png").string();
    const std::string inset = (folder_ / "inset.png").string();
    ASSERT_EQ(runInWindow(150, plain, {"--mute"}), 0);
    ASSERT_EQ(runInWindow(150, inset, {"--mute", "--safe-area", "0,80,0,40"}), 0);
    const int plainTop = topmostWhiteRow(plain);
    const int insetTop = topmostWhiteRow(inset);
    ASSERT_GE(plainTop, 0);
    EXPECT_NEAR(insetTop - plainTop, 20, 3);
}

TEST_F(AppWindowTest, HeadlessRunSaysSoAndWritesNoScreenshot) {
    const std::string shot = (folder_ / "headless.png").string();
    const int code = run({ARCADE_EXE, "--headless", "--unpaced", "--frames", "3", "--screenshot",
                          shot, "--data-dir", (folder_ / "data").string(), "--log-level", "none"});
    EXPECT_NE(code, 0);
    EXPECT_FALSE(std::filesystem::exists(shot));
}

}  // namespace
