/*
 * Turns the text of a games feed into plain records, and holds the entities built from those
 * records with their pictures, events and dates. Reading is strict about the document's size,
 * depth and shape, but lenient about single fields, which become empty or zero when missing or of
 * the wrong type. Dates stay text until a getter first asks for them; the getter then stores the
 * result in the object, so it changes the object it is called on. A sprite registers its texture
 * by name when made and withdraws it when destroyed.
 */
#include "shell/moregames/game_entity.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/render/texture.h"
#include "shell/moregames/more_games_interface.h"
#include "shell/moregames/more_games_worker.h"

MoreGamesSprite::MoreGamesSprite(std::string name, std::shared_ptr<engine::Texture2D> texture)
    : name_(std::move(name)), texture_(std::move(texture)) {
    // Uses the members because both parameters have been moved from by now.
    engine::Sprites::add(name_, texture_);
}

// The check compares textures, not names: if a second sprite has put its own texture under the
// name, destroying the first finds that one and leaves the entry alone.
MoreGamesSprite::~MoreGamesSprite() {
    // Another load of the same picture may have registered a newer texture under the name.
    if (engine::Sprites::find(name_) == texture_) engine::Sprites::add(name_, nullptr);
}

int MoreGamesSprite::width() const {
    return texture_ ? texture_->width() : 0;
}
int MoreGamesSprite::height() const {
    return texture_ ? texture_->height() : 0;
}

