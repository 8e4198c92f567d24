/*
 * Answers configuration lookups from a stack of key-value layers, where the innermost layer
 * holding a key decides. Writes lower-case the key, store the text and empty the scalar caches.
 * Typed reads search the layers from the back, parse the text and cache the result. Text reads,
 * and the colours, prefix, marketplace and version built on them, ask the remote settings first,
 * while numbers, lists and curves use the layers alone. All of this shares one Store, made on
 * first use.
 */
#include "framework/core/config/environment_controller.h"

#include <sys/utsname.h>

#include <functional>

#include "engine/core/format.h"
#include "engine/platform/remote_settings.h"
#include "framework/core/config/command_text.h"
#include "framework/core/config/scalar_cache.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/util/lenient_number.h"
#include "framework/core/util/logic_evaluator.h"
#include "framework/core/util/math_extensions.h"

namespace {

// KeyHash together with std::equal_to<> lets find() take a string_view, so a lookup need not build
// a std::string.
template <class T>
using Cache = std::unordered_map<std::string, T, EnvironmentController::KeyHash, std::equal_to<>>;

// The parts of text between the separators (a text without one is one part).
std::vector<std::string_view> split(std::string_view text, char separator) {
    // The parts are views into text, which must outlive them. Empty parts are kept: "a||b" gives
    // three, "a|" gives two and an empty text gives one, so the result is never empty.
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(separator, from);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(from));
            return parts;
        }
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The operating-system description in the engine's usual form, "<system> <release>".
std::string operatingSystemDescription() {
    utsname info{};
    if (uname(&info) != 0) return {};
    return std::string(info.sysname) + " " + info.release;
}

int osVersionPart(std::size_t index) {
    std::string description = operatingSystemDescription();
    for (const std::string_view marker :
         {std::string_view("iPhone OS "), std::string_view("iOS ")}) {
        for (std::size_t at = description.find(marker); at != std::string::npos;
             at = description.find(marker, at)) {
            description.erase(at, marker.size());
        }
    }
    const auto parts = split(description, '.');
    if (index >= parts.size()) return -1;
    return MathExtensions::parseInt(parts[index], 0);
}

}  // namespace

// Layers own the texts; the caches hold results parsed from them. A scalar result depends on which
// layer wins, so a change to a layer or to the stack must be followed by clearScalarCaches().
struct EnvironmentController::Store {
    std::vector<Layer> envStack;  // front: the global layer; back: the innermost
    ScalarCache<bool> cachedBools;
    ScalarCache<int> cachedInts;
    ScalarCache<float> cachedFloats;
    ScalarCache<double> cachedDoubles;
    Cache<std::shared_ptr<const engine::AnimationCurve>> cachedAnimationCurves;
    Cache<std::vector<std::string>> cachedStringList;
    Cache<std::vector<int>> cachedIntList;
    Cache<std::vector<float>> cachedFloatList;
    Cache<std::vector<double>> cachedDoubleList;
    LogicEvaluator evaluator;
    std::string keyBuffer;

    // reset() leaves no layer at all, yet a write needs one. The first layer made here is both
    // front and back, so it is the global and the innermost one at once.
    Layer& ensureLayer() {
        if (envStack.empty()) envStack.emplace_back();
        return envStack.back();
    }

    void clearScalarCaches() {
        cachedBools.clear();
        cachedInts.clear();
        cachedFloats.clear();
        cachedDoubles.clear();
    }

    // key lower-cased, in a buffer reused by every call (valid until the next call).
    std::string_view lowered(std::string_view key) {
        keyBuffer.assign(key);
        CommandText::lowerInPlace(keyBuffer);
        return keyBuffer;
    }

    // The value of the innermost layer that holds the key; none when no layer does or the
    // layer holds it without a value.
    const std::string* find(std::string_view lowerKey) const {
        // A key held without a value also ends the search, so an inner layer can hide an outer
        // value: with "lives" = "3" outside and "lives" unset inside, the answer is none. The
        // pointer returned leads into the layer and lasts only while that entry does.
        for (auto layer = envStack.rbegin(); layer != envStack.rend(); ++layer) {
            const auto it = layer->find(lowerKey);
            if (it != layer->end()) return it->second ? &*it->second : nullptr;
        }
        return nullptr;
    }

