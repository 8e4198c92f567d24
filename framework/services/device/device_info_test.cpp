/*
 * Checks what the device record and its class-level queries answer for given platform values. The
 * chip table is tested directly, one generated test per row, by passing names to the grading
 * function. The fixture tests first write to the engine's global SystemInfo, Screen or
 * configuration, then build a fresh DeviceInfo or call a static query. Fresh records matter
 * because the shared one keeps the values it was made with, so later settings would not show in
 * it.
 */
#include "framework/services/device/device_info.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "engine/core/console.h"
#include "engine/platform/system_info.h"
#include "engine/render/screen.h"
#include "framework/core/config/environment_controller.h"
#include "testing/framework/framework_fixture.h"

namespace {

// One row of the grading table: a chip name spelled as a platform would report it, and the tier it
// must get.
struct ChipCase {
    const char* chip;
    // Counts only for names the table leaves ungraded: with it Mali-T628 drops from High to Low.
    bool weakDevice;
    QualityLevel expected;
};

class DeviceQuality : public ::testing::TestWithParam<ChipCase> {};

// The chip name is streamed into the message, so a failing row can be told without looking up its
// index.
TEST_P(DeviceQuality, GradesTheGraphicsChip) {
    const ChipCase& c = GetParam();
    EXPECT_EQ(DeviceInfo::qualityForGraphicsDevice(c.chip, c.weakDevice), c.expected) << c.chip;
}

// The tier does not simply rise with the number: Adreno 225 is Medium while Adreno 320 is Low.
// After moving a threshold, check the rows on both sides of it.
INSTANTIATE_TEST_SUITE_P(
    Chips, DeviceQuality,
    ::testing::Values(
        ChipCase{"Adreno (TM) 320", false, QualityLevel::Low},
        ChipCase{"Adreno (TM) 330", false, QualityLevel::High},
        ChipCase{"Adreno (TM) 225", false, QualityLevel::Medium},
        ChipCase{"Adreno (TM) 130", false, QualityLevel::Low},
        ChipCase{"Adreno", false, QualityLevel::Low},           // no digits read as 0
        ChipCase{"Adreno (TM) 640", true, QualityLevel::High},  // the table wins over the list
        ChipCase{"Mali-400 MP", false, QualityLevel::Low},
        ChipCase{"Mali-450 MP", false, QualityLevel::Medium},
        ChipCase{"Mali-T628", false, QualityLevel::High},  // past the table: the default
        ChipCase{"Mali-T628", true, QualityLevel::Low},
        ChipCase{"NVIDIA Tegra 2", false, QualityLevel::Medium},
        ChipCase{"NVIDIA Tegra 3", false, QualityLevel::High},
        ChipCase{"Vivente GC1000", false, QualityLevel::Low},
        ChipCase{"Vivente GC4000", false, QualityLevel::Medium},
        ChipCase{"PowerVR SGX 540", false, QualityLevel::Low},  // spaces go first
        ChipCase{"PowerVR VXD370", false, QualityLevel::Low},
        ChipCase{"PowerVR SGX 544MP2", false, QualityLevel::Medium},
        ChipCase{"PowerVR SGX 544MP3", false, QualityLevel::Medium},
        ChipCase{"PowerVR Rogue G6430", false, QualityLevel::High},
        ChipCase{"Null Device", false, QualityLevel::High},
        ChipCase{"Mali-99999999999999999999", false, QualityLevel::Low}),  // too long: 0
    [](const ::testing::TestParamInfo<ChipCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so the blanks,
        // brackets and hyphens of the chip are left out.
        std::string name;
        for (const char* c = info.param.chip; *c != '\0'; ++c) {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char may hold.
            if (std::isalnum(static_cast<unsigned char>(*c))) name.push_back(*c);
        }
        // The index keeps names unique when two rows share a chip. The second Mali-T628 row
        // becomes MaliT628OnAWeakDevice_9.
        return name + (info.param.weakDevice ? "OnAWeakDevice" : "") + "_" +
               std::to_string(info.index);
    });

class DeviceInfoTest : public FrameworkFixture {
  protected:
    // The platform values are global, so a model or chip set by one test would reach the next
    // without this reset.
    void TearDown() override {
        engine::SystemInfo::reset();
        FrameworkFixture::TearDown();
    }
};

// Needs both halves: a model on the weak list and a chip without a grade. A graded chip would
// decide the tier by itself.
TEST_F(DeviceInfoTest, AWeakModelWithAnUnlistedChipIsLow) {
    engine::SystemInfo::setDeviceModel("Amazon KFOT");
    engine::SystemInfo::setGraphicsDeviceName("Some Chip");
    // The constructor reads the platform at once, so both setters have to come before it.
    const DeviceInfo record;
    EXPECT_TRUE(record.isWeakDevice);
    EXPECT_EQ(record.quality, QualityLevel::Low);
    // The list compares exactly.
    engine::SystemInfo::setDeviceModel("amazon kfot");
    // The chip is unchanged here; only the letter case of the model differs, and a new record is
    // made to read it.
    EXPECT_FALSE(DeviceInfo().isWeakDevice);
}

TEST_F(DeviceInfoTest, WritesTheChipsetLineToTheConsole) {
    // The capture has to exist before the record is made, because the line is written during
    // grading.
    engine::ConsoleCapture capture;
    engine::SystemInfo::setGraphicsDeviceName("Mali-450 MP");
    EXPECT_EQ(DeviceInfo().quality, QualityLevel::Medium);
    // The logged name is the normalised one: "Mali-450 MP" has lost its blank and its capitals.
    EXPECT_TRUE(capture.contains("[GRAPHICS] chipset found: mali-450mp"));
}

// Holds whether or not an earlier test already made the shared record. It takes whatever tier is
// there, then sets a chip of a different tier, so a record made again would give another answer.
TEST_F(DeviceInfoTest, TheSharedRecordIsMadeOnce) {
    engine::SystemInfo::setGraphicsDeviceName("Adreno (TM) 320");
    const QualityLevel first = DeviceInfo::deviceQuality();
    engine::SystemInfo::setGraphicsDeviceName(first == QualityLevel::Low ? "Adreno (TM) 330"
                                                                         : "Adreno (TM) 320");
    EXPECT_EQ(DeviceInfo::deviceQuality(), first);
    EXPECT_EQ(&DeviceInfo::sharedDeviceInfo(), &DeviceInfo::sharedDeviceInfo());
}

TEST_F(DeviceInfoTest, TheStoreComesFromConfigurationOnTheDesktop) {
    // The value comes first and the key second.
    EnvironmentController::addEnvironmentValueForKey("google", "marketplaceForLinking");
    EXPECT_TRUE(DeviceInfo().isGooglePlay);
    EnvironmentController::addEnvironmentValueForKey("amazon", "marketplaceForLinking");
    const DeviceInfo amazon;
    EXPECT_FALSE(amazon.isAmazon);  // an Amazon build is an Android build
    EXPECT_FALSE(amazon.isIOS);
    EXPECT_FALSE(amazon.isAppleTV);
}

// The models cover both ways to be an Android television: one contains the phrase, one matches as
// a whole. "Google ADT-2" is the near miss that must fail both.
TEST_F(DeviceInfoTest, TelevisionsAreToldByTheirModel) {
    struct Case {
        const char* model;
        bool fireTV;
        bool androidTV;
    };
    for (const Case& c :
         {Case{"Amazon AFTS", true, false}, Case{"Amazon AFTM", true, false},
          Case{"Xiaomi Android TV Box", false, true}, Case{"Google ADT-1", false, true},
          Case{"Google ADT-2", false, false}, Case{"PC", false, false}}) {
        engine::SystemInfo::setDeviceModel(c.model);
        // A new capture for each model keeps a line written for an earlier one from counting here.
        engine::ConsoleCapture capture;
        EXPECT_EQ(DeviceInfo::isFireTV(), c.fireTV) << c.model;
        EXPECT_EQ(DeviceInfo::isAndroidTV(), c.androidTV) << c.model;
        // The console line must appear exactly when the answer is true, so a silent yes fails as
        // well.
        EXPECT_EQ(capture.contains("This is an AndroidTV device (FALLBACK)"), c.androidTV)
            << c.model;
    }
}

TEST_F(DeviceInfoTest, InsetsComeFromThePlatformAndAreZeroUnlessSet) {
    EXPECT_FALSE(DeviceInfo::isIPhoneX());
    EXPECT_EQ(DeviceInfo::SafeScreenInsetLeft(), 0.0f);
    EXPECT_EQ(DeviceInfo::SafeScreenInsetBottom(), 0.0f);
    // The order is left, top, right, bottom. This is an ASSERT because the checks below mean
    // nothing if the values were refused.
    ASSERT_TRUE(engine::SystemInfo::setSafeAreaInsets({10.0f, 88.0f, 12.0f, 34.0f}));
    EXPECT_EQ(DeviceInfo::SafeScreenInsetLeft(), 10.0f);
    EXPECT_EQ(DeviceInfo::SafeScreenInsetTop(), 88.0f);
    EXPECT_EQ(DeviceInfo::SafeScreenInsetRight(), 12.0f);
    EXPECT_EQ(DeviceInfo::SafeScreenInsetBottom(), 34.0f);
    // One negative inset refuses the whole set: the top stays 88 and does not become the 0 given
    // beside it.
    EXPECT_FALSE(engine::SystemInfo::setSafeAreaInsets({-1.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(DeviceInfo::SafeScreenInsetTop(), 88.0f);  // a refused value changes nothing
}

// The ratios are 2400/1080 = 2.22 (above 2.1), 1920/1080 = 1.78 (between the limits), 1000/2400 =
// 0.42 (below 0.5) and 2268/1080, which is 2.1 itself.
TEST_F(DeviceInfoTest, NarrowScreensByTheirAspectRatio) {
    struct Case {
        int width, height;
        bool narrow;
    };
    for (const Case& c : {Case{1080, 2400, true}, Case{1080, 1920, false}, Case{2400, 1000, true},
                          Case{1080, 2268, false}}) {  // 2.1 in single precision: not above
        engine::Screen::setSize(c.width, c.height);
        // This call has to precede the screenWidth check, since it is what writes that static
        // field.
        EXPECT_EQ(DeviceInfo::isNarrowPhone(), c.narrow) << c.width << "x" << c.height;
        EXPECT_EQ(DeviceInfo::screenWidth, static_cast<float>(c.width));
        EXPECT_EQ(DeviceInfo::SafeScreenHeight(), static_cast<float>(c.height));
    }
    // The size is global too, and this fixture's own TearDown does not name it.
    engine::Screen::reset();
}

TEST_F(DeviceInfoTest, TouchAndGamepadsAsThePlatformReports) {
    EXPECT_FALSE(DeviceInfo::isTouchDevice());
    engine::SystemInfo::setTouchSupported(true);
    EXPECT_TRUE(DeviceInfo::isTouchDevice());
    EXPECT_FALSE(DeviceInfo::isEditor());
    // The empty list is set explicitly, so the answer does not rest on a default.
    engine::SystemInfo::setJoystickNames({});
    EXPECT_FALSE(DeviceInfo::gamepadIsPresent());
    engine::SystemInfo::setJoystickNames({"Pad"});
    EXPECT_TRUE(DeviceInfo::gamepadIsPresent());
}

}  // namespace
