/*
 * Decides by name alone which files in the data folder are saves, and by last-write time alone
 * which of them is newest; no index is stored anywhere. Initialise sets the paths the other member
 * functions build on, so it comes first. During a load, LoadData reads the newest file,
 * DeleteLastUpdatedFile takes a bad one out of the way so that the next LoadData meets an older
 * one, and LoadFinished closes the sequence. SaveData writes through SystemHelper and remembers
 * the newest time in newestKnown_, which the load and removal steps reset because they may change
 * the folder.
 */
#include "framework/core/storage/save_location_persistent_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/console.h"
#include "engine/core/disk_sync.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/network/cloud_time.h"
#include "framework/core/storage/system_helper.h"

namespace fs = std::filesystem;

namespace {

// Looks at the folder itself, not below it. A folder that cannot be opened gives an empty list,
// and an error on the way ends the listing with what was found so far.
std::vector<std::string> matchingFiles(const std::string& directory,
                                       std::string_view baseFileName) {
    std::vector<std::string> out;
    std::error_code ec;
    fs::directory_iterator it(directory, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (SaveLocationPersistentData::isSaveFileName(name, baseFileName))
            out.push_back(it->path().string());
    }
    return out;
}

// The newest by last-write time; on equal times the one listed first stays.
std::string newestOf(const std::vector<std::string>& files) {
    std::string best;
    fs::file_time_type bestTime = fs::file_time_type::min();
    for (const auto& f : files) {
        std::error_code ec;
        const auto t = fs::last_write_time(f, ec);
        // A file whose time cannot be read, for example because it has just vanished, can never be
        // the newest.
        if (ec) continue;
        if (best.empty() || t > bestTime) {
            best = f;
            bestTime = t;
        }
    }
    return best;
}

// SystemHelper puts this same text before the target's name, and isSaveFileName strips it. All of
// them must change together, or the file of an interrupted write would no longer be recognised.
constexpr std::string_view kTemporaryPrefix = "tmpATMCSave_";

bool laterThan(const timespec& a, const timespec& b) {
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

// The latest last-write time among the files.
timespec newestTimeOf(const std::vector<std::string>& files) {
    // Zero stands for no files, so the first save into an empty folder has nothing it must be
    // newer than.
    timespec best{0, 0};
    for (const auto& f : files) {
        struct stat st {};
        if (::stat(f.c_str(), &st) == 0 && laterThan(st.st_mtim, best)) best = st.st_mtim;
    }
    return best;
}

// A rename lasts through a power cut only once the folder itself is flushed. Failure is ignored,
// as the rename has already taken effect for running programs.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string fileNameOf(const std::string& path) {
    return fs::path(path).filename().string();
}

}  // namespace

// Strips the name from the front, part by part. With base "core.dmp",
// "tmpATMCSave_core.dmp.2.3.online" shrinks to ".2.3.online" and then ".online", and is accepted;
// "core.dmp.editor.2.0" leaves ".editor.2.0" and is refused, as is the folder "core.dmp.damaged".
bool SaveLocationPersistentData::isSaveFileName(std::string_view name, std::string_view base) {
    constexpr std::string_view temp = "tmpATMCSave_";
    // The writer thread's spare files hold no save of their own: a file swapped out by a
    // save, or the text of a save cut off before its swap.
    if (engine::DiskSync::isSpareFileName(name)) return false;
    if (name.starts_with(temp)) name.remove_prefix(temp.size());
    if (!name.starts_with(base)) return false;
    name.remove_prefix(base.size());
    if (!name.starts_with(".2.") || name.size() < 4) return false;
    // The index is a single digit, so rollingFileCount must not go above 10. "core.dmp.2.10"
    // passes here but leaves "0" behind, which the last test refuses.
    if (name[3] < '0' || name[3] >= static_cast<char>('0' + rollingFileCount)) return false;
    name.remove_prefix(4);
    return name.empty() || name == ".online";
}

// Each suffix makes another base name, and isSaveFileName refuses files of other bases; that keeps
// the editor, a player and the test instances apart in one folder.
std::string SaveLocationPersistentData::GetFilePath() {
    std::string path = (fs::path(engine::Application::persistentDataPath()) / "core.dmp").string();
    if (engine::Application::isEditor()) path += ".editor";
    const auto platform = engine::Application::platform();
    const bool desktop = platform == engine::RuntimePlatform::LinuxPlayer ||
                         platform == engine::RuntimePlatform::WindowsPlayer ||
                         platform == engine::RuntimePlatform::OSXPlayer;
    if (desktop && EnvironmentController::boolForKey("autoTestingMode"))
        path += "." + EnvironmentController::stringForKey("testBotAppName").value_or("");
    return path;
}

std::string SaveLocationPersistentData::GetLastUpdatedFileInDirectory(
    const std::string& directory, std::string_view baseFileName) {
    return newestOf(matchingFiles(directory, baseFileName));
}

