#include "framework/core/storage/system_helper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/console.h"
#include "engine/core/disk_sync.h"
#include "engine/core/file_read.h"
#include "framework/core/storage/utf16_text.h"

namespace fs = std::filesystem;

namespace {

std::string lastError(const char* what, const std::string& path) {
    return std::string(what) + " '" + path + "': " + std::strerror(errno);
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The same from the start of the file, whatever its offset.
bool writeAllFromStart(int fd, const char* data, std::size_t size) {
    off_t at = 0;
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Writes data to temp and renames it over target, so that the complete new file stands
// under its name when the call returns (and survives the process being killed). How it
// reaches the disk: `Sync::Now` flushes the file before the rename and the folder after
// it, so a power cut too leaves the old file or the new one. `Sync::Later` hands both
// flushes to the engine's writer thread (in the order of the writes), for the save
// rotation: a power cut before they finish can leave the newest file torn, and the
// rotation's checksums fall back to the one before. On failure the temporary file is
// removed and error describes what failed.
enum class Sync { Now, Later };

void syncFolder(const std::string& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Creates temp and writes data into it; -1 (temp removed, error set) on failure.
int createAndWrite(const std::string& temp, const char* data, std::size_t size,
                   std::string& error) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = lastError("cannot create", temp);
        return -1;
    }
    if (!writeAll(fd, data, size)) {
        error = lastError("cannot write", temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return -1;
    }
    return fd;
}

// File clocks tick coarsely: two writes in one tick would look equally new. Gives the
// file a last-write time later than newerThan when the clock did not, and reports it.
void stampNewerThan(int fd, const timespec& newerThan, timespec* writtenTime) {
    struct stat st {};
    const bool later =
        ::fstat(fd, &st) == 0 &&
        (st.st_mtim.tv_sec > newerThan.tv_sec ||
         (st.st_mtim.tv_sec == newerThan.tv_sec && st.st_mtim.tv_nsec > newerThan.tv_nsec));
    timespec written = st.st_mtim;
    if (!later) {
        timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1] = newerThan;
        if (++times[1].tv_nsec >= 1000000000L) {
            times[1].tv_nsec = 0;
            ++times[1].tv_sec;
        }
        if (::futimens(fd, times) == 0) written = times[1];
    }
    if (writtenTime) *writtenTime = written;
}

enum class SpareWrite { Saved, Failed, Gone };

// A save of the rotation into a spare file the writer thread made ahead in the folder,
// under a name of its own that no load counts as a save: the file is written whole (over
// the byte the writer put in it to have its page ready), then
// swapped with the file under the target's name in one step (renameat2 with
// RENAME_EXCHANGE), which leaves the old file under the spare's name. Besides the write the
// frame makes only two stats and the swap; the writer thread syncs the new file and the
// folder, then removes the old file (freeing its blocks can take long on a busy disk). A
// kill before the swap leaves the old file in place and the spare to the next run's writer.
// Where nothing is in the target's place yet the spare is renamed to it. Gone: the spare's
// name went with its folder (removed and made again since); the ordinary path saves.
SpareWrite writeIntoSpare(engine::DiskSync::Spare& spare, const std::string& folder,
                          const std::string& target, const char* data, std::size_t size,
                          std::string& error, const timespec* newerThan, timespec* writtenTime) {
    if (!writeAllFromStart(spare.fd, data, size)) {
        error = lastError("cannot write", target);
        ::unlink(spare.path.c_str());
        ::close(spare.fd);
        return SpareWrite::Failed;
    }
    if (newerThan) stampNewerThan(spare.fd, *newerThan, writtenTime);
    if (isRegularFile(target) &&
        ::renameat2(AT_FDCWD, spare.path.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        engine::DiskSync::syncSwapped(spare.fd, folder, target, std::move(spare.path));
        return SpareWrite::Saved;
    }
    if (::rename(spare.path.c_str(), target.c_str()) == 0) {
        engine::DiskSync::syncAndClose(spare.fd, folder);
        return SpareWrite::Saved;
    }
    const bool gone = errno == ENOENT;
    if (!gone) error = lastError("cannot move into place", target);
    ::unlink(spare.path.c_str());
    ::close(spare.fd);
    return gone ? SpareWrite::Gone : SpareWrite::Failed;
}

bool atomicWrite(const std::string& temp, const std::string& target, const char* data,
                 std::size_t size, std::string& error, Sync sync,
                 const timespec* newerThan = nullptr, timespec* writtenTime = nullptr) {
    const std::string folder = fs::path(target).parent_path().string();
    // A spare holds a byte already, which an empty text would not write over.
    if (sync == Sync::Later && size > 0) {
        engine::DiskSync::Spare spare = engine::DiskSync::takeSpareFile(folder);
        if (spare.fd >= 0) {
            const SpareWrite result =
                writeIntoSpare(spare, folder, target, data, size, error, newerThan, writtenTime);
            if (result != SpareWrite::Gone) return result == SpareWrite::Saved;
        }
    }
    const int fd = createAndWrite(temp, data, size, error);
    if (fd < 0) return false;
    if (newerThan) stampNewerThan(fd, *newerThan, writtenTime);
    if (sync == Sync::Now && ::fsync(fd) != 0) {
        error = lastError("cannot flush", temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    if (sync == Sync::Later && isRegularFile(target) &&
        ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        // The two names swapped in one step: the new file stands under the target's name
        // and the old one under the temporary name. Replacing the old file in the rename
        // would free its blocks (and, on some file systems, write the new file's data out)
        // inside this call. Removed from the folder here while it is still open, its
        // blocks are freed when the writer thread closes it.
        const int old = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        ::unlink(temp.c_str());
        engine::DiskSync::syncAndClose(fd, folder, old);
        return true;
    }
    // rename replaces the target in one step, so there is never a moment without it.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        error = lastError("cannot move into place", target);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    if (sync == Sync::Later) {
        engine::DiskSync::syncAndClose(fd, folder);
        return true;
    }
    if (::close(fd) != 0) {
        error = lastError("cannot close", target);
        return false;
    }
    syncFolder(folder);
    return true;
}

bool dataFolderKnown() {
    return !engine::Application::persistentDataPath().empty();
}

}  // namespace

std::string SystemHelper::documentsDirectory() {
    const std::string folder = engine::Application::persistentDataPath();
    return folder.empty() ? std::string() : folder + "/";
}

std::optional<std::string> SystemHelper::documentFilePath(std::string_view name) {
    const std::string folder = engine::Application::persistentDataPath();
    if (folder.empty()) return std::nullopt;
    return (fs::path(folder) / fs::path(name)).string();
}

bool SystemHelper::writeStringToFile(const std::string& path, std::string_view text, bool append) {
    if (!dataFolderKnown()) {
        engine::Console::error(
            "[SystemHelper] writeStringToFile error: Can't write to documents directory on this "
            "platform");
        return false;
    }
    std::string error;
    bool ok;
    if (append) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        ok = fd >= 0;
        if (!ok) {
            error = lastError("cannot open", path);
        } else {
            ok = writeAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
            if (!ok) error = lastError("cannot append to", path);
            ::close(fd);
        }
    } else {
        const fs::path target(path);
        const std::string temp =
            (target.parent_path() / ("tmpATMCSave_" + target.filename().string())).string();
        ok = atomicWrite(temp, path, text.data(), text.size(), error, Sync::Now);
    }
    if (!ok) engine::Console::error("[SystemHelper] writeStringToFile error: " + error);
    return ok;
}

bool SystemHelper::saveStringToFileNewerThan(std::string_view text, const std::string& path,
                                             const timespec& newerThan, std::string* errorOut,
                                             timespec* writtenTime) {
    // Saved every half second: the data folder is made again only when a write misses it.
    if (engine::Application::persistentDataPathNoCreate().empty()) {
        const std::string why = "Can't write to documents directory on this platform";
        if (errorOut)
            *errorOut = why;
        else
            engine::Console::error("[SystemHelper] writeStringToFile error: " + why);
        return false;
    }
    const fs::path target(path);
    const std::string temp =
        (target.parent_path() / ("tmpATMCSave_" + target.filename().string())).string();
    std::string error;
    bool ok = atomicWrite(temp, path, text.data(), text.size(), error, Sync::Later, &newerThan,
                          writtenTime);
    std::error_code ec;
    if (!ok && !fs::is_directory(target.parent_path(), ec) && dataFolderKnown())
        ok = atomicWrite(temp, path, text.data(), text.size(), error, Sync::Later, &newerThan,
                         writtenTime);
    if (!ok && errorOut) *errorOut = error;
    if (!ok && !errorOut)
        engine::Console::error("[SystemHelper] writeStringToFile error: " + error);
    return ok;
}

bool SystemHelper::writeBytesToFile(const std::string& path, std::span<const std::uint8_t> bytes,
                                    bool) {
    if (!dataFolderKnown()) {
        engine::Console::error(
            "[SystemHelper] writeBytesToFile error: Can't write to documents directory on this "
            "platform");
        return false;
    }
    const std::string temp = documentsDirectory() + "temporaryAtomicBinarySaveFile";
    std::string error;
    const bool ok = atomicWrite(temp, path, reinterpret_cast<const char*>(bytes.data()),
                                bytes.size(), error, Sync::Now);
    if (!ok) engine::Console::error("[SystemHelper] writeBytesToFile error: " + error);
    return ok;
}

void SystemHelper::removeFileAtPath(const std::string& path) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) fs::remove(path, ec);
}

