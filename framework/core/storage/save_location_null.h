#pragma once

#include "framework/core/storage/save_location.h"

// A save location that keeps nothing: saves succeed and vanish, loads find nothing.
class SaveLocationNull : public SaveLocation {
  public:
    void Initialise() override {}
    void Terminate() override {}
    void Tick() override {}
    void SaveData(const std::string&, SaveCompletion saveCompleteCallback) override {
        if (saveCompleteCallback) saveCompleteCallback(true);
    }
    void LoadData(LoadCompletion loadCompleteCallback) override {
        if (loadCompleteCallback) loadCompleteCallback(std::nullopt);
    }
    int GetSaveFileCount() override { return 0; }
    void DeleteLastUpdatedFile() override {}
};
