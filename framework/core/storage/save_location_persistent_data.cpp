#include "framework/core/storage/save_location_persistent_data.h"

#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/console.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/storage/system_helper.h"
#include "framework/core/time/cloud_time.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> matchingFiles(const std::string& directory,
                                       std::string_view baseFileName) {
    std::vector<std::string> out;
    std::error_code ec;
    fs::directory_iterator it(directory, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (SaveLocationPersistentData::isSaveFileName(name, baseFileName))
            out.push_back(it->path().string());
    }
    return out;
}

// The newest by last-write time; on equal times the one listed first stays.
std::string newestOf(const std::vector<std::string>& files) {
    std::string best;
    fs::file_time_type bestTime = fs::file_time_type::min();
    for (const auto& f : files) {
        std::error_code ec;
        const auto t = fs::last_write_time(f, ec);
        if (ec) continue;
        if (best.empty() || t > bestTime) {
            best = f;
            bestTime = t;
        }
    }
    return best;
}

}  // namespace

bool SaveLocationPersistentData::isSaveFileName(std::string_view name, std::string_view base) {
    constexpr std::string_view temp = "tmpATMCSave_";
    if (name.starts_with(temp)) name.remove_prefix(temp.size());
    if (!name.starts_with(base)) return false;
    name.remove_prefix(base.size());
    if (!name.starts_with(".2.") || name.size() < 4) return false;
    if (name[3] < '0' || name[3] >= static_cast<char>('0' + rollingFileCount)) return false;
    name.remove_prefix(4);
    return name.empty() || name == ".online";
}

std::string SaveLocationPersistentData::GetFilePath() {
    std::string path = (fs::path(engine::Application::persistentDataPath()) / "core.dmp").string();
    if (engine::Application::isEditor()) path += ".editor";
    const auto platform = engine::Application::platform();
    const bool desktop = platform == engine::RuntimePlatform::LinuxPlayer ||
                         platform == engine::RuntimePlatform::WindowsPlayer ||
                         platform == engine::RuntimePlatform::OSXPlayer;
    if (desktop && EnvironmentController::boolForKey("autoTestingMode"))
        path += "." + EnvironmentController::stringForKey("testBotAppName").value_or("");
    return path;
}

std::string SaveLocationPersistentData::GetLastUpdatedFileInDirectory(
    const std::string& directory, std::string_view baseFileName) {
    return newestOf(matchingFiles(directory, baseFileName));
}

std::string SaveLocationPersistentData::LastUpdatedFile(const std::string& path) {
    const fs::path p(path);
    return GetLastUpdatedFileInDirectory(p.parent_path().string(), p.filename().string());
}

void SaveLocationPersistentData::Initialise() {
    filePath_ = GetFilePath();
    const fs::path p(filePath_);
    filePathDirectoryName_ = p.parent_path().string();
    filePathFileName_ = p.filename().string();
    engine::Console::info("[SaveLocationPersistentData] Initialise - Save file location: " +
                          filePath_);
}

void SaveLocationPersistentData::Terminate() {
    engine::Console::info("[SaveLocationPersistentData] Terminate");
}

std::vector<std::string> SaveLocationPersistentData::saveFiles() const {
    auto files = matchingFiles(filePathDirectoryName_, filePathFileName_);
    std::erase_if(files, [&](const std::string& f) { return skipped_.contains(f); });
    return files;
}

std::string SaveLocationPersistentData::newestFile() const {
    return newestOf(saveFiles());
}

void SaveLocationPersistentData::SaveData(const std::string& saveData,
                                          SaveCompletion saveCompleteCallback) {
    fileIndex_ = fileIndex_ + 1;
    if (fileIndex_ >= rollingFileCount) fileIndex_ = 0;
    std::string name = filePath_ + ".2." + std::to_string(fileIndex_);
    if (!CloudTime::IsOffine()) name += ".online";
    const bool saved = SystemHelper::saveStringToFile(saveData, name);
    if (saveCompleteCallback) saveCompleteCallback(saved);
}

void SaveLocationPersistentData::LoadData(LoadCompletion loadCompleteCallback) {
    const std::string newest = newestFile();
    std::optional<std::string> text;
    if (!newest.empty()) text = SystemHelper::stringWithContentsOfFile(newest);
    if (loadCompleteCallback) loadCompleteCallback(std::move(text));
}

int SaveLocationPersistentData::GetSaveFileCount() {
    return static_cast<int>(saveFiles().size());
}

void SaveLocationPersistentData::DeleteLastUpdatedFile() {
    const std::string newest = newestFile();
    if (newest.empty()) return;
    std::error_code ec;
    fs::remove(newest, ec);
    std::error_code statusError;
    if (fs::exists(fs::symlink_status(newest, statusError))) {
        engine::Console::error("[SaveLocationPersistentData] Could not delete the bad save file " +
                               newest + "; skipping it");
        skipped_.insert(newest);
    }
}
