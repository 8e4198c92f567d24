// The ladder game played end to end: the application's scenes boot straight into the game
// (single-game mode), and a seeded player drives it through the input queue that the
// window fills — the climb button (clicked, or Space), a held mouse button that raises the
// selected arm and a release over a rung above the other hand; now and then a release
// too early or a hold so long that the climber grabs by itself — for ten minutes of game
// time at the fixture's fixed step. The test keeps its own distance climbed from the
// hands' heights and compares it with the label every frame.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "games/rungwhistle/rungwhistle_test_support.h"

namespace Rungwhistle {
namespace {

using engine::InputEvent;

class RungwhistlePlayTest : public RungwhistleBootFixture<> {
  protected:
    // The lowest grabbable rung above the other hand that the selected hand has not passed.
    const LadderRung* nextRung() const {
        const float other = climber->OffArm()->YPosition();
        const float hand = climber->CurrentArm()->handPoint().y;
        const LadderRung* best = nullptr;
        for (const auto& rung : ladder->ladderRungs) {
            const float y = rung->YPosition();
            if (!rung->rungCollider->enabled() || y <= other + 0.035f || y < hand - 0.05f) continue;
            if (best == nullptr || y < best->YPosition()) best = rung.get();
        }
        return best;
    }
    int floorOfMidpoint() const {
        const float m = (climber->leftArm->YPosition() + climber->rightArm->YPosition()) * 0.5f;
        return static_cast<int>(std::floor(m));
    }
};

TEST_F(RungwhistlePlayTest, TenMinutesOfSeededClimbingShowTheDistanceTheTestClimbed) {
    std::mt19937 player(17);
    const std::int64_t end = engine::Time::frameCount() + 60 * 600;
    enum class Plan { Grab, Early, Hold };
    Plan plan = Plan::Grab;
    bool holding = false;
    int heldFrames = 0;
    int earlyAt = 0;
    PlayerState was = climber->playerState;
    int start = 0;  // the test's own floor of the midpoint at the last catch
    int shown = 0;  // the distance the label should show
    int best = 0;
    int catches = 0, grabs = 0, falls = 0, autoGrabs = 0;
    bool useSpace = false;
    while (engine::Time::frameCount() < end) {
        const PlayerState state = climber->playerState;
        if (state == PlayerState::Falling && !climber->isWaitingForRung()) {
            if (holding) {
                send(InputEvent::mouseUp(ladderPoint()));
                holding = false;
            } else if (engine::GameObject* button = climbButton();
                       button != nullptr && player() % 20 == 0) {
                // Now and then, once the bar has slid in, Climb (by click or by Space).
                (void)button;
                if (useSpace)
                    pressSpace();
                else
                    ASSERT_NO_FATAL_FAILURE(clickClimb());
                useSpace = !useSpace;
            } else {
                runFrames(1);
            }
        } else if (state == PlayerState::Climbing && !holding) {
            const unsigned roll = player() % 20;
            plan = roll == 0 ? Plan::Early : roll == 1 ? Plan::Hold : Plan::Grab;
            earlyAt = 3 + static_cast<int>(player() % 30);
            heldFrames = 0;
            send(InputEvent::mouseDown(ladderPoint()));
            holding = true;
        } else if (state == PlayerState::Climbing && holding) {
            ++heldFrames;
            const LadderRung* target = nextRung();
            const float hand = climber->CurrentArm()->handPoint().y;
            const bool release =
                (plan == Plan::Grab && target != nullptr &&
                 std::fabs(hand - target->YPosition()) < 0.03f &&
                 climber->CurrentArm()->YPosition() > climber->OffArm()->YPosition() + 0.005f) ||
                (plan == Plan::Early && heldFrames >= earlyAt);
            const bool selectedBefore = climber->isLeftArmSelected;
            if (release) {
                send(InputEvent::mouseUp(ladderPoint()));
                holding = false;
            } else {
                runFrames(1);
            }
            if (climber->isLeftArmSelected != selectedBefore) {
                ++grabs;
                if (!release) ++autoGrabs;
                if (holding) {  // an automatic grab: the next hold is planned afresh
                    send(InputEvent::mouseUp(ladderPoint()));
                    holding = false;
                }
            }
        } else {
            runFrames(1);
        }

        const PlayerState now = climber->playerState;
        if (now == PlayerState::Climbing && was != PlayerState::Climbing) {
            ++catches;
            start = floorOfMidpoint();
        }
        if (now == PlayerState::Falling && was == PlayerState::Climbing) ++falls;
        if (now == PlayerState::Climbing) {
            const int d = floorOfMidpoint() - start;
            if (d > 0) shown = d;
        }
        was = now;
        best = std::max(best, shown);
        ASSERT_EQ(label(), std::to_string(shown) + "m") << "frame " << engine::Time::frameCount();
        // The ladder: sorted, rungs round the midpoint, gaps within the spacings.
        const std::vector<float> heights = rungHeights(*ladder);
        ASSERT_TRUE(std::is_sorted(heights.begin(), heights.end()));
        for (std::size_t i = 1; i < heights.size(); ++i)
            ASSERT_LE(heights[i] - heights[i - 1], 1.0f + 1e-3f);
        if (HasFatalFailure()) return;
    }
    if (holding) send(InputEvent::mouseUp(ladderPoint()));
    EXPECT_GT(catches, 10);
    EXPECT_GT(grabs, 200);
    EXPECT_GT(falls, 10);
    EXPECT_GT(autoGrabs, 0);
    EXPECT_GT(best, 5);
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
    RecordProperty("best_distance", best);
}

}  // namespace
}  // namespace Rungwhistle
