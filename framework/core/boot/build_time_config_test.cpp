/*
 * Checks how a flag's value is cut out of a token list, first through a table of cases and then
 * through the typed readers of a config component. The table calls the static value rule directly,
 * while the other tests fill commandLineArgs or the process's command line first.
 */
#include "framework/core/boot/build_time_config.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/core/application.h"

namespace {

using Tokens = std::vector<std::string>;

struct ValueCase {
    const char* what;
    Tokens tokens;
    const char* flag;
    const char* expected;
};

class BuildTimeConfigValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(BuildTimeConfigValue, FollowsTheValueRule) {
    const ValueCase& c = GetParam();
    // A visible default tells "no value, so the default" apart from an empty string returned by
    // mistake.
    EXPECT_EQ(BuildTimeConfig::argStringInArgsWithFlag(c.tokens, c.flag, "DEFAULT"), c.expected)
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuildTimeConfigValue,
    ::testing::Values(
        ValueCase{"words up to the next flag, joined by one space",
                  {"-productName", "Tap", "Tracker", "-other", "x"},
                  "-productName",
                  "Tap Tracker"},
        ValueCase{"a flag followed by a flag has no value", {"-a", "-b", "2"}, "-a", "DEFAULT"},
        ValueCase{"double quotes are removed", {"-name", "\"Big", "Game\""}, "-name", "Big Game"},
        ValueCase{"a token of quotes alone is empty", {"-name", "\"\""}, "-name", "DEFAULT"},
        ValueCase{"a negative number ends the value", {"-offset", "-5"}, "-offset", "DEFAULT"},
        ValueCase{"the first occurrence wins", {"-level", "1", "-level", "2"}, "-level", "1"},
        ValueCase{"the flag compares exactly", {"-Level", "1"}, "-level", "DEFAULT"},
        ValueCase{"a missing flag", {"-a", "1"}, "-b", "DEFAULT"},
        ValueCase{"a flag at the end", {"-a"}, "-a", "DEFAULT"}),
    [](const ::testing::TestParamInfo<ValueCase>& info) {
        // The test name is built from the description, because GoogleTest refuses spaces and
        // punctuation in names: "a missing flag" becomes "AMissingFlag". Two descriptions that
        // differ only in punctuation or spacing could therefore collide.
        std::string name;
        bool upper = true;
        for (const char* c = info.param.what; *c != '\0'; ++c) {
            // The cast is needed because std::isalnum is undefined for a negative char.
            if (std::isalnum(static_cast<unsigned char>(*c))) {
                name.push_back(
                    upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c);
                upper = false;
            } else {
                upper = true;
            }
        }
        return name;
    });

TEST(BuildTimeConfig, AllFlagsAreTheDashTokensInOrder) {
    BuildTimeConfig config;
    config.commandLineArgs = {"-b", "1", "two", "-a", "-c", "x"};
    EXPECT_EQ(config.allFlags(), (Tokens{"-b", "-a", "-c"}));
}

TEST(BuildTimeConfig, TypedReadersFallBackToTheDefault) {
    BuildTimeConfig config;
    // "-empty" stands directly before "-spaced" and so has no value, while " 7 " keeps its spaces
    // inside one token.
    config.commandLineArgs = {"-count", "1,200", "-bad", "abc",    "-ratio",  "2.5", "-yes",
                              "Yes",    "-no",   "true", "-empty", "-spaced", " 7 "};
    EXPECT_EQ(config.argIntForFlag("-count", -1), 1200);  // any number style
    EXPECT_EQ(config.argIntForFlag("-bad", -1), -1);
    EXPECT_EQ(config.argIntForFlag("-empty", -1), -1);
    EXPECT_EQ(config.argIntForFlag("-missing", 9), 9);
    EXPECT_EQ(config.argIntForFlag("-spaced", 0), 7);
    EXPECT_FLOAT_EQ(config.argFloatForFlag("-ratio", 0.0f), 2.5f);
    EXPECT_FLOAT_EQ(config.argFloatForFlag("-bad", 1.5f), 1.5f);
    EXPECT_TRUE(config.argBoolForFlag("-yes", false));
    // The flag has the value "true", so the default of true is not used and the result is false.
    EXPECT_FALSE(config.argBoolForFlag("-no", true));  // only "yes" reads true
    EXPECT_TRUE(config.argBoolForFlag("-empty", true));
    EXPECT_EQ(config.argStringForFlag("-empty"), "");
}

TEST(BuildTimeConfig, RunTimeArgumentsComeFromTheProcessCommandLine) {
    engine::Application::setCommandLineArgs(
        {"arcade", "--frames", "3", "-instance", "2", "-runTest"});
    // "2" is the only token between "-instance" and the next flag; "-runTest" comes last, so the
    // next check gets its default.
    EXPECT_EQ(BuildTimeConfig::runTimeArgForFlag("-instance"), "2");
    EXPECT_EQ(BuildTimeConfig::runTimeArgForFlag("-runTest", "none"), "none");
    engine::Application::reset();
}

}  // namespace
