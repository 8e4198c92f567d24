#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The place a save store writes its scrambled save text to.
class SaveLocation {
  public:
    // Receives whether the text reached its place.
    using SaveCompletion = std::function<void(bool saved)>;
    // Receives the newest save text, or none when there is none (or it could not be read).
    using LoadCompletion = std::function<void(std::optional<std::string> text)>;

    virtual ~SaveLocation() = default;
    virtual void Initialise() = 0;
    virtual void Terminate() = 0;
    virtual void Tick() = 0;
    virtual void SaveData(const std::string& saveData, SaveCompletion saveCompleteCallback) = 0;
    virtual void LoadData(LoadCompletion loadCompleteCallback) = 0;
    // The save files that a load can still try.
    virtual int GetSaveFileCount() = 0;
    // Deletes the newest save file; one that cannot be deleted is left out of every later
    // count and load, so a load never meets the same file twice.
    virtual void DeleteLastUpdatedFile() = 0;
    // Called once when a load has ended, before its completion, with whether a verified
    // state loaded. Answers what became of the bad files the load met on its way (one
    // description each, naming the file), and forgets them.
    virtual std::vector<std::string> LoadFinished(bool /*verified*/) { return {}; }
};
