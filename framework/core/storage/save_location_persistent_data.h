#pragma once

#include <time.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/storage/save_location.h"

// Saves into a rotation of five files in the per-user data folder: the base path
// ("core.dmp", with an instance suffix in automated test runs), ".2.", the index 0 to 4,
// and ".online" when network time was known. Files are recognised by that exact name
// pattern (and the temporary form of it that an interrupted write leaves), so instances
// with other base names never touch each other's files; the engine's spare files
// (engine::DiskSync) never count. Writes are atomic, and each one
// is strictly newer than every other save file, so the newest file is never in doubt.
//
// The state a run continued from stays on disk until a newer complete save is in place:
// a state loaded from the temporary file of an interrupted write is renamed to its proper
// name when the load ends (or, if that fails, its temporary name is never written to).
// A save file that fails its check is moved into the folder "<base name>.damaged" beside
// it (the newest kDamagedFilesKept stay there), never deleted; an empty file, and the
// temporary file of an interrupted write, hold no saved state and are removed.
class SaveLocationPersistentData : public SaveLocation {
  public:
    static constexpr int rollingFileCount = 5;
    static constexpr int kDamagedFilesKept = 10;

    void Initialise() override;
    void Terminate() override;
    void Tick() override {}
    void SaveData(const std::string& saveData, SaveCompletion saveCompleteCallback) override;
    void LoadData(LoadCompletion loadCompleteCallback) override;
    int GetSaveFileCount() override;
    void DeleteLastUpdatedFile() override;
    std::vector<std::string> LoadFinished(bool verified) override;

    // The base path of the save files.
    static std::string GetFilePath();
    // The newest save file of the folder for the given base file name; empty for none.
    static std::string GetLastUpdatedFileInDirectory(const std::string& directory,
                                                     std::string_view baseFileName);
    static std::string LastUpdatedFile(const std::string& path);
    // Whether a file name belongs to the rotation of the base file name.
    static bool isSaveFileName(std::string_view fileName, std::string_view baseFileName);

    const std::string& filePath() const { return filePath_; }
    // The folder that damaged save files are moved into.
    std::string damagedFolder() const { return filePath_ + ".damaged"; }
    int fileIndex() const { return fileIndex_; }

  private:
    std::vector<std::string> saveFiles() const;
    std::string newestFile() const;
    std::string setAside(const std::string& path);
    void keepNewestDamagedFiles() const;

    std::string filePath_;
    std::string filePathDirectoryName_;
    std::string filePathFileName_;
    int fileIndex_ = 0;
    bool failing_ = false;                 // the last save could not be written (already reported)
    std::set<std::string> skipped_;        // bad files that could not be moved or deleted
    std::set<std::string> keptTemporary_;  // loaded temporary files that could not be renamed
    std::string lastLoaded_;               // the file the last LoadData read
    std::vector<std::string> badFiles_;    // what became of the bad files of this load
    std::optional<timespec> newestKnown_;  // the newest save file's last-write time, once listed
};
