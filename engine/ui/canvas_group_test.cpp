/*
 * Checks how canvas groups combine along a three-level chain of objects. A table test sets all
 * three groups for each case and queries the leaf, so the leaf's own group and both ancestors take
 * part. Two smaller tests cover the clamping of alpha and the way a button on the leaf depends on
 * the groups above it as well as on its own switch.
 */
#include "engine/ui/canvas_group.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "testing/engine_fixture.h"

namespace engine {
namespace {

// Top > Middle > Leaf, each with a group; the cases switch them about.
class CanvasGroupTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        GameObject* top = createObject("Top");
        GameObject* middle = createObject("Middle", top);
        leaf_ = createObject("Leaf", middle);
        topGroup_ = top->addComponent<CanvasGroup>();
        middleGroup_ = middle->addComponent<CanvasGroup>();
        leafGroup_ = leaf_->addComponent<CanvasGroup>();
    }

    GameObject* leaf_ = nullptr;
    CanvasGroup* topGroup_ = nullptr;
    CanvasGroup* middleGroup_ = nullptr;
    CanvasGroup* leafGroup_ = nullptr;
};

TEST_F(CanvasGroupTest, EffectiveValuesCombineTheGroupsAbove) {
    // The settings for one group, in the order the table rows list them.
    struct Level {
        float alpha;
        bool interactable;
        bool blocks;
        bool ignoreParents;
        bool enabled;
    };
    struct Case {
        const char* name;
        Level top, middle, leaf;
        float alpha;
        bool interactable;
        bool blocks;
    };
    // A group that changes nothing: full alpha, both switches on, parents not ignored. Rows use it
    // for levels that play no part in the case.
    const Level plain{1, true, true, false, true};
    // After the three levels, each row ends with the alpha, interactable and blocks values
    // expected at the leaf. In the row that stops at the middle, 0.5 * 0.5 gives 0.25; had the
    // walk gone on, the top's 0.1 would make it 0.025 and turn both switches false. In the last
    // row the middle's 0.2 is skipped and the top's 0.5 is still reached.
    const Case cases[] = {
        {"all defaults", plain, plain, plain, 1, true, true},
        {"alphas multiply",
         {0.5f, true, true, false, true},
         {0.5f, true, true, false, true},
         {0.8f, true, true, false, true},
         0.2f,
         true,
         true},
        {"one closed group above closes the leaf",
         {1, false, true, false, true},
         plain,
         plain,
         1,
         false,
         true},
        {"raycasts blocked only if all say so",
         plain,
         {1, true, false, false, true},
         plain,
         1,
         true,
         false},
        {"ignoring parents stops the walk at the middle",
         {0.1f, false, false, false, true},
         {0.5f, true, true, true, true},
         {0.5f, true, true, false, true},
         0.25f,
         true,
         true},
        {"ignoring parents on the leaf itself",
         {0.1f, false, false, false, true},
         {0.5f, false, false, false, true},
         {0.7f, true, true, true, true},
         0.7f,
         true,
         true},
        {"a disabled group counts as absent",
         {0.1f, false, false, false, false},
         {0.5f, true, true, false, true},
         plain,
         0.5f,
         true,
         true},
        {"a disabled group's ignore flag does not stop the walk",
         {0.5f, true, true, false, true},
         {0.2f, true, true, true, false},
         plain,
         0.5f,
         true,
         true},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, as all rows share the same assertions.
        SCOPED_TRACE(c.name);
        const std::pair<CanvasGroup*, Level> levels[] = {
            {topGroup_, c.top}, {middleGroup_, c.middle}, {leafGroup_, c.leaf}};
        // The objects are shared by all rows, so every setting is written each time; one left out
        // would carry over from the row before.
        for (const auto& [group, level] : levels) {
            group->setAlpha(level.alpha);
            group->setInteractable(level.interactable);
            group->setBlocksRaycasts(level.blocks);
            group->setIgnoreParentGroups(level.ignoreParents);
            group->setEnabled(level.enabled);
        }
        // Compared with a tolerance because products such as 0.5 * 0.5 * 0.8 may be rounded in
        // float.
        EXPECT_NEAR(CanvasGroup::effectiveAlpha(*leaf_), c.alpha, 1e-6f);
        EXPECT_EQ(CanvasGroup::effectiveInteractable(*leaf_), c.interactable);
        EXPECT_EQ(CanvasGroup::effectiveBlocksRaycasts(*leaf_), c.blocks);
    }
}

TEST_F(CanvasGroupTest, AlphaIsClampedToTheUnitRange) {
    // Exact comparison works here, since an out-of-range value is replaced by the limit itself.
    leafGroup_->setAlpha(1.7f);
    EXPECT_EQ(leafGroup_->alpha(), 1.0f);
    leafGroup_->setAlpha(-0.2f);
    EXPECT_EQ(leafGroup_->alpha(), 0.0f);
}

TEST_F(CanvasGroupTest, ButtonIsInteractableOnlyThroughOpenGroups) {
    Button* button = leaf_->addComponent<Button>();
    EXPECT_TRUE(button->isInteractable());
    // The closed group is two levels above the button, so this needs the walk to pass the open
    // groups on the leaf and middle.
    topGroup_->setInteractable(false);
    EXPECT_FALSE(button->isInteractable());
    // Reopened first, so that the last check can fail only through the button's own switch.
    topGroup_->setInteractable(true);
    button->setInteractable(false);
    EXPECT_FALSE(button->isInteractable());
}

}  // namespace
}  // namespace engine
