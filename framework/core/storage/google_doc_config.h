#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/text_asset.h"
#include "engine/net/web_request.h"

// A configuration text shipped with the application that a newer one, downloaded from a
// server as an asset archive (engine/core/asset_archive.h), can replace. The server holds
// per major version ("1.4" of "1.4.2") a manifest (one integer) and per platform the
// archive; an archive is fetched when the manifest's version is at least the application's
// minor version, and its text asset of the shipped text's name is cached in the documents
// folder with a companion "_version" file and loaded.
//
// The cache belongs to the build that wrote it: the version file holds the manifest
// version and, on its second line, the application's bundle version, and configFile()
// uses the cache only when that matches the running build. A download that fails, or an
// archive that is damaged or lacks the text, leaves the cache and the loaded configuration
// as they were. getLatestConfigFromCloud's onComplete runs once, after the configuration is
// loaded; a call made while the attempt runs is completed with it, a call after the attempt
// has ended does nothing.
class GoogleDocConfig : public engine::Behaviour {
  public:
    using ThisComponent = GoogleDocConfig;

    std::optional<engine::TextAsset> localConfigFile;
    std::string configID = "config";
    std::string configurationUrl;
    int version = -1;

    // --- what a subclass supplies
    virtual void loadConfiguration() = 0;
    virtual std::string configurationName() const = 0;
    virtual bool shouldLoadFromCloud() const = 0;
    virtual std::string bundleVersion() const = 0;
    virtual std::string currentPlatform() const { return {}; }

    std::optional<std::string> localConfigCacheFilepath() const;
    // The cached text when it belongs to this build, else the shipped one.
    std::string configFile();
    void getLatestConfigFromCloud(std::function<void()> onComplete);

    std::string majorVersionNumber() const;
    std::string minorVersionNumber() const;
    std::string manifestUrl() const;
    std::string configurationUri() const;
    // Joins URL segments with "/" (a segment that ends in "/" gets none, the last none).
    static std::string formatUrl(const std::vector<std::optional<std::string>>& segments);

    bool isBootstrapped() const { return isBootstrapped_; }

    static constexpr float kManifestTimeout = 5.0f;
    static constexpr float kConfigurationTimeout = 10.0f;

  private:
    void downloadManifest();
    void downloadConfiguration();
    void versionStep();
    void configurationDownloaded(const engine::WebRequest& request);
    // Every failure ends here: the configuration there is loaded and onComplete runs.
    void fail(const std::string& reason);
    void complete();
    std::optional<std::string> versionFilePath() const;

    // Set when the first attempt has ended.
    bool isBootstrapped_ = false;
    bool attemptRunning_ = false;
    // The completions of the calls made during the attempt, run when it ends.
    std::vector<std::function<void()>> waiting_;
};
