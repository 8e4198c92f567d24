#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/storage/save_location.h"

// Saves into a rotation of five files in the per-user data folder: the base path
// ("core.dmp", with an instance suffix in automated test runs), ".2.", the index 0 to 4,
// and ".online" when network time was known. Files are recognised by that exact name
// pattern (and the temporary form of it that an interrupted write leaves), so instances
// with other base names never touch each other's files. Writes are atomic.
class SaveLocationPersistentData : public SaveLocation {
  public:
    static constexpr int rollingFileCount = 5;

    void Initialise() override;
    void Terminate() override;
    void Tick() override {}
    void SaveData(const std::string& saveData, SaveCompletion saveCompleteCallback) override;
    void LoadData(LoadCompletion loadCompleteCallback) override;
    int GetSaveFileCount() override;
    void DeleteLastUpdatedFile() override;

    // The base path of the save files.
    static std::string GetFilePath();
    // The newest save file of the folder for the given base file name; empty for none.
    static std::string GetLastUpdatedFileInDirectory(const std::string& directory,
                                                     std::string_view baseFileName);
    static std::string LastUpdatedFile(const std::string& path);
    // Whether a file name belongs to the rotation of the base file name.
    static bool isSaveFileName(std::string_view fileName, std::string_view baseFileName);

    const std::string& filePath() const { return filePath_; }
    int fileIndex() const { return fileIndex_; }

  private:
    std::vector<std::string> saveFiles() const;
    std::string newestFile() const;

    std::string filePath_;
    std::string filePathDirectoryName_;
    std::string filePathFileName_;
    int fileIndex_ = 0;
    std::set<std::string> skipped_;  // bad files that could not be deleted
};