    // A hit needs no lower-casing, as the cache is asked with the key as given. The missing value
    // is cached like a parsed one, so repeated reads of an absent key skip the layers. lowerKey
    // lives in keyBuffer, so parse must not cause another lowered() call before insert has used
    // it.
    template <class T, class Parse>
    T cachedScalar(ScalarCache<T>& cache, std::string_view key, T missing, Parse parse) {
        if (const T* cached = cache.find(key)) return *cached;
        const std::string_view lowerKey = lowered(key);
        const std::string* value = find(lowerKey);
        const T result = value ? parse(*value) : missing;
        cache.insert(lowerKey, result);
        return result;
    }

    // Splits at '|' and trims each part, so "1 | 2|3" read as integers gives 1, 2 and 3. The
    // reference returned leads into the cache and stays valid while other keys are added, until
    // reset() clears it.
    template <class T, class Parse>
    const std::vector<T>& cachedList(Cache<std::vector<T>>& cache, std::string_view key,
                                     Parse parse) {
        static const std::vector<T> kEmpty;
        const std::string_view lowerKey = lowered(key);
        if (const auto it = cache.find(lowerKey); it != cache.end()) return it->second;
        const std::string* value = find(lowerKey);
        // An absent key is not cached, so a value written later is found by the next call.
        if (!value) return kEmpty;
        std::vector<T> list;
        for (const std::string_view part : split(*value, '|'))
            list.push_back(parse(CommandText::trim(part)));
        return cache.emplace(std::string(lowerKey), std::move(list)).first->second;
    }
};

EnvironmentController::Store* EnvironmentController::store_ = nullptr;

EnvironmentController::Store& EnvironmentController::store() {
    if (!store_) [[unlikely]]
        store_ = new Store();
    return *store_;
}

// Empties the layers and every cache but keeps the Store itself. References from the list getters,
// environment() and globalEnvironment() are dead afterwards.
void EnvironmentController::reset() {
    Store& s = store();
    s.envStack.clear();
    s.clearScalarCaches();
    s.cachedAnimationCurves.clear();
    s.cachedStringList.clear();
    s.cachedIntList.clear();
    s.cachedFloatList.clear();
    s.cachedDoubleList.clear();
}

// --- writing ----------------------------------------------------------------------------

void EnvironmentController::addEnvironmentValueForKey(std::optional<std::string_view> value,
                                                      std::string_view key, bool global) {
    Store& s = store();
    s.ensureLayer();
    Layer& layer = global ? s.envStack.front() : s.envStack.back();
    const std::string_view lowerKey = s.lowered(key);
    // The text is copied before the entry is replaced, as value may be a view of the very text
    // being overwritten. No value is stored as an empty optional, which hides the key's value in
    // outer layers.
    std::optional<std::string> stored;
    if (value) stored.emplace(*value);
    layer.try_emplace(std::string(lowerKey)).first->second = std::move(stored);
    s.clearScalarCaches();
}

void EnvironmentController::addEnvironmentVariables(
    const std::map<std::string, std::string>& entries, bool global) {
    // The map is walked in key order and capitals sort first, so if it holds both "Lives" and
    // "lives", which become one key, the value of "lives" wins.
    for (const auto& [key, value] : entries) addEnvironmentValueForKey(value, key, global);
    store().clearScalarCaches();
}

void EnvironmentController::push() {
    Store& s = store();
    s.envStack.emplace_back();
    s.clearScalarCaches();
}

void EnvironmentController::pop() {
    Store& s = store();
    // The last layer stays, so surplus pops cannot remove the global values.
    if (s.envStack.size() <= 1) return;
    s.envStack.pop_back();
    s.clearScalarCaches();
}

void EnvironmentController::clearCache() {
    store().clearScalarCaches();
}

// Hands out the innermost layer itself for direct editing. Keys put in must be lower-case for the
// getters to find them, and clearCache() must follow, since no write method has emptied the scalar
// caches. The layers sit in a vector, so a later push() can move them and leave the reference
// dangling.
EnvironmentController::Layer& EnvironmentController::environment() {
    return store().ensureLayer();
}

