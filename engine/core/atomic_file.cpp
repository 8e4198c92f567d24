/*
 * Replaces a file so that a reader of the path finds either the old content or the complete new
 * one. The data goes to a temporary file, is flushed to disk and only then renamed over the
 * target; the folder is flushed last.
 */
#include "engine/core/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {

namespace {

// write may accept only part of the data or be interrupted by a signal, so it is repeated from the
// first unwritten byte.
bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool writeFileAtomically(const std::string& path, const std::string& data, std::string& error,
                         bool* folderSynced) {
    const std::filesystem::path target(path);
    const std::filesystem::path parent = target.parent_path();
    // A bare file name has an empty parent, which stands for the current folder.
    const std::string folder = parent.empty() ? std::string(1, '.') : parent.string();
    std::error_code ec;
    // The result is not checked here; if the folder is missing, the open below fails and reports
    // it.
    std::filesystem::create_directories(folder, ec);
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::string("cannot create ") + temp + ": " + std::strerror(errno);
        return false;
    }
    bool ok = writeAll(fd, data);
    if (!ok) error = std::string("write failed: ") + std::strerror(errno);
    // Must come before the rename, or a crash could leave the new name on data that never reached
    // the disk.
    if (ok && ::fsync(fd) != 0) {
        error = std::string("fsync failed: ") + std::strerror(errno);
        ok = false;
    }
    // The descriptor is closed even after a failure, but an earlier error message is kept.
    if (::close(fd) != 0 && ok) {
        error = std::string("close failed: ") + std::strerror(errno);
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        error = std::string("rename failed: ") + std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // A failed folder sync doesn't fail the call, because the new file is already in place.
    const bool synced = syncFolder(folder);
    if (folderSynced != nullptr) *folderSynced = synced;
    return true;
}

}  // namespace engine
