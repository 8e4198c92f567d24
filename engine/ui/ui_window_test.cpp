// Interface elements drawn by OpenGL in a real window: a half-filled meter, an outlined
// text, a view of what a second camera drew into a render texture and a menu whose
// elements share draw calls. Needs a display: CTest runs
// these under xvfb-run; they skip without one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/png.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "testing/engine_fixture.h"
#include "testing/window_fixture.h"

namespace engine {
namespace {

const Color kBackground(0.5f, 0.5f, 0.5f, 1.0f);

class UiWindowTest : public ::testsupport::WindowFixture<EngineFixture> {
  protected:
    void SetUp() override {
        ::testsupport::WindowFixture<EngineFixture>::SetUp();
        if (IsSkipped()) return;
        auto* camera = createObject("Camera")->addComponent<Camera>();
        camera->setClearFlags(CameraClearFlags::SolidColor);
        camera->setBackgroundColor(kBackground);
        canvas_ = createObject("Canvas");
        canvas_->addComponent<RectTransform>();
        canvas_->addComponent<Canvas>();
    }
    void TearDown() override {
        Sprites::clear();
        ::testsupport::WindowFixture<EngineFixture>::TearDown();
    }

    // An element of the given size with its centre at a screen point.
    GameObject* element(const std::string& name, Vector2 centre, Vector2 size) {
        GameObject* o = GameObject::create(name, canvas_->transform());
        auto* rect = o->addComponent<RectTransform>();
        rect->setSizeDelta(size);
        rect->setAnchoredPosition(centre - Vector2(kWidth / 2.0f, kHeight / 2.0f));
        return o;
    }
    // The frame; UI_KEEP_SHOT=<prefix> keeps it as <prefix><keepAs> to look at.
    std::vector<std::uint8_t> frame(const char* keepAs) {
        std::vector<std::uint8_t> rgba = framePicture(2);
        if (const char* keep = std::getenv("UI_KEEP_SHOT"); keep != nullptr && !rgba.empty())
            Png::writeAtomically(std::string(keep) + keepAs, kWidth, kHeight, rgba);
        return rgba;
    }
    static bool near(Color32 a, Color32 b) {
        return std::abs(a.r - b.r) <= 4 && std::abs(a.g - b.g) <= 4 && std::abs(a.b - b.b) <= 4;
    }

