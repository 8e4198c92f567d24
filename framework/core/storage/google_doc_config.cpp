/*
 * Runs one attempt to replace a shipped configuration text by a newer downloaded one, then has the
 * subclass load what is there. Control passes through callbacks: getLatestConfigFromCloud requests
 * the manifest, versionStep compares its number with the third part of the bundle version,
 * downloadConfiguration fetches the archive and configurationDownloaded caches its text. Success
 * and failure both call loadConfiguration and then complete, which ends the attempt and runs the
 * waiting callbacks. configFile reads the cache files back, so they must be written before
 * loadConfiguration is called.
 */
#include "framework/core/storage/google_doc_config.h"

#include <fmt/format.h>

#include "engine/core/asset_archive.h"
#include "engine/core/game_object.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/network/download_helper.h"
#include "framework/core/storage/system_helper.h"
#include "framework/core/util/math_extensions.h"

namespace {

// Empty parts are kept, so the result holds at least one element even for an empty text: "1.4.2"
// gives three parts, "1." gives "1" and "". majorVersionNumber relies on this when it reads
// parts[0] unchecked.
std::vector<std::string> splitVersion(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        parts.push_back(
            text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) return parts;
        start = dot + 1;
    }
}

int lenientInt(std::string_view text) {
    return MathExtensions::parseInt(MathExtensions::Input(text), 0);
}

}  // namespace

std::optional<std::string> GoogleDocConfig::localConfigCacheFilepath() const {
    return SystemHelper::documentFilePath(configurationName());
}

// Has no value when the documents path has none, so callers test both paths before they touch a
// file.
std::optional<std::string> GoogleDocConfig::versionFilePath() const {
    std::optional<std::string> path = localConfigCacheFilepath();
    if (path) *path += "_version";
    return path;
}

std::string GoogleDocConfig::configFile() {
    const std::optional<std::string> path = localConfigCacheFilepath();
    const std::optional<std::string> versionPath = versionFilePath();
    if (path && versionPath) {
        const std::optional<std::string> cached = SystemHelper::stringWithContentsOfFile(*path);
        const std::string versionText =
            SystemHelper::stringWithContentsOfFile(*versionPath).value_or("");
        // The first line is the manifest version, the rest the build: "3\n1.4.2" gives "3" and
        // "1.4.2". Without a line feed the whole text counts as the version and the build stays
        // empty, which does not match a build that has a version.
        const std::size_t newline = versionText.find('\n');
        const std::string cachedVersion = versionText.substr(0, newline);
        const std::string cachedBuild =
            newline == std::string::npos ? std::string() : versionText.substr(newline + 1);
        if (cached && cachedBuild == bundleVersion()) {
            // The value goes first and the key second: with configID "config" this records "3"
            // under "configurationFileLoaded_config". The path that returns the shipped text
            // records nothing.
            EnvironmentController::addEnvironmentValueForKey(cachedVersion,
                                                             "configurationFileLoaded_" + configID);
            ZDebug::LogRed(fmt::format("Loading locally saved configs for {} version: {}",
                                       configurationName(), cachedVersion));
            return *cached;
        }
        if (cached) {
            ZDebug::LogRed(fmt::format(
                "The saved configs for {} belong to build {}, not {}; using the shipped configs",
                configurationName(), cachedBuild.empty() ? "unknown" : cachedBuild,
                bundleVersion()));
        }
    }
    // Reached when there is no documents path, no cached text or a cache of another build. Without
    // a shipped text the result is empty.
    ZDebug::LogRed(fmt::format("Loading factory configs for {}", configurationName()));
    return localConfigFile ? localConfigFile->text() : std::string();
}

// "1.4.2" gives "1.4"; a version without a dot, such as "7", is returned whole.
std::string GoogleDocConfig::majorVersionNumber() const {
    const std::vector<std::string> parts = splitVersion(bundleVersion());
    return parts.size() >= 2 ? parts[0] + "." + parts[1] : parts[0];
}

std::string GoogleDocConfig::minorVersionNumber() const {
    const std::vector<std::string> parts = splitVersion(bundleVersion());
    return parts.size() >= 3 ? parts[2] : std::string();
}

std::string GoogleDocConfig::formatUrl(const std::vector<std::optional<std::string>>& segments) {
    std::string result;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        std::string segment;
        if (segments[i]) {
            segment = *segments[i];
        } else {
            // A null segment is replaced, not dropped, so the segments after it keep their place
            // in the path.
            ZDebug::LogWarning(fmt::format("URL parameter {}is null, this may break the URL", i));
            segment = "UNKNOWN_PARAMETER";
        }
        result += segment;
        // Just the last character of the segment is looked at, and an empty segment still gets its
        // slash: "1.4", "", "n" become "1.4//n". An empty platform therefore keeps its position in
        // the URL.
        if (i + 1 < segments.size() && (segment.empty() || segment.back() != '/')) result += '/';
    }
    return result;
}

std::string GoogleDocConfig::manifestUrl() const {
    return formatUrl({configurationUrl, majorVersionNumber(), std::string("manifest")});
}

std::string GoogleDocConfig::configurationUri() const {
    return formatUrl(
        {configurationUrl, majorVersionNumber(), currentPlatform(), configurationName()});
}

