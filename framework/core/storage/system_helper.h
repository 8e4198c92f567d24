#pragma once

#include <time.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// File operations of the framework: the data-folder paths, crash-safe whole-file writes
// and whole-file reads. Errors are logged to the console and answered with false or none.
class SystemHelper {
  public:
    // The per-user data folder followed by "/"; empty when it is unknown.
    static std::string documentsDirectory();
    // The data folder joined with name; none when the data folder is unknown.
    static std::optional<std::string> documentFilePath(std::string_view name);

    // Writes text as UTF-8 without a byte-order mark. Without append the write is atomic:
    // a temporary file beside the target is written and flushed to disk, then renamed over
    // the target, and the folder is flushed, so a crash leaves the old file or the new one.
    static bool writeStringToFile(const std::string& path, std::string_view text, bool append);
    static bool saveStringToFile(std::string_view text, const std::string& path) {
        return writeStringToFile(path, text, false);
    }
    // The atomic write of one file of a rotation of checksummed save files, with a
    // last-write time later than newerThan (taken from the clock when that is later
    // already), so that the new file is strictly the newest of the set. The complete file
    // stands under its name when the call returns; its flushes to the disk run on the
    // engine's writer thread (engine::DiskSync), so a power cut before they finish can
    // tear the newest file, which the rotation's checksum falls back from.
    // The old file it replaces is freed on that thread too (freeing its blocks can take
    // long on a busy disk). The new file is a spare file that thread made ahead, where it
    // has one (DiskSync::takeSpareFile), swapped in. With errorOut the reason of a failure is
    // handed back instead of logged; writtenTime receives the new file's last-write time.
    static bool saveStringToFileNewerThan(std::string_view text, const std::string& path,
                                          const timespec& newerThan,
                                          std::string* errorOut = nullptr,
                                          timespec* writtenTime = nullptr);
    // The same for bytes, through "temporaryAtomicBinarySaveFile" in the data folder;
    // append has no effect.
    static bool writeBytesToFile(const std::string& path, std::span<const std::uint8_t> bytes,
                                 bool append);
    static void removeFileAtPath(const std::string& path);

    // The whole file as UTF-8 text (a UTF-8 byte-order mark is dropped, UTF-16 text with a
    // byte-order mark is converted); none for an empty, missing or unreadable file or one
    // that is not a regular file or is larger than kMaxFileBytes (checked before reading).
    static std::optional<std::string> stringWithContentsOfFile(const std::string& path);
    // Far above any save or cached configuration this application writes (a few hundred
    // KiB at most), low enough that a stray huge file is refused at once.
    static constexpr std::size_t kMaxFileBytes = 64u << 20;

    // The read-only data folder of the installed application, and it as a file:// URL.
    static std::string readOnlyDataDirectory();
    static std::string readOnlyDataDirectoryURL();
};
