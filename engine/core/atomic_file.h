#pragma once

#include <string>

namespace engine {

// Replaces the file at `path` with `data`: a temporary file beside it (its folder made when
// missing), written whole, fsync, rename over the old file, then fsync of the folder. The
// old file stays intact until the rename; on failure the temporary file is removed, the
// old file is left as it was and `error` says what failed. `folderSynced`, when given,
// tells whether the folder's sync (after a successful rename) went through.
bool writeFileAtomically(const std::string& path, const std::string& data, std::string& error,
                         bool* folderSynced = nullptr);

}  // namespace engine