namespace {

// The deepest nesting of arrays and objects in the text (strings skipped), stopping early
// once it passes `limit`.
int nestingDepth(std::string_view text, int limit) {
    // Counts brackets without matching their kinds, as the parser rejects malformed text later.
    // For example, {"games":[{}]} reaches 3. The early return gives limit + 1, which is all the
    // caller needs to know.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Steps over the escaped character, so that an escaped quote does not end the
                // string and expose its brackets to the count.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

std::string textOf(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    // A missing key and a value of another type, null included, look the same to the caller, so
    // one odd field does not reject its entry.
    if (it == object.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

std::int32_t intOf(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return 0;
    const double value = it->get<double>();
    // Casting a double outside the 32-bit range is undefined, so such values become 0 first; the
    // negated form would catch NaN as well. Fractions are cut: 2.9 gives 2, while 3000000000 gives
    // 0.
    if (!(value >= -2147483648.0 && value <= 2147483647.0)) return 0;
    return static_cast<std::int32_t>(value);
}

float floatOf(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return 0.0f;
    const double value = it->get<double>();
    // The bounds lie just inside the largest finite float, about 3.4028e38, so the cast cannot
    // overflow; 1e39 gives 0.
    if (!(value >= -3.4e38 && value <= 3.4e38)) return 0.0f;
    return static_cast<float>(value);
}

}  // namespace

std::optional<MoreGamesJSONParser> MoreGamesJSONParser::read(std::string_view text,
                                                             std::string& error) {
    if (text.size() > kMaxDocumentBytes) {
        error = "the document is " + std::to_string(text.size()) + " bytes, more than " +
                std::to_string(kMaxDocumentBytes);
        return std::nullopt;
    }
    // Runs before the parser, so an overly deep document is refused before any tree is built from
    // it. The size check above keeps this scan short.
    if (nestingDepth(text, kMaxDepth) > kMaxDepth) {
        error = "the document nests deeper than " + std::to_string(kMaxDepth) + " levels";
        return std::nullopt;
    }
    // The last argument turns exceptions off; malformed text comes back as a discarded value
    // instead.
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        error = "the text is not JSON";
        return std::nullopt;
    }
    if (!document.is_object()) {
        error = "the document is not a JSON object";
        return std::nullopt;
    }
    MoreGamesJSONParser feed;
    auto games = document.find("games");
    // A missing or null list counts as a valid feed without games, and error is left untouched.
    if (games == document.end() || games->is_null()) return feed;
    if (!games->is_array()) {
        error = "\"games\" is not an array";
        return std::nullopt;
    }
    if (games->size() > kMaxEntries) {
        error = "the document holds " + std::to_string(games->size()) + " entries, more than " +
                std::to_string(kMaxEntries);
        return std::nullopt;
    }
    for (const nlohmann::json& item : *games) {
        // One entry that is not an object rejects the whole feed, including the entries already
        // read. An event that is not an object is merely skipped below.
        if (!item.is_object()) {
            error = "an entry of \"games\" is not an object";
            return std::nullopt;
        }
        GameEntityRaw entry;
        entry.appID = textOf(item, "appID");
        entry.adType = textOf(item, "adType");
        entry.desc = textOf(item, "desc");
        entry.descColour = textOf(item, "descColour");
        entry.logo = textOf(item, "logo");
        entry.banner = textOf(item, "banner");
        entry.lastUpdate = textOf(item, "lastUpdate");
        entry.hide = textOf(item, "hide");
        entry.bgImg = textOf(item, "bgImg");
        entry.mgButton = textOf(item, "mgButton");
        entry.bgColour = textOf(item, "bgColour");
        entry.borderColour = textOf(item, "borderColour");
        entry.bgTileCount = intOf(item, "bgTileCount");
        entry.bgTileRotation = floatOf(item, "bgTileRotation");
        entry.btnImg = textOf(item, "btnImg");
        entry.btnText = textOf(item, "btnText");
        entry.btnLink = textOf(item, "btnLink");
        entry.title = textOf(item, "title");
        auto events = item.find("events");
        if (events != item.end() && events->is_array()) {
            for (const nlohmann::json& e : *events) {
                if (!e.is_object()) continue;
                entry.events.push_back({textOf(e, "title"), textOf(e, "start"), textOf(e, "end")});
            }
        }
        feed.games.push_back(std::move(entry));
    }
    return feed;
}

// Strips surrounding white space and a leading plus sign, which from_chars does not accept, then
// requires the rest to be a whole number. " +1700000000 " gives 1700000000; "1.5", "12a" and an
// empty text give nothing.
std::optional<std::int64_t> parseUnixSeconds(std::string_view text) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use without reporting an error, so the end
    // position must be checked too. A number too large for 64 bits shows up in ec.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // Seconds that a date-time can hold: years 1 to 9999.
    constexpr std::int64_t kFirst = -62'135'596'800;
    constexpr std::int64_t kLast = 253'402'300'799;
    // Both ends are allowed: 253402300799 is the last second of year 9999, and one more is
    // refused.
    if (value < kFirst || value > kLast) return std::nullopt;
    return value;
}

namespace {

// The cached time stamp of a text: parsed while the cache holds 0; an unparsable text gives 1.
std::int64_t cachedTimestamp(std::int64_t& cache, const std::string& text) {
    // A text that really says 0 leaves the cache at 0, so it is parsed again on each call with the
    // same result. The 1 stored for bad text stops further attempts.
    if (cache == 0) cache = parseUnixSeconds(text).value_or(1);
    return cache;
}

engine::DateTime cachedDate(engine::DateTime& cache, std::int64_t& stamp, const std::string& text) {
    // The minimum date marks an empty cache. A text of "90" gives 00:01:30 on 1 January 1970, and
    // an unparsable one gives 00:00:01 that day.
    if (cache == engine::DateTime::minValue()) {
        cache = engine::DateTime::unixEpoch()
                    .withKind(engine::DateTimeKind::Unspecified)
                    .addSeconds(static_cast<double>(cachedTimestamp(stamp, text)));
    }
    return cache;
}

}  // namespace

GameEvent::GameEvent(const GameEventRaw& raw) : title(raw.title), start(raw.start), end(raw.end) {}

// Once a non-zero stamp is cached, a later change to the start text no longer shows here or in the
// date.
std::int64_t GameEvent::startUnixTimestamp() {
    return cachedTimestamp(_startUnixTimestamp, start);
}
engine::DateTime GameEvent::startDateTime() {
    return cachedDate(_startDateTime, _startUnixTimestamp, start);
}
std::int64_t GameEvent::endUnixTimestamp() {
    return cachedTimestamp(_endUnixTimestamp, end);
}
engine::DateTime GameEvent::endDateTime() {
    return cachedDate(_endDateTime, _endUnixTimestamp, end);
}

// The four sprites fill logo, bgImg, mgButton and btnImg in that order. They share one type, so
// swapped arguments would still compile. The banner is kept as text and fetched by GetBanner.
GameEntity::GameEntity(const GameEntityRaw& entry, SpritePtr logoSprite, SpritePtr bgSprite,
                       SpritePtr buttonSprite, SpritePtr linkSprite)
    : appID(entry.appID),
      adType(entry.adType),
      desc(entry.desc),
      descColour(entry.descColour),
      logo(std::move(logoSprite)),
      lastUpdate(entry.lastUpdate),
      hide(entry.hide),
      bgImg(std::move(bgSprite)),
      mgButton(std::move(buttonSprite)),
      bgColour(entry.bgColour),
      borderColour(entry.borderColour),
      bgTileCount(entry.bgTileCount),
      bgTileRotation(entry.bgTileRotation),
      btnImg(std::move(linkSprite)),
      btnLink(entry.btnLink),
      btnText(entry.btnText),
      title(entry.title),
      bannerString(entry.banner) {
    for (const GameEventRaw& raw : entry.events) events.emplace_back(raw);
}

void GameEntity::GetBanner(std::function<void(SpritePtr)> callback) const {
    // Without a worker the callback, if set, runs at once with null, so callers must be ready for
    // a missing picture and for a call before this method returns.
    if (MoreGamesWorker* worker = MoreGamesInterface::worker()) {
        worker->getSprite(bannerString, std::move(callback));
    } else if (callback) {
        callback(nullptr);
    }
}

std::int64_t GameEntity::lastUpdateUnixTimestamp() {
    return cachedTimestamp(_lastUpdateUnixTimestamp, lastUpdate);
}

// Filling the date also fills the time stamp cache, so the two getters can be called in either
// order.
engine::DateTime GameEntity::lastUpdateDateTime() {
    return cachedDate(_lastUpdateDateTime, _lastUpdateUnixTimestamp, lastUpdate);
}