void GoogleDocConfig::getLatestConfigFromCloud(std::function<void()> onComplete) {
    if (isBootstrapped_) return;
    // A call while the attempt runs waits for its end; the download is not started twice.
    waiting_.push_back(std::move(onComplete));
    if (attemptRunning_) return;
    // Set before the download starts: were it set afterwards, a request that ended within the call
    // would have its reset in complete() overwritten.
    attemptRunning_ = true;
    ZDebug::LogGreen(fmt::format("[S3 CONFIG] {} bundle version to check: {}", gameObject()->name(),
                                 bundleVersion()));
    downloadManifest();
}

void GoogleDocConfig::downloadManifest() {
    const std::string url = manifestUrl();
    ZDebug::LogGreen(fmt::format("[S3 CONFIG] Downloading manifest: {}", url));
    // Both callbacks capture this as a plain pointer, so they must not run after the component is
    // gone.
    DownloadHelper::download(
        this, url,
        [this](const std::string&, const engine::WebRequest& request) {
            // The number is kept in the member because configurationDownloaded later writes it
            // into the version file.
            version = lenientInt(request.text());
            versionStep();
        },
        [this](const std::string&, const std::string& error) { fail(error); }, "downloadManifest",
        kManifestTimeout);
}

void GoogleDocConfig::versionStep() {
    if (version < 0) {
        ZDebug::LogLtBlue("[CONFIG BUNDLE] failed to get version");
        fail("Failed to get version number from manifest.");
        return;
    }
    // With bundle version "1.4.2" the minor number is 2: manifest 2 or 3 goes on to the archive, 1
    // is too old. Equality passes, and the cached version is not consulted, so an archive is
    // fetched even when the cache already holds that version.
    const int minor = lenientInt(minorVersionNumber());
    if (version >= minor) {
        downloadConfiguration();
        return;
    }
    ZDebug::LogLtBlue(fmt::format(
        "[CONFIG BUNDLE] asset version:{} is older than our minor version:{}", version, minor));
    fail("Asset version is too old.");
}

void GoogleDocConfig::downloadConfiguration() {
    DownloadHelper::download(
        this, configurationUri(),
        [this](const std::string&, const engine::WebRequest& request) {
            configurationDownloaded(request);
        },
        [this](const std::string&, const std::string&) {
            ZDebug::LogLtBlue("[CONFIG BUNDLE] web download error:");
            fail("Web download had an error:");
        },
        "downloadConfiguration", kConfigurationTimeout);
}

void GoogleDocConfig::configurationDownloaded(const engine::WebRequest& request) {
    ZDebug::LogLtBlue("[CONFIG BUNDLE] web download complete");
    const std::vector<std::uint8_t> bytes = request.bytes();
    std::string error;
    std::optional<engine::AssetArchive> archive = engine::AssetArchive::read(bytes, &error);
    if (!archive) {
        ZDebug::LogError(fmt::format("[CONFIG BUNDLE] refused the downloaded bundle of {}: {}",
                                     configurationName(), error));
        ZDebug::LogLtBlue("[CONFIG BUNDLE] null bundle. getting out.");
        fail("Error loading bundle. Failing..");
        return;
    }
    ZDebug::LogLtBlue(fmt::format("[CONFIG BUNDLE] web download: {}", archive->description()));
    // The asset is looked up under the shipped text's own name, which may differ from
    // configurationName(), the name used in the URL and for the cache file.
    const std::string assetName = localConfigFile ? localConfigFile->name() : configurationName();
    const std::optional<engine::TextAsset> text = archive->loadAsset(assetName);
    archive->unload();
    // configFile() needs both files, so a missing path or a failed write ends the attempt as a
    // failure. The condition below stops at its first failing part, so no version line is written
    // when the text could not be saved.
    const std::optional<std::string> path = localConfigCacheFilepath();
    const std::optional<std::string> versionPath = versionFilePath();
    if (!text) {
        ZDebug::LogError(fmt::format("[CONFIG BUNDLE] the bundle of {} holds no text \"{}\"",
                                     configurationName(), assetName));
        fail("Error loading bundle. Failing..");
        return;
    }
    // Each write is atomic; the text goes first, so a cache text is never newer than a
    // version line that claims it.
    if (!path || !versionPath || !SystemHelper::saveStringToFile(text->text(), *path) ||
        !SystemHelper::saveStringToFile(fmt::format("{}\n{}", version, bundleVersion()),
                                        *versionPath)) {
        ZDebug::LogError(
            fmt::format("[CONFIG BUNDLE] could not save the configs of {}", configurationName()));
        fail("Error loading bundle. Failing..");
        return;
    }
    ZDebug::LogRed(fmt::format("Loading {} version {} from cloud", configurationName(), version));
    // Loading comes before complete(), so the waiting callbacks find the new configuration in
    // place.
    loadConfiguration();
    complete();
}

void GoogleDocConfig::fail(const std::string&) {
    ZDebug::LogRed(fmt::format("Cloud {} failed to download.", configurationName()));
    loadConfiguration();
    complete();
}

void GoogleDocConfig::complete() {
    // The attempt has ended: later calls do nothing.
    isBootstrapped_ = true;
    attemptRunning_ = false;
    // The list is moved to a local before it is walked. isBootstrapped_ is already true here, so a
    // callback that calls getLatestConfigFromCloud again returns at its first check and adds
    // nothing.
    std::vector<std::function<void()>> waiting = std::move(waiting_);
    waiting_.clear();
    for (const std::function<void()>& onComplete : waiting) {
        // Callers may pass an empty function; calling one would throw std::bad_function_call.
        if (onComplete) onComplete();
    }
}
