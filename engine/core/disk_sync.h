#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Flushes written files to the disk on a writer thread of the engine, so that a save on
// the main thread costs its write and rename, not the wait for the disk.
//
// A caller writes a file whole and moves it under its name (the complete file is in
// place from then on, and survives the process being killed); it then hands the open
// file over here. The writer syncs the file, closes it and syncs its folder, strictly in
// the order the files were handed over, so a later save is never on the disk before an
// earlier one. A failing sync is logged ("[DiskSync] ..."); the file stays in place. A
// file that no longer stands under its name when its turn comes (replaced since) is only
// closed.
//
// A caller that moved its new file over an old one can hand over the old file too, already
// removed from the folder but still open, or still under a spare file's name (after a
// swap): freeing its blocks can take long on a busy disk, so the writer closes or removes
// it, after the new file's sync.
//
// At most kMaxPending files wait at a time: when the disk falls that far behind, the next
// hand-over waits for the oldest sync. The bound only keeps open files in check: saving
// twice a second, a game reaches it after half a minute of a stalled disk.
// waitForAll() blocks until every file handed over so far is on the disk and removes the
// spare files; the quit path calls it, and so does the end of the process.
class DiskSync {
  public:
    static constexpr std::size_t kMaxPending = 64;

    // A file the writer made ahead for the next save in its folder, open for writing,
    // under a name of its own (kSparePrefix, the process and a count). It holds one byte,
    // so that its first page is in the page cache already (the save's write is the
    // cheaper for it): a save writes it from offset 0 with one byte or more. While the
    // writer's open file holds a lock on it (flock), no other process removes it; a spare
    // whose process ended without removing it is removed when a writer next prepares
    // spares in that folder.
    struct Spare {
        int fd = -1;
        std::string path;
    };
    static constexpr std::string_view kSparePrefix = ".disksync-spare.";
    static bool isSpareFileName(std::string_view name) { return name.starts_with(kSparePrefix); }

    // Takes over `fd` (written, open for writing, already under its final name in
    // `folder`): fsync, close, the close of `replacedFd` when it is not -1, then fsync of
    // the folder, on the writer thread.
    static void syncAndClose(int fd, std::string folder, int replacedFd = -1);
    // Takes over a spare that was written and swapped (renameat2 with RENAME_EXCHANGE)
    // with the file under `path`, in `folder`: the spare now stands under `path`, the old
    // file under the spare's name `replacedPath`. The writer syncs and closes the spare,
    // syncs the folder, then removes the old file.
    static void syncSwapped(int fd, std::string folder, std::string path, std::string replacedPath);
    // With each file it syncs the writer makes spare files ready in its folder, for the
    // next saves there: this hands one over, or one with fd -1 when none is ready for
    // `folder`. A spare that is not used must be removed (unlink, close) by the caller.
    static Spare takeSpareFile(const std::string& folder);
    // Blocks until every sync handed over before the call has finished, then removes the
    // spare files not taken (the next hand-over makes new ones).
    static void waitForAll();

    // Files handed over whose sync has not finished yet.
    static std::size_t pending();
    // Syncs that failed since the process started.
    static std::uint64_t failures();
};

}  // namespace engine
