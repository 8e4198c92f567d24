#include "engine/core/disk_sync.h"

#include <fcntl.h>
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
};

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
        std::unique_lock lock(mutex_);
        const std::uint64_t target = handedOver_;
        done_.wait(lock, [&] { return finished_ >= target; });
    }

    int takeSpare(const std::string& folder) {
        std::lock_guard lock(mutex_);
        if (spares_.empty() || spareFolder_ != folder) return -1;
        const int fd = spares_.back();
        spares_.pop_back();
        return fd;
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

    // Unnamed files for the folder of the last sync, two so that a save finds one even
    // while the writer is still on the sync before: a save there takes one instead of
    // creating its file, the dearest of a save's file operations.
    void makeSpares(const std::string& folder) {
        std::vector<int> stale;
        std::size_t have;
        {
            std::lock_guard lock(mutex_);
            if (spareFolder_ != folder) {
                stale.swap(spares_);
                spareFolder_ = folder;
            }
            have = spares_.size();
        }
        for (int fd : stale) ::close(fd);
        for (; have < kSpares; ++have) {
            const int fd = ::open(folder.empty() ? "." : folder.c_str(),
                                  O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
            // None where the file system has no unnamed files: the saves create their own.
            if (fd < 0) return;
            std::lock_guard lock(mutex_);
            if (spareFolder_ != folder || spares_.size() >= kSpares) {
                ::close(fd);
                return;
            }
            spares_.push_back(fd);
        }
    }

    static bool sync(const Job& job) {
        bool ok = true;
        // A file already replaced by a later one (when the disk is behind, a rotation of
        // saves comes round again) is in no folder any more: nothing would read it back,
        // so neither it nor its folder needs a flush here (the later file's sync covers the
        // folder), and the writer catches up the faster.
        struct stat st {};
        const bool gone = ::fstat(job.fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0;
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
        if (gone) return ok;
        const int dir = ::open(job.folder.empty() ? "." : job.folder.c_str(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            if (::fsync(dir) != 0 && ok) {
                Console::error("[DiskSync] The folder " + job.folder +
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
    std::vector<int> spares_;
    std::string spareFolder_;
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
    writer().add(Job{fd, std::move(folder), replacedFd});
}

void DiskSync::waitForAll() {
    writer().waitForAll();
}

int DiskSync::takeSpareFile(const std::string& folder) {
    return writer().takeSpare(folder);
}

std::size_t DiskSync::pending() {
    return writer().pending();
}

std::uint64_t DiskSync::failures() {
    return writer().failures();
}

}  // namespace engine