// Splits a base path such as the one from GetFilePath. Being static, it knows nothing of skipped_
// and can name a file that a load of this object passes over.
std::string SaveLocationPersistentData::LastUpdatedFile(const std::string& path) {
    const fs::path p(path);
    return GetLastUpdatedFileInDirectory(p.parent_path().string(), p.filename().string());
}

void SaveLocationPersistentData::Initialise() {
    filePath_ = GetFilePath();
    const fs::path p(filePath_);
    filePathDirectoryName_ = p.parent_path().string();
    filePathFileName_ = p.filename().string();
    engine::Console::info("[SaveLocationPersistentData] Initialise - Save file location: " +
                          filePath_);
}

void SaveLocationPersistentData::Terminate() {
    engine::Console::info("[SaveLocationPersistentData] Terminate");
}

// SaveData deliberately takes its newest time from matchingFiles instead: a new save must also be
// later than a bad file left in place, since skipped_ is forgotten when the run ends.
std::vector<std::string> SaveLocationPersistentData::saveFiles() const {
    auto files = matchingFiles(filePathDirectoryName_, filePathFileName_);
    std::erase_if(files, [&](const std::string& f) { return skipped_.contains(f); });
    return files;
}

std::string SaveLocationPersistentData::newestFile() const {
    return newestOf(saveFiles());
}

void SaveLocationPersistentData::SaveData(const std::string& saveData,
                                          SaveCompletion saveCompleteCallback) {
    // Each index has two possible names, with and without the suffix, and a save replaces only the
    // one it writes. The folder can therefore hold up to ten finished saves, and GetSaveFileCount
    // can exceed rollingFileCount.
    const std::string suffix = CloudTime::IsOffine() ? "" : ".online";
    std::string name;
    // An index whose temporary name still holds the state this run loaded is passed over.
    for (int tries = 0; tries < rollingFileCount; ++tries) {
        // The index moves on before it is used, so a new object writes 1, 2, 3, 4, 0, whichever
        // file was loaded.
        fileIndex_ = fileIndex_ + 1;
        if (fileIndex_ >= rollingFileCount) fileIndex_ = 0;
        name = filePath_ + ".2." + std::to_string(fileIndex_) + suffix;
        const std::string temp =
            (fs::path(filePathDirectoryName_) / (std::string(kTemporaryPrefix) + fileNameOf(name)))
                .string();
        if (!keptTemporary_.contains(temp)) break;
    }
    // The folder is listed once; after that only this location's own saves change the
    // newest time (a load, a removal or a failed save lists it again).
    if (!newestKnown_)
        newestKnown_ = newestTimeOf(matchingFiles(filePathDirectoryName_, filePathFileName_));
    std::string error;
    timespec written{};
    // The time given is a lower bound. If the clock was set back to 100 s while the newest file
    // says 200 s, the new file is stamped 200 s and 1 ns, and a load still picks it.
    const bool saved =
        SystemHelper::saveStringToFileNewerThan(saveData, name, *newestKnown_, &error, &written);
    // The remembered time only moves forward here; otherwise a later save could be stamped older
    // than a file already in the folder.
    if (saved && laterThan(written, *newestKnown_))
        newestKnown_ = written;
    else if (!saved)
        newestKnown_.reset();
    // A lasting failure (a full disk) is reported once, and its end once, not at every try.
    if (!saved && !failing_) {
        engine::Console::error("[SaveLocationPersistentData] The save could not be written (" +
                               error +
                               "); the changes are kept in memory and saving is tried again "
                               "less often");
    } else if (saved && failing_) {
        engine::Console::warning("[SaveLocationPersistentData] Saving works again: " + name);
    }
    // Set only after the tests above, which compare this result with the previous one.
    failing_ = !saved;
    // Runs before SaveData returns. True means the file stands under its name; its flush to disk
    // may still be waiting on the writer thread.
    if (saveCompleteCallback) saveCompleteCallback(saved);
}

void SaveLocationPersistentData::LoadData(LoadCompletion loadCompleteCallback) {
    newestKnown_.reset();
    const std::string newest = newestFile();
    // Noted before the callback, because LoadFinished needs to know which file the accepted text
    // came from.
    lastLoaded_ = newest;
    std::optional<std::string> text;
    if (!newest.empty()) text = SystemHelper::stringWithContentsOfFile(newest);
    if (loadCompleteCallback) loadCompleteCallback(std::move(text));
}

int SaveLocationPersistentData::GetSaveFileCount() {
    return static_cast<int>(saveFiles().size());
}

