#pragma once

// Test support of the ladder game: the climber and the ladder alone in a test scene (with
// an object factory of their own), and the application's scenes booted straight into the
// game. Presses, holds and keys go through the input queue that the window fills.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "framework/presentation/menu/game_camera.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/pool/object_factory.h"
#include "games/rungwhistle/ladder_manager.h"
#include "games/rungwhistle/ladder_player.h"
#include "games/rungwhistle/rungwhistle.h"
#include "games/rungwhistle/rungwhistle_panels.h"
#include "testing/framework/framework_fixture.h"
#include "testing/shell/single_game_fixture.h"

namespace Rungwhistle {

// The heights of the rungs in use, in list order.
inline std::vector<float> rungHeights(const LadderManager& ladder) {
    std::vector<float> heights;
    for (const auto& rung : ladder.ladderRungs) heights.push_back(rung->YPosition());
    return heights;
}

// The rung in use nearest to a height; none for an empty ladder.
inline LadderRung* rungNear(const LadderManager& ladder, float y) {
    LadderRung* best = nullptr;
    for (const auto& rung : ladder.ladderRungs) {
        if (best == nullptr || std::abs(rung->YPosition() - y) < std::abs(best->YPosition() - y))
            best = rung.get();
    }
    return best;
}

// The world of the game scene (climber, camera, ladder) in the test scene, with an object
// factory for the rungs; the ladder is not built until the test builds it.
class WorldFixture : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        engine::Input::reset();
        factory = createObject("ObjectFactory")->addComponent<ObjectFactory>();
        factory->bootstrap([] {});
        buildWorld(scene());
        ladder = LadderManager::find();
        climber = LadderPlayerController::find();
        ASSERT_NE(ladder, nullptr);
        ASSERT_NE(climber, nullptr);
        left = climber->leftArm.get();
        right = climber->rightArm.get();
    }
    void TearDown() override {
        engine::Input::reset();
        FrameworkFixture::TearDown();
    }
    float midpointY() const { return climber->midpoint->position().y; }
    // Puts an arm at a height (its x and z kept).
    static void place(LadderPlayerArm* arm, float y) {
        engine::Vector3 p = arm->transform()->position();
        p.y = y;
        arm->transform()->setPosition(p);
    }

    ObjectFactory* factory = nullptr;
    LadderManager* ladder = nullptr;
    LadderPlayerController* climber = nullptr;
    LadderPlayerArm* left = nullptr;
    LadderPlayerArm* right = nullptr;
};

// The application's scenes booted straight into the ladder game: the ladder is built and
// the start panel, with the climb button, is up.
template <class Base = FrameworkFixture>
class RungwhistleBootFixture : public testsupport::SingleGameFixture<Base> {
  protected:
    void SetUp() override {
        testsupport::SingleGameFixture<Base>::SetUp();
        this->verboseLogging = true;
        if (this->IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(this->bootInto(module(), std::string(kScene), [] {
            const LadderManager* ladder = LadderManager::find();
            return ladder != nullptr && ladder->isLadderBuilt &&
                   MenuController::panelIsShowing("StartPanel");
        }));
        ladder = LadderManager::find();
        climber = LadderPlayerController::find();
        panel = engine::findObjectOfType<GamePanel>();
        distance = engine::findObjectOfType<DistanceClimbedLabel>();
        ASSERT_NE(climber, nullptr);
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(distance, nullptr);
        camera = engine::findObjectOfType<GameCamera>()->theCamera.get();
        ASSERT_NE(camera, nullptr);
    }

    engine::GameObject* climbButton() const {
        engine::Transform* found = panel->transform()->find("BottomBar/Bar/ClimbButton");
        return found != nullptr && found->gameObject()->activeInHierarchy() ? found->gameObject()
                                                                            : nullptr;
    }
    // A click on the climb button: down in one frame, up (the click) in the next.
    void clickClimb() {
        engine::GameObject* button = climbButton();
        ASSERT_NE(button, nullptr);
        this->clickAt(this->centre(button));
    }
    void pressSpace() { this->key(engine::KeyCode::Space); }
    // A point of the screen over the ladder, away from every button.
    static engine::Vector2 ladderPoint() { return engine::Vector2(270.0f, 520.0f); }
    std::string label() const { return distance->label->text(); }

    LadderManager* ladder = nullptr;
    LadderPlayerController* climber = nullptr;
    GamePanel* panel = nullptr;
    DistanceClimbedLabel* distance = nullptr;
    engine::Camera* camera = nullptr;
};

}  // namespace Rungwhistle
