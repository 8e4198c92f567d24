#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/disk_sync.h"

// A fresh data folder for one test, removed afterwards.
class StorageTestFolder {
  public:
    explicit StorageTestFolder(const std::string& name) {
        path_ = std::filesystem::temp_directory_path() /
                ("arcade_storage_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        engine::Application::setPersistentDataPath(path_.string());
    }
    // As on the way out of a run, the saves' syncs end first and the writer thread's spare
    // files in the folder are removed.
    ~StorageTestFolder() {
        engine::DiskSync::waitForAll();
        engine::Application::setPersistentDataPath("");
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    StorageTestFolder(const StorageTestFolder&) = delete;
    StorageTestFolder& operator=(const StorageTestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

    // Sets a file's last-write time to a fixed point plus the given seconds, so that the
    // order of files does not hang on the clock's resolution. The point is taken once per
    // process: were it read at each call, a pause of a second between two calls (a loaded
    // machine) would put a file meant to be older after a newer one.
    static void setAge(const std::string& file, int seconds) {
        static const auto base =
            std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        std::filesystem::last_write_time(file, base + std::chrono::seconds(seconds));
    }

    // Until the engine's writer thread has finished every sync handed over, the spare files
    // it makes with each one included (DiskSync::waitForAll would remove those).
    static void waitForTheWriter() {
        while (engine::DiskSync::pending() != 0) std::this_thread::yield();
    }
    // The names of the writer thread's spare files in the folder.
    std::vector<std::string> spareNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            std::string name = entry.path().filename().string();
            if (engine::DiskSync::isSpareFileName(name)) names.push_back(std::move(name));
        }
        return names;
    }

  private:
    std::filesystem::path path_;
};
