#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/core/application.h"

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
    ~StorageTestFolder() {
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

  private:
    std::filesystem::path path_;
};
