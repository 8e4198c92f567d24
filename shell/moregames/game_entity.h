#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/clock.h"

namespace engine {
class Texture2D;
}

// A picture loaded from the cross-promotion image folder: an RGBA texture registered under
// its sprite name ("MoreGames-" and the image name) for user-interface images. The name is
// dropped from the sprite registry when the last holder lets go of it.
class MoreGamesSprite {
  public:
    MoreGamesSprite(std::string name, std::shared_ptr<engine::Texture2D> texture);
    ~MoreGamesSprite();
    MoreGamesSprite(const MoreGamesSprite&) = delete;
    MoreGamesSprite& operator=(const MoreGamesSprite&) = delete;

    static constexpr float kPixelsPerUnit = 100.0f;

    const std::string& name() const { return name_; }
    const std::shared_ptr<engine::Texture2D>& texture() const { return texture_; }
    int width() const;
    int height() const;
    float pixelsPerUnit() const { return kPixelsPerUnit; }

  private:
    std::string name_;
    std::shared_ptr<engine::Texture2D> texture_;
};
using SpritePtr = std::shared_ptr<MoreGamesSprite>;

// One timed event of a feed entry, as read from the document.
struct GameEventRaw {
    std::string title;
    std::string start;
    std::string end;
};

// One entry of the feed document, as read. Absent keys read as empty texts and 0.
struct GameEntityRaw {
    std::string appID;
    std::string adType;
    std::string desc;
    std::string descColour;
    std::string logo;
    std::string banner;
    std::string lastUpdate;
    std::string hide;
    std::string bgImg;
    std::string mgButton;
    std::string bgColour;
    std::string borderColour;
    std::int32_t bgTileCount = 0;
    float bgTileRotation = 0.0f;
    std::string btnImg;
    std::string btnText;
    std::string btnLink;
    std::vector<GameEventRaw> events;
    std::string title;
};

// The feed document: an object whose "games" array holds the entries. Reading refuses
// outside input that could exhaust the reader: more than kMaxDocumentBytes of text, more
// than kMaxDepth levels of nesting, or more than kMaxEntries entries. A key of the wrong
// JSON type reads as absent; a document without "games" is a feed with no entries.
struct MoreGamesJSONParser {
    static constexpr std::size_t kMaxDocumentBytes = 1024 * 1024;
    static constexpr int kMaxDepth = 8;
    static constexpr std::size_t kMaxEntries = 256;

    std::vector<GameEntityRaw> games;

    // The document read from text; none, with the reason in `error`, for text that is not
    // a feed document.
    static std::optional<MoreGamesJSONParser> read(std::string_view text, std::string& error);
};

// Unix seconds of the feed as decimal text: surrounding white space and a sign allowed.
std::optional<std::int64_t> parseUnixSeconds(std::string_view text);

// One timed event of an entry (a value record).
struct GameEvent {
    std::string title;
    std::string start;
    std::string end;

    GameEvent() = default;
    explicit GameEvent(const GameEventRaw& raw);

    std::int64_t startUnixTimestamp();
    engine::DateTime startDateTime();
    std::int64_t endUnixTimestamp();
    engine::DateTime endDateTime();

  private:
    engine::DateTime _startDateTime = engine::DateTime::minValue();
    std::int64_t _startUnixTimestamp = 0;
    engine::DateTime _endDateTime = engine::DateTime::minValue();
    std::int64_t _endUnixTimestamp = 0;
};

// One cross-promotion entry with its loaded pictures (a value record, copied whenever it is
// handed on; the pictures are shared).
struct GameEntity {
    std::string appID;
    std::string adType;
    std::string desc;
    std::string descColour;
    SpritePtr logo;
    std::string lastUpdate;
    std::string hide;
    SpritePtr bgImg;
    SpritePtr mgButton;
    std::string bgColour;
    std::string borderColour;
    std::int32_t bgTileCount = 0;
    float bgTileRotation = 0.0f;
    SpritePtr btnImg;
    std::string btnLink;
    std::string btnText;
    std::vector<GameEvent> events;
    std::string title;
    std::string bannerString;

    GameEntity() = default;
    GameEntity(const GameEntityRaw& entry, SpritePtr logo, SpritePtr bgImg, SpritePtr mgButton,
               SpritePtr btnImg);

    // Loads the large banner picture from the image folder (later, through the worker).
    void GetBanner(std::function<void(SpritePtr)> callback) const;

    // "lastUpdate" as Unix seconds (1 when it does not parse) and as a universal date-time.
    std::int64_t lastUpdateUnixTimestamp();
    engine::DateTime lastUpdateDateTime();

  private:
    engine::DateTime _lastUpdateDateTime = engine::DateTime::minValue();
    std::int64_t _lastUpdateUnixTimestamp = 0;
};
