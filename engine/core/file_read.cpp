/*
 * Reads a whole regular file into memory, or reports that it is missing or why it was refused.
 * After a successful open, the type and size checks and the read loop all end at the same close,
 * so no branch may return early.
 */
#include "engine/core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

FileRead readRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    FileRead out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means that a parent in the path is not a folder, so nothing can exist there
        // either.
        if (errno == ENOENT || errno == ENOTDIR)
            out.missing = true;
        else
            out.error = std::string("cannot be opened: ") + std::strerror(errno);
        return out;
    }
    // Checking the open descriptor, not the path, keeps the answer about the file that is read,
    // even if the path is replaced meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        out.error = "it is not a regular file";
    } else if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        out.error = "it is larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        std::string bytes;
        bytes.reserve(static_cast<std::size_t>(st.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                out.error = std::string("cannot be read: ") + std::strerror(errno);
                break;
            }
            if (n == 0) {
                // Set only at end of file, so a failed read never hands out partial bytes. An
                // empty file gives an empty string, not an empty optional.
                out.bytes = std::move(bytes);
                break;
            }
            // A file that grows while it is read still keeps to the limit.
            if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
                out.error = "it is larger than " + std::to_string(maxBytes) + " bytes";
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return out;
}

}  // namespace engine
