/*
 * Checks the archive format from both sides: what write() produces must read back unchanged, and
 * bytes damaged in one specific way must be refused with a matching reason. The damaged inputs
 * start from one small valid archive or from write() itself, apart from the empty and oversized
 * ones.
 */
#include "engine/core/asset_archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(AssetArchiveTest, RoundTripsNamedTexts) {
    const std::vector<TextAsset> assets = {TextAsset("configuration", "setEnv\tx\t1\n"),
                                           TextAsset("empty", "")};
    const std::vector<std::uint8_t> bytes = AssetArchive::write(assets);
    std::string error;
    std::optional<AssetArchive> archive = AssetArchive::read(bytes, &error);
    ASSERT_TRUE(archive) << error;
    ASSERT_EQ(archive->assets().size(), 2u);
    EXPECT_EQ(archive->loadAsset("configuration")->text(), "setEnv\tx\t1\n");
    EXPECT_EQ(archive->loadAsset("empty")->text(), "");
    EXPECT_FALSE(archive->loadAsset("missing"));
    EXPECT_EQ(archive->description(),
              "AssetArchive(2 assets, " + std::to_string(bytes.size()) + " bytes)");
}

TEST(AssetArchiveTest, RefusesDamagedArchives) {
    const std::vector<std::uint8_t> good = AssetArchive::write({TextAsset("a", "hello")});
    // Copies the good archive with one byte replaced. Its layout is: version at 4, reserved at 6,
    // count at 8 to 11, name length at 12 to 15, the name "a" at 16, text length at 17 to 20, then
    // "hello". Changing the last byte of a length or count changes its highest byte, so 0x7f at 20
    // claims over two billion bytes.
    auto with = [&](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    std::vector<std::uint8_t> truncated(good.begin(), good.end() - 1);
    std::vector<std::uint8_t> trailing = good;
    trailing.push_back(0);
    std::vector<std::uint8_t> twice =
        AssetArchive::write({TextAsset("a", "1"), TextAsset("a", "2")});
    // All zeros are enough here, as the size is checked before the magic.
    std::vector<std::uint8_t> oversized(AssetArchive::kMaxArchiveSize + 1, 0);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "not an asset archive"},
        {"magic", with(0, 'X'), "not an asset archive"},
        {"version", with(4, 2), "archive format version 2 is not 1"},
        {"reserved", with(6, 1), "reserved field set"},
        {"count", with(11, 0xff), "more than 4096"},
        {"text length", with(17 + 3, 0x7f), "asset 0 is cut short"},
        {"name length", with(12 + 3, 0x7f), "asset 0 has a name of"},
        {"truncated", truncated, "asset 0 is cut short"},
        {"trailing", trailing, "1 bytes follow the last asset"},
        {"twice", twice, "appears twice"},
        {"oversized", oversized, "larger than"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(AssetArchive::read(c.bytes, &error)) << c.what;
        // Matching the reason proves that the intended check refused the input and not an earlier
        // one.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
}  // namespace engine
