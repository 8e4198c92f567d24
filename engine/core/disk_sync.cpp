#include "engine/core/disk_sync.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/console.h"

namespace engine {

namespace {

struct Job {
    int fd = -1;
    std::string folder;
    int replacedFd = -1;
    std::string path;          // where the file stands, when known: checked at its turn
    std::string replacedPath;  // the old file's name now (a spare's), removed after the sync
};

using Spare = DiskSync::Spare;

void removeSpare(const Spare& spare) {
    ::unlink(spare.path.c_str());
    ::close(spare.fd);
}

void removeSpares(std::vector<Spare>& spares) {
    for (const Spare& spare : spares) removeSpare(spare);
    spares.clear();
}

// Spares of processes that ended without removing them (killed, or their folder in use
// by another run): each one nobody holds locked any more is removed. A spare of a running
// process is locked by its writer from its creation until its sync, the whole time it
// may hold a save's text under its name; what stands under a spare's name after a swap is
// the file it replaced, which its writer removes anyway.
void removeLeftSpares(const char* folder) {
    DIR* dir = ::opendir(folder);
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!DiskSync::isSpareFileName(entry->d_name)) continue;
        const int fd =
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_ino == held.st_ino && named.st_dev == held.st_dev)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

class Writer {
  public:
    void add(Job job) {
        std::unique_lock lock(mutex_);
        if (exiting_) {
            // After the drain at the end of the process: no thread to wait for any more.
            lock.unlock();
            const bool ok = sync(job);
            lock.lock();
            if (!ok) ++failures_;
            return;
        }
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        done_.wait(lock, [this] { return queue_.size() + busy_ < DiskSync::kMaxPending; });
        queue_.push_back(std::move(job));
        ++handedOver_;
        // Woken after the unlock, the writer does not wait for the lock first.
        lock.unlock();
        wake_.notify_one();
    }

    // The end of the process: what was handed over reaches the disk first, and what is
    // handed over later (by objects destroyed at the end) is synced in the call.
    void drainAtExit() {
        waitForAll();
        std::lock_guard lock(mutex_);
        exiting_ = true;
    }

    void waitForAll() {
        std::vector<Spare> spares;
        {
            std::unique_lock lock(mutex_);
            const std::uint64_t target = handedOver_;
            done_.wait(lock, [&] { return finished_ >= target; });
            spares.swap(spares_);
        }
        removeSpares(spares);
    }

    Spare takeSpare(const std::string& folder) {
        std::lock_guard lock(mutex_);
        if (spares_.empty() || spareFolder_ != folder) return {};
        Spare spare = std::move(spares_.back());
        spares_.pop_back();
        return spare;
    }

    std::size_t pending() {
        std::lock_guard lock(mutex_);
        return static_cast<std::size_t>(handedOver_ - finished_);
    }
    std::uint64_t failures() {
        std::lock_guard lock(mutex_);
        return failures_;
    }