EnvironmentController::Layer& EnvironmentController::globalEnvironment() {
    Store& s = store();
    s.ensureLayer();
    return s.envStack.front();
}

// --- reading ----------------------------------------------------------------------------

std::optional<std::string> EnvironmentController::stringForKey(std::string_view key) {
    // The remote settings get the key as written and win over every layer; without an answer from
    // them, the lower-cased key is searched.
    if (auto remote = engine::RemoteSettings::current()->getString(key)) return remote;
    Store& s = store();
    if (const std::string* value = s.find(s.lowered(key))) return *value;
    return std::nullopt;
}

// Neither asks the remote settings nor lower-cases: a key with a capital misses the entries stored
// by addEnvironmentValueForKey.
std::optional<std::string> EnvironmentController::objectForLowercaseKey(std::string_view lowerKey) {
    if (const std::string* value = store().find(lowerKey)) return *value;
    return std::nullopt;
}

std::optional<std::string> EnvironmentController::objectForUnchangedCaseKey(std::string_view key) {
    return objectForLowercaseKey(key);
}

bool EnvironmentController::boolForKey(std::string_view key) {
    Store& s = store();
    return s.cachedScalar<bool>(s.cachedBools, key, false, [](const std::string& v) {
        return MathExtensions::parseBool(v, false);
    });
}

int EnvironmentController::intForKey(std::string_view key) {
    Store& s = store();
    return s.cachedScalar<int>(s.cachedInts, key, 0,
                               [](const std::string& v) { return MathExtensions::parseInt(v, 0); });
}

float EnvironmentController::floatForKey(std::string_view key) {
    Store& s = store();
    return s.cachedScalar<float>(s.cachedFloats, key, 0.0f, [](const std::string& v) {
        return MathExtensions::parseFloat(v, 0.0f);
    });
}

double EnvironmentController::doubleForKey(std::string_view key) {
    Store& s = store();
    return s.cachedScalar<double>(s.cachedDoubles, key, 0.0, [](const std::string& v) {
        return MathExtensions::parseDouble(v, 0.0);
    });
}

const std::vector<std::string>& EnvironmentController::stringListForKey(std::string_view key) {
    Store& s = store();
    return s.cachedList<std::string>(s.cachedStringList, key,
                                     [](std::string_view p) { return std::string(p); });
}

const std::vector<int>& EnvironmentController::intListForKey(std::string_view key) {
    Store& s = store();
    return s.cachedList<int>(s.cachedIntList, key,
                             [](std::string_view p) { return MathExtensions::parseInt(p, 0); });
}

const std::vector<float>& EnvironmentController::floatListForKey(std::string_view key) {
    Store& s = store();
    return s.cachedList<float>(s.cachedFloatList, key, [](std::string_view p) {
        return MathExtensions::parseFloat(p, 0.0f);
    });
}

const std::vector<double>& EnvironmentController::doubleListForKey(std::string_view key) {
    Store& s = store();
    return s.cachedList<double>(s.cachedDoubleList, key, [](std::string_view p) {
        return MathExtensions::parseDouble(p, 0.0);
    });
}

engine::Color EnvironmentController::colorForKey(std::string_view key) {
    const auto text = stringForKey(key);
    return colorWithString(text ? std::optional<std::string_view>(*text) : std::nullopt);
}

// The text is a list of keyframes separated by '|', each with at least four numbers separated by
// ','; further numbers are ignored. "0,0,0,1|1,1,1" logs index 1 with 3 values, and the whole
// curve is dropped rather than kept with one key.
std::shared_ptr<const engine::AnimationCurve> EnvironmentController::animationCurveForKey(
    std::string_view key) {
    Store& s = store();
    const std::string lowerKey(s.lowered(key));
    if (const auto it = s.cachedAnimationCurves.find(lowerKey); it != s.cachedAnimationCurves.end())
        return it->second;

    std::shared_ptr<const engine::AnimationCurve> result;
    const std::string* value = s.find(lowerKey);
    if (value && !value->empty()) {
        auto curve = std::make_shared<engine::AnimationCurve>();
        const auto points = split(*value, '|');
        bool ok = true;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto numbers = split(points[i], ',');
            if (numbers.size() < 4) {
                ZDebug::LogError("[EnviromentController] Could not parse AnimationCurve for key '" +
                                 std::string(key) + "' because the Keyframe at index '" +
                                 std::to_string(i) + "' does not have at least 4 values (actual: " +
                                 std::to_string(numbers.size()) + ")");
                ok = false;
                break;
            }
            curve->addKey(engine::Keyframe(MathExtensions::parseFloat(numbers[0], 0.0f),
                                           MathExtensions::parseFloat(numbers[1], 0.0f),
                                           MathExtensions::parseFloat(numbers[2], 0.0f),
                                           MathExtensions::parseFloat(numbers[3], 0.0f)));
        }
        if (ok) result = std::move(curve);
    }
    // A null result is cached too, so a bad text logs its error once and not on every read.
    s.cachedAnimationCurves.emplace(lowerKey, result);
    return result;
}