std::optional<std::string> SystemHelper::stringWithContentsOfFile(const std::string& path) {
    // Opened without blocking (a pipe or device at the path cannot stall the caller) and
    // refused above the size limit before anything is read.
    engine::FileRead read = engine::readRegularFile(path, kMaxFileBytes);
    if (read.missing) {
        engine::Console::info("Did not find file (This message is harmless). [" + path + "]");
        return std::nullopt;
    }
    if (!read.bytes) {
        engine::Console::error("[SystemHelper] stringWithContentsOfFile error: '" + path +
                               "' was not read: " + read.error);
        return std::nullopt;
    }
    std::string bytes = std::move(*read.bytes);

    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        bytes.erase(0, 3);
    } else if (bytes.size() >= 2 &&
               (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0)) {
        const bool little = bytes[0] == '\xFF';
        std::u16string units;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const auto a = static_cast<unsigned char>(bytes[i]);
            const auto b = static_cast<unsigned char>(bytes[i + 1]);
            units.push_back(static_cast<char16_t>(little ? (a | (b << 8)) : ((a << 8) | b)));
        }
        bytes = Utf16Text::toUtf8(units);
    }
    if (bytes.empty()) return std::nullopt;
    return bytes;
}

std::string SystemHelper::readOnlyDataDirectory() {
    // The application's shipped files: the assets folder of the installation.
    const char* source = std::getenv("ARCADE_SOURCE_DIR");
    if (source && *source) return (fs::path(source) / "assets").string();
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return (exe.parent_path() / "assets").string();
    return "assets";
}

std::string SystemHelper::readOnlyDataDirectoryURL() {
    return "file://" + readOnlyDataDirectory();
}
