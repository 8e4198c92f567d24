/*
 * Pins down what callers may rely on in Value: exact type tests, neutral results for a wrong kind,
 * deep copies and equality by kind first. These tests work on plain values without an engine. The
 * last one uses the engine fixture, because it needs real objects to destroy and then reads the
 * references left behind.
 */
#include "engine/core/value.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/behaviour.h"
#include "testing/engine_fixture.h"

namespace {

using engine::Value;

// Has ==, so two separate boxes with equal fields compare equal.
struct ShakeLike {
    float strength = 0;
    float duration = 0;
    friend bool operator==(const ShakeLike&, const ShakeLike&) = default;
};
// Deliberately lacks ==, which sends the box down the identity branch of its comparison.
struct NotComparable {
    int n = 0;
};

class Target : public engine::Behaviour {
    ENGINE_COMPONENT(Test, Target)
};
// A sibling of Target: a live component whose dynamic type must fail the cast.
class Unrelated : public engine::Behaviour {
    ENGINE_COMPONENT(Test, Unrelated)
};

TEST(ValueTest, KindsAndExactTypeTests) {
    struct Case {
        const char* name;
        Value value;
        Value::Kind kind;
        bool isBool, isInt, isDouble, isString;
    };
    // The 1 << 40 row needs more than 32 bits yet is still Int, and a float is held as Double. The
    // text row also shows that a literal does not turn into a bool.
    const Case cases[] = {
        {"none", Value(), Value::Kind::None, false, false, false, false},
        {"bool", Value(true), Value::Kind::Bool, true, false, false, false},
        {"int", Value(42), Value::Kind::Int, false, true, false, false},
        {"int64", Value(std::int64_t{1} << 40), Value::Kind::Int, false, true, false, false},
        {"float", Value(1.5f), Value::Kind::Double, false, false, true, false},
        {"double", Value(2.25), Value::Kind::Double, false, false, true, false},
        {"text", Value("hi"), Value::Kind::String, false, false, false, true},
        {"map", Value(Value::Map{{"a", 1}}), Value::Kind::Map, false, false, false, false},
        {"list", Value(Value::List{1, "x"}), Value::Kind::List, false, false, false, false},
        {"other", Value::of(ShakeLike{1, 2}), Value::Kind::Other, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since all rows share the same expectations.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.kind(), c.kind);
        EXPECT_EQ(c.value.isNone(), c.kind == Value::Kind::None);
        EXPECT_EQ(c.value.is<bool>(), c.isBool);
        EXPECT_EQ(c.value.is<int>(), c.isInt);
        EXPECT_EQ(c.value.is<double>(), c.isDouble);
        EXPECT_EQ(c.value.is<std::string>(), c.isString);
    }
}

TEST(ValueTest, AsAnswersTheValueOrANeutralOne) {
    EXPECT_EQ(Value(42).as<int>(), 42);
    EXPECT_DOUBLE_EQ(Value(42).as<double>(), 42.0);  // integers widen
    // The result is 0 and not 2, because as<int>() reads only the Int kind and never truncates a
    // double.
    EXPECT_EQ(Value(2.9).as<int>(), 0);              // no narrowing
    EXPECT_EQ(Value("7").as<int>(), 0);
    EXPECT_EQ(Value().as<std::string>(), "");
    // A 1 is an Int, so it does not count as true.
    EXPECT_FALSE(Value(1).as<bool>());
    EXPECT_EQ(Value::of(ShakeLike{3, 4}).as<ShakeLike>().duration, 4);
    EXPECT_EQ(Value::of(ShakeLike{3, 4}).tryGet<NotComparable>(), nullptr);
    EXPECT_TRUE(Value::of(ShakeLike{}).is<ShakeLike>());
    EXPECT_FALSE(Value::of(ShakeLike{}).is<NotComparable>());
}

TEST(ValueTest, MapsAndListsCopyDeeply) {
    Value inner(Value::Map{{"x", 1}});
    Value outer(Value::List{inner, "b"});
    Value copy = outer;
    EXPECT_EQ(copy, outer);
    // The chain goes through the copied list into its copied map.
    EXPECT_EQ(copy[0]["x"].as<int>(), 1);
    // The list has two items, so index 5 reads as none instead of failing.
    EXPECT_TRUE(copy[5].isNone());
    EXPECT_TRUE(copy[0]["missing"].isNone());
    EXPECT_TRUE(Value(3)["key"].isNone());
    EXPECT_EQ(copy.size(), 2u);
    // Compared with outer below, because copy is none after the move.
    Value moved = std::move(copy);
    EXPECT_EQ(moved, outer);
}

TEST(ValueTest, Equality) {
    EXPECT_EQ(Value(), Value());
    EXPECT_EQ(Value("a"), Value(std::string("a")));
    EXPECT_NE(Value(1), Value(1.0));  // kinds differ
    EXPECT_NE(Value(true), Value(1));
    EXPECT_EQ(Value::of(ShakeLike{1, 2}), Value::of(ShakeLike{1, 2}));
    EXPECT_NE(Value::of(ShakeLike{1, 2}), Value::of(ShakeLike{1, 3}));
    Value nc = Value::of(NotComparable{1});
    // Copying shares the box, and equality accepts the same pointer before asking the type.
    EXPECT_EQ(nc, Value(nc));                    // the same box
    EXPECT_NE(nc, Value::of(NotComparable{1}));  // no == for the type: identity only
}

class ValueWithObjectsTest : public EngineFixture {};

TEST_F(ValueWithObjectsTest, ObjectAndComponentReferencesReadNoneOnceDestroyed) {
    auto* o = createObject("o");
    auto* target = o->addComponent<Target>();
    Value vo(o);
    Value vc(target);
    EXPECT_EQ(vo.kind(), Value::Kind::GameObject);
    EXPECT_EQ(vo.as<engine::GameObject*>(), o);
    EXPECT_TRUE(vc.is<Target*>());
    EXPECT_TRUE(vc.is<engine::Behaviour*>());
    EXPECT_FALSE(vc.is<Unrelated*>());
    EXPECT_EQ(vc.as<Target*>(), target);
    EXPECT_EQ(vc.as<Unrelated*>(), nullptr);
    // A typed Ref is stored as a plain component reference, so both values have the same kind and
    // target.
    EXPECT_EQ(Value(engine::Ref<Target>(target)), vc);
    // Destroying the object takes its component along. The values keep their kind, but the targets
    // now read null, so is<Target*>() fails as well.
    engine::destroyImmediate(o);
    EXPECT_EQ(vo.as<engine::GameObject*>(), nullptr);
    EXPECT_EQ(vc.as<Target*>(), nullptr);
    EXPECT_FALSE(vc.is<Target*>());
}

}  // namespace