// --- colour texts -----------------------------------------------------------------------

engine::Color EnvironmentController::hexColor(std::string_view text) {
    const engine::Color white(1.0f, 1.0f, 1.0f, 1.0f);
    if (text.size() != 7 || text[0] != '#') return white;
    float channels[3];
    for (int i = 0; i < 3; ++i) {
        const int high = hexDigit(text[1 + 2 * i]);
        const int low = hexDigit(text[2 + 2 * i]);
        if (high < 0 || low < 0) {
            ZDebug::LogError("[EnviromentController] Could not parse colour '" + std::string(text) +
                             "': not a hexadecimal colour");
            return white;
        }
        channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return engine::Color(channels[0], channels[1], channels[2], 1.0f);
}

// Tries a '#' colour, the built-in names, a name defined in the configuration and plain numbers,
// in that order, so a definition cannot replace a built-in name. White is the answer for an
// absent, empty or unreadable text.
engine::Color EnvironmentController::colorWithString(std::optional<std::string_view> text) {
    const engine::Color white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!text || text->empty()) return white;
    const std::string_view t = *text;
    if (t.front() == '#') return hexColor(t);

    struct Named {
        std::string_view name;
        engine::Color colour;
    };
    static const Named kNames[] = {
        {"clear", engine::Color(0.0f, 0.0f, 0.0f, 0.0f)},
        {"black", engine::Color(0.0f, 0.0f, 0.0f, 1.0f)},
        {"white", engine::Color(1.0f, 1.0f, 1.0f, 1.0f)},
        {"purple", engine::Color(1.0f, 0.0f, 1.0f, 1.0f)},
        {"orange", engine::Color(1.0f, 0.5f, 0.0f, 1.0f)},
        {"green", engine::Color(0.0f, 1.0f, 0.0f, 1.0f)},
        {"blue", engine::Color(0.0f, 0.0f, 1.0f, 1.0f)},
        {"red", engine::Color(1.0f, 0.0f, 0.0f, 1.0f)},
        {"yellow", engine::Color(1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f)},
        {"grey", engine::Color(0.5f, 0.5f, 0.5f, 1.0f)},
        {"gray", engine::Color(0.5f, 0.5f, 0.5f, 1.0f)},
    };
    for (const Named& named : kNames) {
        if (named.name == t) return named.colour;
    }

    // For "sky" this looks up "color name sky". The value found must be numbers such as
    // "0.4,0.7,1", because it is not tried again as a name or '#' colour. Without a definition the
    // text itself is split.
    const auto defined = stringForKey("color name " + std::string(t));
    const std::string_view source = defined ? std::string_view(*defined) : t;
    const auto parts = split(source, ',');
    if (parts.size() < 3) return white;
    // Alpha starts at 1, so three parts give an opaque colour; parts after the fourth are ignored.
    float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (std::size_t i = 0; i < parts.size() && i < 4; ++i) {
        float v = 0.0f;
        // v != v holds only for NaN, which is refused like a text that is no number.
        if (!LenientNumber::tryParseFloat(parts[i], v) || v != v) {
            ZDebug::LogError("[EnviromentController] Could not parse colour '" + std::string(t) +
                             "': part " + std::to_string(i) + " is not a number");
            return white;
        }
        channels[i] = v;
    }
    return engine::Color(channels[0], channels[1], channels[2], channels[3]);
}

