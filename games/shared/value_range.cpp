#include "games/shared/value_range.h"

#include <fmt/format.h>

#include <charconv>
#include <limits>

#include "engine/core/console.h"
#include "engine/core/random.h"

namespace Tovin {

namespace {

std::string shortest(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

int IntRange::random() const {
    if (min > max) {
        engine::Console::warning(fmt::format("[Tovin] {}: min above max, drawing min", ToString()));
        return min;
    }
    // The engine's draw excludes its upper bound. At the top of the int range the bound
    // cannot move up one, so the window is drawn one lower and shifted back.
    if (max == std::numeric_limits<int>::max()) {
        if (min == std::numeric_limits<int>::min())
            return static_cast<int>(engine::Random::nextUInt());
        return engine::Random::range(min - 1, max) + 1;
    }
    return engine::Random::range(min, max + 1);
}

std::string IntRange::ToString() const {
    return fmt::format("IntRange( {} to {} )", min, max);
}

std::string IntRange::ToShortString() const {
    return fmt::format("{}-{}", min, max);
}

float FloatRange::random() const {
    if (min > max) {
        engine::Console::warning(fmt::format("[Tovin] {}: min above max, drawing min", ToString()));
        return min;
    }
    return engine::Random::range(min, max);
}

std::string FloatRange::ToString() const {
    return fmt::format("FloatRange( {} to {} )", shortest(min), shortest(max));
}

std::string FloatRange::ToShortString() const {
    return fmt::format("{}-{}", shortest(min), shortest(max));
}

}  // namespace Tovin
