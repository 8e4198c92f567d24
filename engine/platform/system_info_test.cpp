/*
 * Checks the machine name and the heap figure of SystemInfo, first against the real system and
 * then with answers the test sets itself. Those answers outlive a single test, so the fixture
 * clears them after each one.
 */
#include "engine/platform/system_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace engine {
namespace {

class SystemInfoTest : public ::testing::Test {
  protected:
    // Runs after a failed assertion too, so a test that stops early leaves no override for the
    // next.
    void TearDown() override { SystemInfo::reset(); }
};

TEST_F(SystemInfoTest, MachineNameIsTheHostNameWithEveryDotLocalRemoved) {
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const std::string real = host;
    const std::string answer = SystemInfo::machineName();
    EXPECT_FALSE(answer.empty());
    EXPECT_EQ(answer.find(".local"), std::string::npos);
    // Only a host name without ".local" must come back unchanged; otherwise the two differ by
    // design.
    if (real.find(".local") == std::string::npos) {
        EXPECT_EQ(answer, real);
    }

    struct Case {
        const char* host;
        const char* name;
    };
    for (const Case c : {Case{"studio.local", "studio"}, Case{"a.local.b.local", "a.b"},
                         Case{"plain", "plain"}, Case{".local", ""}, Case{"lab.locals", "labs"}}) {
        SCOPED_TRACE(c.host);
        SystemInfo::setMachineName(c.host);
        EXPECT_EQ(SystemInfo::machineName(), c.name);
    }
    SystemInfo::reset();
    EXPECT_EQ(SystemInfo::machineName(), answer) << "reset goes back to the real host name";
}

// The figure follows what the program holds: a large block held raises it by its size,
// and letting it go brings it back down.
TEST_F(SystemInfoTest, HeapInUseFollowsWhatIsHeld) {
    // 64 MiB, large enough to stand out from the program's other allocations.
    constexpr std::int64_t kBlock = 64 << 20;
    const std::int64_t before = SystemInfo::heapInUse();
    EXPECT_GT(before, 0);
    auto block = std::make_unique<char[]>(kBlock);
    std::memset(block.get(), 1, kBlock);
    const std::int64_t holding = SystemInfo::heapInUse();
    EXPECT_GE(holding - before, kBlock);
    block.reset();
    // Asks for a drop of more than half the block, 32 MiB, which leaves room for other memory
    // taken meanwhile.
    EXPECT_LT(SystemInfo::heapInUse(), holding - kBlock / 2);

    SystemInfo::setHeapInUse(1234);
    EXPECT_EQ(SystemInfo::heapInUse(), 1234);
}

}  // namespace
}  // namespace engine
