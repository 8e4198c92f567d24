#include "engine/core/component_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "testing/engine_fixture.h"

namespace {

using engine::Behaviour;

class Small : public Behaviour {
    ENGINE_COMPONENT(test, Small)

  public:
    int value = 0;
};

class Large : public Behaviour {
    ENGINE_COMPONENT(test, Large)

  public:
    char payload[700] = {};
};

class alignas(64) Aligned : public Behaviour {
    ENGINE_COMPONENT(test, Aligned)

  public:
    float lane[16] = {};
};

class ComponentPoolTest : public EngineFixture {};

std::intptr_t address(const void* p) {
    return reinterpret_cast<std::intptr_t>(p);
}

// Components of one class made one after another stand side by side, one block apart,
// whatever else (objects, transforms, other classes) is made between them; their fields
// keep their own values.
TEST_F(ComponentPoolTest, ComponentsMadeOneAfterAnotherStandSideBySide) {
    if (!engine::detail::componentPoolEnabled()) GTEST_SKIP() << "no pool under the sanitizer";
    std::vector<Small*> smalls;
    std::vector<Large*> larges;
    for (int i = 0; i < 200; ++i) {
        engine::GameObject* o = createObject("o" + std::to_string(i));
        smalls.push_back(o->addComponent<Small>());
        smalls.back()->value = i;
        larges.push_back(o->addComponent<Large>());
        larges.back()->payload[699] = static_cast<char>(i);
    }
    int adjacent = 0;
    for (std::size_t i = 1; i < smalls.size(); ++i) {
        const std::intptr_t step = address(smalls[i]) - address(smalls[i - 1]);
        if (step > 0 && step < static_cast<std::intptr_t>(2 * sizeof(Small))) ++adjacent;
    }
    // A new slab now and then breaks the run.
    EXPECT_GE(adjacent, 190);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(smalls[static_cast<std::size_t>(i)]->value, i);
        EXPECT_EQ(larges[static_cast<std::size_t>(i)]->payload[699], static_cast<char>(i));
    }
}

// A destroyed component's memory is given to the next component of its size once the frame
// has freed it; the new component starts from its own initial values.
TEST_F(ComponentPoolTest, AFreedComponentsMemoryGoesToTheNextOfItsSize) {
    if (!engine::detail::componentPoolEnabled()) GTEST_SKIP() << "no pool under the sanitizer";
    engine::GameObject* o = createObject("o");
    Small* first = o->addComponent<Small>();
    first->value = 42;
    const std::intptr_t where = address(first);
    engine::destroy(first);
    runFrames(2);
    Small* second = createObject("p")->addComponent<Small>();
    EXPECT_EQ(address(second), where);
    EXPECT_EQ(second->value, 0);
}

// A class aligned beyond the heap's default keeps its alignment.
TEST_F(ComponentPoolTest, AnOverAlignedClassKeepsItsAlignment) {
    for (int i = 0; i < 20; ++i) {
        Aligned* a = createObject("a")->addComponent<Aligned>();
        EXPECT_EQ(address(a) % 64, 0) << i;
        a->lane[15] = 1.0f;
    }
}

}  // namespace
