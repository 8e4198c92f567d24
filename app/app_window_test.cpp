// The executable in a window: boots the start-up scenes, writes a screenshot of its last
// frame, and the picture shows the game picker where the layout puts it. Needs a display
// (CTest runs it under xvfb-run); skips without one.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/color.h"
#include "engine/render/png.h"
#include "games/corvantide/scene_palette.h"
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
    int runInWindow(int frames, const std::string& shot, std::vector<std::string> extra = {},
                    int width = kWidth, int height = kHeight) {
        std::vector<std::string> args = {ARCADE_EXE,
                                         "--window",
                                         "--unpaced",
                                         "--frames",
                                         std::to_string(frames),
                                         "--width",
                                         std::to_string(width),
                                         "--height",
                                         std::to_string(height),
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

    // The first button: the top left cell of the picker's grid, two columns of
    // kButtonWidth x kButtonHeight reference units centred in the list, which starts
    // kPickerListTop below the top; half of that in pixels. Its body (the button image's
    // white shape, tinted) shows the button colour near both ends and below the label; its
    // rounded corners and darker lower edge are left out.
    const float gridWidth = BootScenes::kButtonWidth * 2.0f + BootScenes::kButtonSpacing;
    const int halfW = static_cast<int>(BootScenes::kButtonWidth * 0.25f);
    const int halfH = static_cast<int>(BootScenes::kButtonHeight * 0.25f);
    const int cx = static_cast<int>((1080.0f - gridWidth) * 0.25f) + halfW;
    const int cy = kHeight - static_cast<int>(BootScenes::kPickerListTop * 0.5f) - halfH;
    for (const auto& [x, y] :
         {std::pair{cx - halfW + 10, cy - halfH + 25}, std::pair{cx + halfW - 10, cy - halfH + 25},
          std::pair{cx, cy - halfH + 10}}) {
        EXPECT_TRUE(near(p.at(x, y), BootScenes::kButtonColor))
            << "button colour expected at " << x << ", " << y;
    }
    // The panel's body around it: below it, left of it at the window's edge, and in the gap
    // between the two columns (the lower rows depend on how many games the build has).
    EXPECT_TRUE(near(p.at(cx, cy - halfH - 6), BootScenes::kMenuBackground));
    EXPECT_TRUE(near(p.at(cx - halfW - 5, cy), BootScenes::kMenuBackground));
    EXPECT_TRUE(near(p.at(cx + halfW + static_cast<int>(BootScenes::kButtonSpacing * 0.25f), cy),
                     BootScenes::kMenuBackground));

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

// The button bodies in a picture: connected areas of the button colour of at least
// `minPixels`, below the top `skipTop` rows (the title bar, where the options button is).
int buttonBodies(const Picture& p, int skipTop, int minPixels) {
    std::vector<char> seen(static_cast<std::size_t>(p.width) * p.height, 0);
    int bodies = 0;
    std::vector<std::pair<int, int>> stack;
    for (int y0 = 0; y0 < p.height - skipTop; ++y0) {
        for (int x0 = 0; x0 < p.width; ++x0) {
            const std::size_t i0 = static_cast<std::size_t>(y0) * p.width + x0;
            if (seen[i0] || !near(p.at(x0, y0), BootScenes::kButtonColor)) continue;
            int size = 0;
            stack.assign(1, {x0, y0});
            seen[i0] = 1;
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                ++size;
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= p.width || ny >= p.height - skipTop) continue;
                    const std::size_t n = static_cast<std::size_t>(ny) * p.width + nx;
                    if (seen[n] || !near(p.at(nx, ny), BootScenes::kButtonColor)) continue;
                    seen[n] = 1;
                    stack.emplace_back(nx, ny);
                }
            }
            if (size >= minPixels) ++bodies;
        }
    }
    return bodies;
}

TEST_F(AppWindowTest, ALandscapeWindowShowsAsManyPickerButtonsAsAPortraitOne) {
    auto buttonsOnScreen = [&](int width, int height) {
        const std::string shot = (folder_ / "picker.png").string();
        EXPECT_EQ(runInWindow(150, shot, {"--mute"}, width, height), 0);
        Picture p;
        EXPECT_TRUE(engine::Png::read(shot, p.width, p.height, p.rgba));
        if (p.width != width) return -1;
        const float scale = std::min(width / 1080.0f, height / 1920.0f);
        // A button's body covers at least half of its rectangle around the label.
        const int minPixels = static_cast<int>(BootScenes::kButtonWidth *
                                               BootScenes::kButtonHeight * scale * scale * 0.5f);
        return buttonBodies(p, static_cast<int>(BootScenes::kPickerListTop * scale), minPixels);
    };
    const int portrait = buttonsOnScreen(kWidth, kHeight);
    EXPECT_GE(portrait, 3);
    // The wide window has room for more columns: it shows at least as many.
    EXPECT_GE(buttonsOnScreen(960, 540), portrait) << "the landscape window cuts buttons off";
}

TEST_F(AppWindowTest, AGamesSceneStartedAloneOpensOnItsFirstPanel) {
    const std::string shot = (folder_ / "corvantide.png").string();
    ASSERT_EQ(runInWindow(200, shot, {"--mute", "--scene", "corvantide"}), 0);
    Picture p;
    ASSERT_TRUE(engine::Png::read(shot, p.width, p.height, p.rgba));
    // The start panel's Play button, 80 reference units above the middle, 700 wide: its body
    // beside the label. The ship shop's "Unlock this ship" panel would cover it.
    const int y = kHeight / 2 + 40;
    EXPECT_TRUE(near(p.at(kWidth / 2 - 150, y), Corvantide::Palette::kButton));
    EXPECT_TRUE(near(p.at(kWidth / 2 + 150, y), Corvantide::Palette::kButton));
}

TEST_F(AppWindowTest, ThePickersTitleIsInTheLanguageOfTheRun) {
    // The title bar's pixels (the top 150 rows) in English and in Arabic and Japanese.
    auto titleBar = [&](const std::string& language) {
        const std::string shot = (folder_ / (language + ".png")).string();
        EXPECT_EQ(runInWindow(150, shot, {"--mute", "--language", language}), 0);
        Picture p;
        EXPECT_TRUE(engine::Png::read(shot, p.width, p.height, p.rgba));
        std::vector<std::uint8_t> rows;
        if (p.height != kHeight) return rows;
        const std::size_t from = static_cast<std::size_t>(kHeight - 150) * kWidth * 4;
        rows.assign(p.rgba.begin() + static_cast<std::ptrdiff_t>(from), p.rgba.end());
        return rows;
    };
    const std::vector<std::uint8_t> english = titleBar("English");
    ASSERT_FALSE(english.empty());
    for (const char* language : {"Arabic", "Japanese"}) {
        SCOPED_TRACE(language);
        const std::vector<std::uint8_t> other = titleBar(language);
        ASSERT_EQ(other.size(), english.size());
        EXPECT_NE(other, english) << "the title is still the English one";
    }
}

}  // namespace
