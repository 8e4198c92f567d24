#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

// Flushes written files to the disk on a writer thread of the engine, so that a save on
// the main thread costs its write and rename, not the wait for the disk.
//
// A caller writes a file whole and moves it under its name (the complete file is in
// place from then on, and survives the process being killed); it then hands the open
// file over here. The writer syncs the file, closes it and syncs its folder, strictly in
// the order the files were handed over, so a later save is never on the disk before an
// earlier one. A failing sync is logged ("[DiskSync] ..."); the file stays in place. A
// file that is in no folder any more when its turn comes (replaced since) is only closed.
//
// A caller that moved its new file over an old one can hand over the old file too, already
// removed from the folder but still open: closing it frees its blocks, which can take
// long on a busy disk, so the writer does that, after the new file's sync.
//
// At most kMaxPending files wait at a time: when the disk falls that far behind, the next
// hand-over waits for the oldest sync. The bound only keeps open files in check: saving
// twice a second, a game reaches it after half a minute of a stalled disk.
// waitForAll() blocks until every file handed over so far is on the disk; the quit path
// calls it, and so does the end of the process.
class DiskSync {
  public:
    static constexpr std::size_t kMaxPending = 64;

    // Takes over `fd` (written, open for writing, already under its final name in
    // `folder`): fsync, close, the close of `replacedFd` when it is not -1, then fsync of
    // the folder, on the writer thread.
    static void syncAndClose(int fd, std::string folder, int replacedFd = -1);
    // With each file it syncs the writer makes unnamed files (O_TMPFILE) ready in its
    // folder, for the next saves there: this hands one over (open for writing, to be given
    // a name with linkat), or answers -1 when none is ready for `folder`.
    static int takeSpareFile(const std::string& folder);
    // Blocks until every sync handed over before the call has finished.
    static void waitForAll();

    // Files handed over whose sync has not finished yet.
    static std::size_t pending();
    // Syncs that failed since the process started.
    static std::uint64_t failures();
};

}  // namespace engine