  private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !queue_.empty(); });
            Job job = std::move(queue_.front());
            queue_.pop_front();
            busy_ = 1;
            lock.unlock();
            // The next save's file first: a save that finds none creates its own, which
            // waits for the disk when the file system has to read to make it.
            makeSpares(job.folder);
            const bool ok = sync(job);
            lock.lock();
            busy_ = 0;
            ++finished_;
            if (!ok) ++failures_;
            done_.notify_all();
        }
    }

    // Spare files for the folder of the last sync, two so that a save finds one even while
    // the writer is still on the sync before: a save there writes one and swaps it with
    // the file it replaces, instead of creating, naming and removing files in the frame.
    // Whenever none is ready there (the first time, after waitForAll, after the folder
    // was removed, or when the saves used them all), the spares that ended runs left in
    // the folder are removed first.
    void makeSpares(const std::string& folder) {
        std::vector<Spare> stale;
        std::size_t have;
        {
            std::lock_guard lock(mutex_);
            if (spareFolder_ != folder) {
                stale.swap(spares_);
                spareFolder_ = folder;
            }
            // Spares whose names went with their folder (removed, perhaps made again).
            std::vector<Spare> kept;
            for (Spare& spare : spares_) {
                struct stat st {};
                const bool named = ::fstat(spare.fd, &st) == 0 && st.st_nlink > 0;
                (named ? kept : stale).push_back(std::move(spare));
            }
            spares_.swap(kept);
            have = spares_.size();
        }
        removeSpares(stale);
        if (have == 0) removeLeftSpares(folder.empty() ? "." : folder.c_str());
        for (; have < kSpares; ++have) {
            Spare made = createSpare(folder);
            // None where the folder cannot take one: the saves create their own files.
            if (made.fd < 0) return;
            std::unique_lock lock(mutex_);
            if (spareFolder_ != folder || spares_.size() >= kSpares) {
                lock.unlock();
                removeSpare(made);
                return;
            }
            spares_.push_back(std::move(made));
        }
    }

    // A new file under a spare's name, locked at once (a writer of another process cleaning
    // the folder between the two steps has removed it, or will: then another name), and
    // its first byte written. Where that write fails (a full disk) the spare stays empty:
    // the save's own write fails there too, or fills it all the same.
    Spare createSpare(const std::string& folder) {
        for (int tries = 0; tries < 4; ++tries) {
            std::string path = (folder.empty() ? std::string() : folder + "/") +
                               std::string(DiskSync::kSparePrefix) + std::to_string(::getpid()) +
                               "." + std::to_string(++spareCount_);
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0 && errno == EEXIST) continue;
            if (fd < 0) return {};
            struct stat st {};
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
                [[maybe_unused]] const ssize_t wrote = ::pwrite(fd, "", 1, 0);
                return {fd, std::move(path)};
            }
            ::close(fd);
        }
        return {};
    }

    static bool sync(const Job& job) {
        bool ok = true;
        // A file already replaced by a later one (when the disk is behind, a rotation of
        // saves comes round again) is in no folder any more, or under the name of the spare
        // that replaced it, to be removed: nothing would read it back, so neither it nor
        // its folder needs a flush here (the later file's sync covers the folder), and the
        // writer catches up the faster.
        struct stat st {};
        const bool regular = ::fstat(job.fd, &st) == 0 && S_ISREG(st.st_mode);
        bool gone = regular && st.st_nlink == 0;
        if (regular && !gone && !job.path.empty()) {
            struct stat named {};
            gone = ::lstat(job.path.c_str(), &named) == 0
                       ? named.st_ino != st.st_ino || named.st_dev != st.st_dev
                       : errno == ENOENT;
        }
        if (!gone && ::fsync(job.fd) != 0) {
            Console::error(std::string("[DiskSync] A saved file could not be flushed to disk: ") +
                           std::strerror(errno));
            ok = false;
        }
        if (::close(job.fd) != 0 && ok) {
            Console::error(std::string("[DiskSync] A saved file could not be closed: ") +
                           std::strerror(errno));
            ok = false;
        }
        // Out of the folder already: its close only gives its space back.
        if (job.replacedFd >= 0) ::close(job.replacedFd);
        if (!gone) ok = syncFolder(job.folder) && ok;
        // Under a spare's name, which no load reads: removed once the new file is on the
        // disk (a kill before that leaves it to the next run's writer).
        if (!job.replacedPath.empty()) ::unlink(job.replacedPath.c_str());
        return ok;
    }

    static bool syncFolder(const std::string& folder) {
        bool ok = true;
        const int dir =
            ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            if (::fsync(dir) != 0) {
                Console::error("[DiskSync] The folder " + folder +
                               " could not be flushed to disk: " + std::strerror(errno));
                ok = false;
            }
            ::close(dir);
        }
        return ok;
    }

    std::mutex mutex_;
    std::condition_variable wake_;  // the writer: work or stop
    std::condition_variable done_;  // the callers: a sync finished
    std::deque<Job> queue_;
    std::size_t busy_ = 0;
    std::uint64_t handedOver_ = 0;
    std::uint64_t finished_ = 0;
    std::uint64_t failures_ = 0;
    bool exiting_ = false;
    static constexpr std::size_t kSpares = 2;
    std::vector<Spare> spares_;
    std::string spareFolder_;
    unsigned spareCount_ = 0;  // the writer thread's only
    std::thread thread_;
};

Writer& writer() {
    // Never destroyed: objects destroyed at the end of the process may still save. The
    // thread waits for work until the process ends; the exit handler drains it first.
    static Writer* w = [] {
        auto* made = new Writer;
        std::atexit([] { writer().drainAtExit(); });
        return made;
    }();
    return *w;
}

}  // namespace

void DiskSync::syncAndClose(int fd, std::string folder, int replacedFd) {
    writer().add(Job{fd, std::move(folder), replacedFd, {}, {}});
}

void DiskSync::waitForAll() {
    writer().waitForAll();
}

void DiskSync::syncSwapped(int fd, std::string folder, std::string path, std::string replacedPath) {
    writer().add(Job{fd, std::move(folder), -1, std::move(path), std::move(replacedPath)});
}

DiskSync::Spare DiskSync::takeSpareFile(const std::string& folder) {
    return writer().takeSpare(folder);
}

std::size_t DiskSync::pending() {
    return writer().pending();
}

std::uint64_t DiskSync::failures() {
    return writer().failures();
}

}  // namespace engine