void SaveLocationPersistentData::DeleteLastUpdatedFile() {
    newestKnown_.reset();
    // Chosen by the same rule as in LoadData, so with no write in between it is the file just
    // read.
    const std::string newest = newestFile();
    if (newest.empty()) return;
    const std::string name = fileNameOf(newest);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(newest, ec);
    const bool regular = fs::is_regular_file(status);
    const auto size = regular ? fs::file_size(newest, ec) : 0;
    // Something in the save file's place that is not a file (a folder, a pipe, a link) is
    // set aside like a damaged file: it may hold what someone put there.
    const bool other = !ec && fs::exists(status) && !regular;
    if (((regular && !ec && size > 0) || other) && !name.starts_with(kTemporaryPrefix)) {
        const std::string kept = setAside(newest);
        // An empty answer means the move failed; control then falls to the end, where the file is
        // skipped.
        if (!kept.empty()) {
            badFiles_.push_back(name + " (kept as " + kept + ")");
            return;
        }
    } else {
        // Nothing saved is lost here: an empty file or the partial temporary file of an
        // interrupted write.
        fs::remove(newest, ec);
        std::error_code statusError;
        // What counts is that the name is gone, not whether this call removed it. A folder with
        // contents under a temporary name survives the removal and is skipped below.
        if (!fs::exists(fs::symlink_status(newest, statusError))) {
            badFiles_.push_back(name + (name.starts_with(kTemporaryPrefix)
                                            ? " (an interrupted write, removed)"
                                            : " (empty, removed)"));
            return;
        }
    }
    engine::Console::error("[SaveLocationPersistentData] Could not set aside the bad save file " +
                           newest + "; skipping it");
    badFiles_.push_back(name + " (left in place)");
    skipped_.insert(newest);
}

// Returns the new place relative to the data folder, such as "core.dmp.damaged/core.dmp.2.3." plus
// the time stamp, or an empty string if the move failed.
std::string SaveLocationPersistentData::setAside(const std::string& path) {
    const fs::path folder(damagedFolder());
    std::error_code ec;
    fs::create_directories(folder, ec);
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const std::string base = fileNameOf(path) + "." + stamp;
    std::string target = base;
    // rename would silently replace a file of the same name, so a second one within the same
    // second gets "-2", the next "-3".
    for (int n = 2; fs::exists(folder / target, ec); ++n) target = base + "-" + std::to_string(n);
    if (::rename(path.c_str(), (folder / target).c_str()) != 0) return {};
    syncFolder(filePathDirectoryName_);
    keepNewestDamagedFiles();
    return (fs::path(fileNameOf(damagedFolder())) / target).string();
}

void SaveLocationPersistentData::keepNewestDamagedFiles() const {
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    std::error_code ec;
    fs::directory_iterator it(damagedFolder(), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code timeError;
        const auto t = fs::last_write_time(it->path(), timeError);
        // Folders and pipes that were set aside neither count towards the limit nor get removed.
        if (!timeError && it->is_regular_file(timeError)) files.emplace_back(t, it->path());
    }
    if (files.size() <= static_cast<std::size_t>(kDamagedFilesKept)) return;
    // Oldest first. Moving a file keeps its last-write time, so the order follows when the saves
    // were written, not when they were set aside.
    std::sort(files.begin(), files.end());
    // With 12 files and 10 to keep, this removes indices 0 and 1.
    for (std::size_t i = 0; i + kDamagedFilesKept < files.size(); ++i)
        fs::remove(files[i].second, ec);
}

std::vector<std::string> SaveLocationPersistentData::LoadFinished(bool verified) {
    newestKnown_.reset();
    std::vector<std::string> bad = std::move(badFiles_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly for the next
    // load.
    badFiles_.clear();
    const std::string loaded = verified ? lastLoaded_ : std::string();
    lastLoaded_.clear();
    if (!verified) return bad;

    std::string loadedName = fileNameOf(loaded);
    if (loadedName.starts_with(kTemporaryPrefix)) {
        // The state this run continues from sits under a temporary name, which the next
        // save to that index would overwrite first: give it its proper name now.
        const std::string proper =
            (fs::path(filePathDirectoryName_) / loadedName.substr(kTemporaryPrefix.size()))
                .string();
        // May replace a finished save of the same name, which is older, as the loaded file was the
        // newest. The rename keeps the last-write time, so the state stays the newest.
        if (::rename(loaded.c_str(), proper.c_str()) == 0) {
            syncFolder(filePathDirectoryName_);
            engine::Console::info(
                "[SaveLocationPersistentData] Kept the state of an interrupted "
                "save as " +
                fileNameOf(proper));
            loadedName = fileNameOf(proper);
        } else {
            engine::Console::error("[SaveLocationPersistentData] Could not rename " + loaded +
                                   "; no save will write to that name");
            // SaveData compares this full path with the temporary path it builds, so only that one
            // name is passed over; the same index with the other suffix stays usable.
            keptTemporary_.insert(loaded);
        }
    }
    // Reached only when a verified state loaded; after a failed load the caller gets the list
    // without this warning.
    if (!bad.empty()) {
        std::string list;
        for (const auto& b : bad) list += (list.empty() ? "" : ", ") + b;
        engine::Console::warning("[SaveLocationPersistentData] Could not read the save file" +
                                 std::string(bad.size() > 1 ? "s " : " ") + list +
                                 "; loaded the older save file " + loadedName + " instead");
    }
    return bad;
}
