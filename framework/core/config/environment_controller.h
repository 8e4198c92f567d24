#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/animation_curve.h"
#include "engine/math/color.h"
#include "framework/core/config/command_text.h"

class LogicEvaluator;

// Where the store's links point (the value of "marketplaceForLinking").
enum class EnvironmentMarketplace {
    iOS = 0,
    tvOS = 1,
    GooglePlay = 2,
    Amazon = 3,
    Steam = 4,
    PS4 = 5,
    XboxOne = 6,
    Switch = 7,
    Unknown = 8,
};

// The marketplace's name as the platform folders and log lines spell it ("GooglePlay",
// "iOS", ...; "Unknown" for anything else).
const char* marketplaceName(EnvironmentMarketplace marketplace);

// The configuration store every component reads: text values under case-insensitive keys,
// in layers searched innermost first, with typed readers that parse a key once and serve
// it from a cache until the next write. Lists and curves, once read, are kept for good.
// Main thread only; all operations act on the one store of the process.
class EnvironmentController {
  public:
    // Hash for lookups by string_view without making a key text.
    // Not noexcept, so that the tables keep each key's hash beside it.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return CommandText::foldedHash(text);
        }
    };
    // One layer: lower-cased key to value; a key stored without a value hides outer layers.
    using Layer =
        std::unordered_map<std::string, std::optional<std::string>, KeyHash, std::equal_to<>>;

    // --- writing (every write goes to the global layer unless asked otherwise and clears
    // the scalar caches)
    static void addEnvironmentValueForKey(std::optional<std::string_view> value,
                                          std::string_view key, bool global = true);
    static void addEnvironmentVariables(const std::map<std::string, std::string>& entries,
                                        bool global = true);
    // A new empty innermost layer; pop removes it again (the global layer stays).
    static void push();
    static void pop();
    static void clearCache();
    // The innermost and the global layer, creating the first one when there is none.
    static Layer& environment();
    static Layer& globalEnvironment();

    // --- reading
    // The remote-settings value of key (exactly as passed) when the service has it, else the
    // layered value; none when missing.
    static std::optional<std::string> stringForKey(std::string_view key);
    static std::optional<std::string> objectForKey(std::string_view key) {
        return stringForKey(key);
    }
    static std::optional<std::string> objectForLowercaseKey(std::string_view lowerKey);
    static std::optional<std::string> objectForUnchangedCaseKey(std::string_view key);

    // Cached typed readers: false / 0 when missing or unreadable.
    static bool boolForKey(std::string_view key);
    static int intForKey(std::string_view key);
    static float floatForKey(std::string_view key);
    static double doubleForKey(std::string_view key);

    // The value split on "|", each part trimmed (and read as a number, 0 when it does not
    // read). Cached for good once read; a missing key gives an empty list, not cached.
    static const std::vector<std::string>& stringListForKey(std::string_view key);
    static const std::vector<int>& intListForKey(std::string_view key);
    static const std::vector<float>& floatListForKey(std::string_view key);
    static const std::vector<double>& doubleListForKey(std::string_view key);

    static engine::Color colorForKey(std::string_view key);
    // A curve of "time,value,inSlope,outSlope" points separated by "|"; none when missing,
    // empty or malformed (logged). Cached for good, none included.
    static std::shared_ptr<const engine::AnimationCurve> animationCurveForKey(std::string_view key);

    // --- colour texts
    // "#RRGGBB", a colour name, a "color name <text>" key, or "r,g,b[,a]"; white otherwise.
    static engine::Color colorWithString(std::optional<std::string_view> text);
    static engine::Color hexColor(std::string_view text);
    // "r,g,b,a" in the invariant culture, each with up to seven significant digits.
    static std::string stringWithColor(const engine::Color& colour);

    // --- derived values
    static std::string gamePrefix();
    static EnvironmentMarketplace marketplace();
    static std::optional<std::string> majorVersionString();
    static int iOSMajorVersion();
    static int iOSMinorVersion();
    // The value of an integer expression whose names are integer keys (negatives count 0).
    static int evaluateString(std::string_view expression);

    // Drops every layer and cache (a fresh store, for tests and tools).
    static void reset();

  private:
    struct Store;
    static Store& store();
    static Store* store_;  // made on first use, kept for the process
};
