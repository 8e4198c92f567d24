#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// The outcome of reading a whole local file.
struct FileRead {
    std::optional<std::string> bytes;  // the file's bytes when it was read
    bool missing = false;              // nothing at the path
    std::string error;                 // why it was not read (empty when read or missing)
};

// Reads a whole regular file. The file is opened without blocking, so that a pipe or a
// device at the path is refused instead of waited on, and its size is checked against
// maxBytes before anything is read.
FileRead readRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace engine