std::string EnvironmentController::stringWithColor(const engine::Color& colour) {
    return engine::format::generalFloat(colour.r) + "," + engine::format::generalFloat(colour.g) +
           "," + engine::format::generalFloat(colour.b) + "," +
           engine::format::generalFloat(colour.a);
}

// --- derived values ---------------------------------------------------------------------

std::string EnvironmentController::gamePrefix() {
    const auto prefix = stringForKey("gamePrefix");
    // Derives a missing prefix from the product name and stores it: "Star Pilot" gives
    // "StarPilot". Later calls find the stored one, so a new productName no longer changes it. An
    // empty result is derived again on the next call.
    if (!prefix || prefix->empty()) {
        std::string name = stringForKey("productName").value_or(std::string());
        std::erase(name, ' ');
        addEnvironmentValueForKey(name, "gamePrefix");
    }
    return stringForKey("gamePrefix").value_or(std::string());
}

const char* marketplaceName(EnvironmentMarketplace marketplace) {
    switch (marketplace) {
        case EnvironmentMarketplace::iOS:
            return "iOS";
        case EnvironmentMarketplace::tvOS:
            return "tvOS";
        case EnvironmentMarketplace::GooglePlay:
            return "GooglePlay";
        case EnvironmentMarketplace::Amazon:
            return "Amazon";
        case EnvironmentMarketplace::Steam:
            return "Steam";
        case EnvironmentMarketplace::PS4:
            return "PS4";
        case EnvironmentMarketplace::XboxOne:
            return "XboxOne";
        case EnvironmentMarketplace::Switch:
            return "Switch";
        case EnvironmentMarketplace::Unknown:
            break;
    }
    return "Unknown";
}

// Letter case does not matter but spelling does: the value for GooglePlay is "google", so the name
// that marketplaceName returns for it would read as Unknown.
EnvironmentMarketplace EnvironmentController::marketplace() {
    const auto value = stringForKey("marketplaceForLinking");
    if (!value) return EnvironmentMarketplace::Unknown;
    const std::string lower = CommandText::lower(*value);
    if (lower == "ios") return EnvironmentMarketplace::iOS;
    if (lower == "tvos") return EnvironmentMarketplace::tvOS;
    if (lower == "google") return EnvironmentMarketplace::GooglePlay;
    if (lower == "amazon") return EnvironmentMarketplace::Amazon;
    if (lower == "steam") return EnvironmentMarketplace::Steam;
    if (lower == "ps4") return EnvironmentMarketplace::PS4;
    if (lower == "xboxone") return EnvironmentMarketplace::XboxOne;
    if (lower == "switch") return EnvironmentMarketplace::Switch;
    return EnvironmentMarketplace::Unknown;
}

// "2.15.3" gives "2.1", since one character of the minor part is kept. A version without a dot
// comes back whole, and "3." stays "3.".
std::optional<std::string> EnvironmentController::majorVersionString() {
    const auto version = stringForKey("bundleversion");
    if (!version) return std::nullopt;
    const auto parts = split(*version, '.');
    if (parts.size() < 2) return version;
    std::string out(parts[0]);
    out.push_back('.');
    // The first character of the minor part (one UTF-8 sequence).
    const std::string_view minor = parts[1];
    std::size_t length = minor.empty() ? 0 : 1;
    // UTF-8 continuation bytes have the form 10xxxxxx; taking them along keeps a character from
    // being cut in half.
    while (length < minor.size() && (static_cast<unsigned char>(minor[length]) & 0xC0) == 0x80)
        ++length;
    out.append(minor.substr(0, length));
    return out;
}

int EnvironmentController::iOSMajorVersion() {
    return osVersionPart(0);
}

int EnvironmentController::iOSMinorVersion() {
    return osVersionPart(1);
}

// Names in the expression are read as integer keys. An absent key counts as 0, and so does a
// negative value: a stored -2 enters the expression as 0.
int EnvironmentController::evaluateString(std::string_view expression) {
    return store().evaluator.evaluateString(expression, [](const std::string& name) {
        const int value = intForKey(CommandText::lower(name));
        return value < 0 ? 0 : value;
    });
}
