/*
 * Finds the assets folder and reads text files below it. A requested path is first checked by its
 * spelling alone, then joined to a folder that is searched for on first use and kept in one state
 * shared by the whole process. Both setters drop the kept folder, so the next lookup searches
 * again. TextAsset::load adds only a name to what Assets::readText returns and leaves error
 * logging to it.
 */
#include "engine/core/text_asset.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/core/console.h"
#include "engine/core/file_read.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct AssetState {
    std::mutex mutex;
    // Without a value, no search has run yet. An empty string is a finished search that found
    // nothing, and it is kept like any other result until a setter resets it.
    std::optional<std::string> folder;  // set or found
    std::optional<std::string> explicitFolder;
    std::string fallback;
};

AssetState& assets() {
    static AssetState s;
    return s;
}

bool isFolder(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

std::string envFolder(const char* name, const char* suffix) {
    const char* v = std::getenv(name);
    // An empty variable counts as unset, so the search goes on to the next source.
    if (v == nullptr || *v == '\0') return {};
    fs::path p(v);
    if (suffix != nullptr) p /= suffix;
    return isFolder(p) ? p.lexically_normal().string() : std::string{};
}

// "assets" next to the executable or in one of the folders above it (the build tree
// sits below the source tree).
std::string besideExecutable() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    fs::path dir = exe.parent_path();
    // Tries the executable's own folder and up to five above it. For /a/bin/game that is
    // /a/bin/assets, /a/assets, then /assets; the root check ends the loop there, because the
    // parent of the root is the root itself.
    for (int level = 0; level < 6 && !dir.empty(); ++level) {
        if (isFolder(dir / "assets")) return (dir / "assets").lexically_normal().string();
        if (dir == dir.root_path()) break;
        dir = dir.parent_path();
    }
    return {};
}

std::string findFolder(AssetState& s) {
    // Taken as given, with no check that it exists, unlike the folders from the environment or
    // beside the executable. The caller must hold the mutex.
    if (s.explicitFolder) return *s.explicitFolder;
    if (auto f = envFolder("ARCADE_ASSETS_DIR", nullptr); !f.empty()) return f;
    if (auto f = besideExecutable(); !f.empty()) return f;
    if (auto f = envFolder("ARCADE_SOURCE_DIR", "assets"); !f.empty()) return f;
    return s.fallback;
}

// The relative path, normalised, when it stays inside the folder.
std::optional<fs::path> safeRelative(std::string_view relativePath) {
    // Normalising first lets harmless detours through: "config/../config/a.txt" becomes
    // "config/a.txt", while "config/../../a.txt" becomes "../a.txt" and is refused by the loop
    // below.
    const fs::path rel = fs::path(std::string(relativePath)).lexically_normal();
    if (relativePath.empty() || rel.is_absolute() || rel.has_root_name() || rel.empty())
        return std::nullopt;
    for (const auto& part : rel)
        if (part == "..") return std::nullopt;
    return rel;
}

}  // namespace

std::optional<TextAsset> TextAsset::load(std::string_view relativePath) {
    auto text = Assets::readText(relativePath);
    if (!text) return std::nullopt;
    // Only the last extension goes: "menu.en.txt" is named "menu.en".
    return TextAsset(fs::path(std::string(relativePath)).stem().string(), std::move(*text));
}

std::string Assets::folder() {
    auto& s = assets();
    // Held during the search too, so two threads cannot both fill the cache. The result is
    // returned as a copy, which stays valid after a later setter call.
    std::lock_guard lock(s.mutex);
    if (!s.folder) s.folder = findFolder(s);
    return *s.folder;
}

void Assets::setFolder(std::string path) {
    auto& s = assets();
    std::lock_guard lock(s.mutex);
    // An empty path withdraws the explicit choice and brings back the normal search order.
    if (path.empty())
        s.explicitFolder.reset();
    else
        s.explicitFolder = std::move(path);
    s.folder.reset();
}

void Assets::setFallbackFolder(std::string path) {
    auto& s = assets();
    std::lock_guard lock(s.mutex);
    s.fallback = std::move(path);
    s.folder.reset();
}

std::string Assets::path(std::string_view relativePath) {
    const auto rel = safeRelative(relativePath);
    if (!rel) return {};
    return (fs::path(folder()) / *rel).string();
}

std::optional<std::string> Assets::readText(std::string_view relativePath) {
    const auto rel = safeRelative(relativePath);
    if (!rel) {
        Console::error("[Assets] Refused asset path \"" + std::string(relativePath) +
                       "\": not inside the assets folder");
        return std::nullopt;
    }
    const std::string base = folder();
    if (base.empty()) {
        Console::error("[Assets] No assets folder found for \"" + std::string(relativePath) + "\"");
        return std::nullopt;
    }
    const fs::path full = fs::path(base) / *rel;
    std::error_code ec;
    // A folder such as "config" fails this test as well and is reported as missing.
    if (!fs::is_regular_file(full, ec)) {
        Console::error("[Assets] Missing text asset: " + full.string());
        return std::nullopt;
    }
    // Opened without blocking and far above any real text asset (language files included).
    constexpr std::size_t kMaxTextAssetBytes = 16u << 20;
    FileRead read = readRegularFile(full, kMaxTextAssetBytes);
    if (!read.bytes) {
        Console::error("[Assets] Could not read text asset: " + full.string() +
                       (read.error.empty() ? "" : " (" + read.error + ")"));
        return std::nullopt;
    }
    std::string text = std::move(*read.bytes);
    // With start position 0, rfind compares only the beginning of the text instead of scanning all
    // of it.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return text;
}

}  // namespace engine