    GameObject* canvas_ = nullptr;
};

// A meter 200 pixels wide at fill 0.5 shows the left half of its picture over the left
// half of its rectangle: a picture green on its left half and yellow on its right shows
// only green, up to the middle, and the background beyond.
TEST_F(UiWindowTest, AHalfFilledImageShowsTheLeftHalfOfItsPicture) {
    auto picture = std::make_shared<Texture2D>();
    std::vector<std::uint8_t> rgba;
    for (int x = 0; x < 4; ++x) {
        const bool left = x < 2;
        rgba.insert(rgba.end(), {std::uint8_t(left ? 0 : 255), 255, 0, 255});
    }
    ASSERT_TRUE(picture->setPixels(4, 1, rgba));
    Sprites::add("meter", picture);
    GameObject* meter = element("Meter", Vector2(135, 240), Vector2(200, 60));  // x 35..235
    auto* image = meter->addComponent<Image>();
    image->setSprite("meter");
    image->setFillAmount(0.5f);

    const auto shot = frame("_fill.png");
    ASSERT_EQ(shot.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    const Color32 green(0, 255, 0, 255);
    for (int x : {40, 80, 110}) EXPECT_TRUE(near(pixelAt(shot, x, 240), green)) << x;
    for (int x : {140, 200, 230, 250})
        EXPECT_TRUE(near(pixelAt(shot, x, 240), Color32(kBackground))) << x;
    EXPECT_TRUE(near(pixelAt(shot, 80, 280), Color32(kBackground))) << "above the meter";

    image->setFillAmount(1.0f);
    const auto full = frame("_full.png");
    EXPECT_TRUE(near(pixelAt(full, 80, 240), green));
    EXPECT_TRUE(near(pixelAt(full, 200, 240), Color32(255, 255, 0, 255)));
}

// White letters on grey have no dark pixels; with a black outline their edges have.
// A raw image shows its render texture, which a second camera cleared to green: green
// over the element's rectangle, the background beside it. A released texture is made
// again by the camera that draws into it; without a texture the element shows nothing.
TEST_F(UiWindowTest, ARawImageShowsWhatACameraDrewIntoItsRenderTexture) {
    const Color green(0.1f, 0.8f, 0.2f, 1.0f);
    auto target = std::make_shared<RenderTexture>(64, 64, 16);
    EXPECT_EQ(target->depth(), 16);
    auto* painter = createObject("Painter")->addComponent<Camera>();
    painter->setClearFlags(CameraClearFlags::SolidColor);
    painter->setBackgroundColor(green);
    painter->setDepth(-1.0f);
    painter->setTargetTexture(target);
    GameObject* view = element("View", Vector2(135, 240), Vector2(100, 100));  // x 85..185
    auto* raw = view->addComponent<RawImage>();
    raw->setTexture(target);
    const Color32 g(green);
    const Color32 grey(kBackground);
    for (int round = 0; round < 2; ++round) {
        const std::vector<std::uint8_t> rgba = frame(round == 0 ? "raw.png" : "raw_again.png");
        ASSERT_FALSE(rgba.empty());
        EXPECT_TRUE(near(pixelAt(rgba, 135, 240), g)) << round;
        EXPECT_TRUE(near(pixelAt(rgba, 100, 210), g)) << round;
        EXPECT_TRUE(near(pixelAt(rgba, 60, 240), grey)) << round;
        target->release();
        EXPECT_FALSE(target->isCreated());
    }
    EXPECT_TRUE(near(pixelAt(frame("raw_made.png"), 135, 240), g));
    EXPECT_TRUE(target->isCreated());
    raw->setTexture(nullptr);
    EXPECT_TRUE(near(pixelAt(frame("raw_none.png"), 135, 240), grey));
}

TEST_F(UiWindowTest, AnOutlinedTextHasADarkRimAroundWhiteLetters) {
    GameObject* label = element("Release", Vector2(135, 240), Vector2(260, 80));
    auto* text = label->addComponent<Text>();
    text->setText("RELEASE");
    text->setFontSize(40);
    text->setAlignment(TextAnchor::MiddleCenter);
    const auto dark = [](const std::vector<std::uint8_t>& shot) {
        int count = 0;
        for (int y = 200; y < 280; ++y) {
            for (int x = 5; x < 265; ++x) {
                const Color32 c = pixelAt(shot, x, y);
                count += c.r < 40 && c.g < 40 && c.b < 40;
            }
        }
        return count;
    };
    const auto plain = frame("_text.png");
    int white = 0;
    for (int y = 200; y < 280; ++y)
        for (int x = 5; x < 265; ++x)
            white += near(pixelAt(plain, x, y), Color32(255, 255, 255, 255));
    EXPECT_GT(white, 200) << "the letters are drawn";
    EXPECT_EQ(dark(plain), 0);

    text->setOutline(Color::black, Vector2(2, -2));
    const auto outlined = frame("_outline.png");
    EXPECT_GT(dark(outlined), 200);
}

// A menu drawn in fewer calls than it has elements shows every element where hierarchy
// order puts it: plain buttons on a panel, each with a translucent highlight and a
// textured label; a translucent veil over one label and an opaque badge over the veil;
// a second canvas's square over the other label. The buttons share the panel's draw and
// the labels one draw, while the veil stays above its label and the badge and the square
// above what they cover.
TEST_F(UiWindowTest, AMenuDrawnInFewCallsShowsEveryElementInHierarchyOrder) {
    const Color panelColour(0.2f, 0.3f, 0.5f, 1.0f);
    const Color buttonColour(1.0f, 0.6f, 0.2f, 1.0f);
    const Color ink(0.1f, 0.1f, 0.1f, 1.0f);
    auto letters = std::make_shared<Texture2D>();
    ASSERT_TRUE(letters->setPixels(2, 2, std::vector<std::uint8_t>(16, 255)));
    Sprites::add("letters", letters);
    auto plain = [&](const char* name, Vector2 centre, Vector2 size, const Color& colour) {
        GameObject* o = element(name, centre, size);
        o->addComponent<Image>()->setColor(colour);
        return o;
    };
    plain("Panel", Vector2(135, 240), Vector2(250, 460), panelColour);
    for (float x : {70.0f, 200.0f}) {  // x 20..120 and 150..250, y 270..330
        GameObject* button = plain("Button", Vector2(x, 300), Vector2(100, 60), buttonColour);
        GameObject* highlight = plain("Highlight", Vector2(x, 320), Vector2(80, 12),
                                      Color(1, 1, 1, 0.25f));  // y 314..326
        highlight->transform()->setParent(button->transform());
        GameObject* label = plain("Label", Vector2(x, 290), Vector2(60, 16), ink);  // y 282..298
        label->getComponent<Image>()->setSprite("letters");
        label->transform()->setParent(button->transform());
    }
    plain("Veil", Vector2(70, 290), Vector2(30, 10), Color(0, 0, 0, 0.5f));  // x 55..85
    plain("Badge", Vector2(70, 290), Vector2(10, 6), Color::green);          // x 65..75
    GameObject* top = createObject("TopCanvas");
    top->addComponent<RectTransform>();
    top->addComponent<Canvas>()->setSortingOrder(1);
    GameObject* square = GameObject::create("Square", top->transform());
    auto* squareRect = square->addComponent<RectTransform>();
    squareRect->setSizeDelta(Vector2(10, 6));
    squareRect->setAnchoredPosition(Vector2(200 - kWidth / 2.0f, 290 - kHeight / 2.0f));
    square->addComponent<Image>()->setColor(Color::red);

    const auto shot = frame("_menu.png");
    ASSERT_FALSE(shot.empty());
    const Color highlighted = buttonColour * 0.75f + Color(0.25f, 0.25f, 0.25f, 0.25f);
    struct Probe {
        int x, y;
        Color expected;
        const char* what;
    };
    for (const Probe& p :
         {Probe{135, 100, panelColour, "panel"}, Probe{5, 240, kBackground, "beside the panel"},
          Probe{30, 275, buttonColour, "left button"},
          Probe{240, 275, buttonColour, "right button"},
          Probe{70, 320, highlighted, "left highlight"},
          Probe{200, 320, highlighted, "right highlight"}, Probe{45, 290, ink, "left label"},
          Probe{170, 290, ink, "right label"},
          Probe{58, 290, ink * 0.5f, "veil over the left label"},
          Probe{70, 290, Color::green, "badge over the veil"},
          Probe{200, 290, Color::red, "square over the right label"}}) {
        EXPECT_TRUE(near(pixelAt(shot, p.x, p.y), Color32(p.expected)))
            << p.what << " at " << p.x << ", " << p.y;
    }
    // Panel and buttons; highlights; labels; veil; badge and square: 5 calls for 11 elements.
    EXPECT_EQ(system_->lastFrameStats().drawCalls, 5);
}

}  // namespace
}  // namespace engine
