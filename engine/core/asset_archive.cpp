/*
 * Turns a byte buffer into a list of named texts and back. Reading checks the total size and the
 * header, then walks the assets with a bounds-checked cursor and stops at the first problem, so a
 * caller gets a complete archive or none. Writing emits the same layout without applying the
 * reader's limits. Lookups then search the assets held in memory and hand out copies.
 */
#include "engine/core/asset_archive.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace engine {

namespace {

constexpr char kMagic[4] = {'A', 'R', 'C', 'A'};

// A cursor over borrowed bytes, which must outlive it. A read that doesn't fit returns false and
// leaves both the position and the output untouched, and at_ never passes the end, so left() can't
// wrap around.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t left() const { return bytes_.size() - at_; }
    bool u16(std::uint16_t& out) {
        if (left() < 2) return false;
        out = static_cast<std::uint16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
        at_ += 2;
        return true;
    }
    bool u32(std::uint32_t& out) {
        if (left() < 4) return false;
        out = 0;
        // Goes from the highest byte down, so the bytes 05 01 00 00 give 0x0105, or 261, whatever
        // the machine's own byte order.
        for (int i = 3; i >= 0; --i) out = (out << 8) | bytes_[at_ + static_cast<std::size_t>(i)];
        at_ += 4;
        return true;
    }
    bool text(std::uint32_t length, std::string& out) {
        // The length is compared with what is left instead of being added to the position, so a
        // huge claimed length can't overflow, and nothing is allocated for it.
        if (left() < length) return false;
        out.assign(reinterpret_cast<const char*>(bytes_.data() + at_), length);
        at_ += length;
        return true;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

void putU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xff));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xff));
}

// Lets each check in read() report and return in one statement; error may be null when the caller
// doesn't want the reason.
std::optional<AssetArchive> refuse(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return std::nullopt;
}

}  // namespace

std::optional<AssetArchive> AssetArchive::read(std::span<const std::uint8_t> bytes,
                                               std::string* error) {
    if (bytes.size() > kMaxArchiveSize) {
        return refuse(error, fmt::format("archive of {} bytes is larger than {} bytes",
                                         bytes.size(), kMaxArchiveSize));
    }
    // Twelve bytes are the whole header: 4 magic, 2 version, 2 reserved and 4 count. With that
    // many present the three header reads below can't fail, which is why their results are not
    // checked.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        return refuse(error, "not an asset archive");
    }
    Reader reader(bytes.subspan(4));
    std::uint16_t version = 0;
    std::uint16_t reserved = 0;
    std::uint32_t count = 0;
    reader.u16(version);
    reader.u16(reserved);
    reader.u32(count);
    if (version != kFormatVersion) {
        return refuse(error,
                      fmt::format("archive format version {} is not {}", version, kFormatVersion));
    }
    if (reserved != 0) return refuse(error, "archive header has a reserved field set");
    // Bounds the loop before it starts, so a damaged count is refused for what it claims and not
    // after many reads.
    if (count > kMaxAssets) {
        return refuse(error,
                      fmt::format("archive claims {} assets, more than {}", count, kMaxAssets));
    }
    AssetArchive archive;
    archive.size_ = bytes.size();
    std::unordered_set<std::string> names;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t nameLength = 0;
        std::uint32_t textLength = 0;
        std::string name;
        std::string text;
        if (!reader.u32(nameLength)) return refuse(error, fmt::format("asset {} is cut short", i));
        if (nameLength == 0 || nameLength > kMaxNameLength) {
            return refuse(error, fmt::format("asset {} has a name of {} bytes", i, nameLength));
        }
        // The order matters: the text length sits right after the name, and the short-circuit
        // stops at the first read that fails.
        if (!reader.text(nameLength, name) || !reader.u32(textLength) ||
            !reader.text(textLength, text)) {
            return refuse(error, fmt::format("asset {} is cut short", i));
        }
        // The set takes a copy of the name, because the original is moved into the asset just
        // below.
        if (!names.insert(name).second) {
            return refuse(error, fmt::format("asset name \"{}\" appears twice", name));
        }
        archive.assets_.emplace_back(std::move(name), std::move(text));
    }
    // With a count of zero this also refuses anything after the 12-byte header.
    if (reader.left() != 0) {
        return refuse(error, fmt::format("{} bytes follow the last asset", reader.left()));
    }
    return archive;
}

// Repeated names or oversized texts are written as given, and it is read() that refuses them.
std::vector<std::uint8_t> AssetArchive::write(const std::vector<TextAsset>& assets) {
    std::vector<std::uint8_t> out(kMagic, kMagic + 4);
    putU16(out, kFormatVersion);
    putU16(out, 0);
    putU32(out, static_cast<std::uint32_t>(assets.size()));
    for (const TextAsset& asset : assets) {
        putU32(out, static_cast<std::uint32_t>(asset.name().size()));
        out.insert(out.end(), asset.name().begin(), asset.name().end());
        putU32(out, static_cast<std::uint32_t>(asset.text().size()));
        out.insert(out.end(), asset.text().begin(), asset.text().end());
    }
    return out;
}

std::optional<TextAsset> AssetArchive::loadAsset(std::string_view name) const {
    // A linear scan that returns the first match; in an archive that came from read() names are
    // unique, so it is the only one.
    auto it = std::find_if(assets_.begin(), assets_.end(),
                           [name](const TextAsset& asset) { return asset.name() == name; });
    if (it == assets_.end()) return std::nullopt;
    return *it;
}

std::string AssetArchive::description() const {
    return fmt::format("AssetArchive({} assets, {} bytes)", assets_.size(), size_);
}

}  // namespace engine
