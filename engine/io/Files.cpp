/*
 * Resolves content names, reads files whole, and saves files so that the target's name leads to
 * either the old content or the new. A save runs through a temporary file, write, sync, close,
 * rename and folder sync, and only after all of them succeed does the save listener hear of it,
 * with a rising number. The host answers through reportHandedOnSaves, and handedOnSave compares a
 * save's number with those answers. That bookkeeping and the injected test failure are shared by
 * the whole program, while the folders, mounts and reported names belong to the instance.
 */
#include "engine/io/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {
namespace {

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// `folder` against the working folder when it is relative, with a trailing '/'.
std::string absoluteFolder(const std::string& folder) {
    std::string absolute = folder;
    if (absolute.empty() || absolute[0] != '/') {
        std::string working(4096, '\0');
        if (::getcwd(working.data(), working.size())) {
            // The buffer was sized for the longest expected path, so it is cut back to the text
            // getcwd wrote.
            working.resize(std::strlen(working.c_str()));
            if (working.back() != '/')
                working += '/';
            while (absolute.rfind("./", 0) == 0) absolute.erase(0, 2);
            // Leading "./" parts are gone by now: "./save" in "/work" becomes "/work/save" here
            // and gets its final slash below. An empty folder gives the working folder itself.
            absolute = working + absolute;
        } else {
            ENGINE_LOG_ERROR("files", "cannot tell the working folder (%s); %s stays relative",
                             std::strerror(errno), folder.c_str());
        }
    }
    if (!absolute.empty() && absolute.back() != '/')
        absolute += '/';
    return absolute;
}

// Empty in normal running; an empty optional differs from every step, so injectedFailure then
// returns false and leaves errno alone.
std::optional<Files::SaveStep> failingStep;
int failingCause = EIO;

// Whether `step` is the one tests made fail; sets errno as the failing call would.
bool injectedFailure(Files::SaveStep step) {
    if (failingStep != step)
        return false;
    errno = failingCause;
    return true;
}

// Syncs `folder` itself. File systems that cannot sync a folder (EINVAL) keep their entries by
// other means.
bool syncFolderItself(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    // close may overwrite errno, and callers log the cause of the failed sync.
    int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

// Syncs the folder holding `path`, so that a rename inside it is on disk.
bool syncFolderOf(const std::string& path) {
    if (injectedFailure(Files::SaveStep::FolderSync))
        return false;
    const size_t slash = path.rfind('/');
    // The slash is kept in the folder's name so that a file in the root, such as "/a", syncs "/"
    // and not an empty path.
    return syncFolderItself(slash == std::string::npos ? "." : path.substr(0, slash + 1));
}

}  // namespace

Files* Files::getInstance() {
    static Files instance;
    return &instance;
}

void Files::setContentRoot(const std::string& folder) {
    contentRoot = folder;
    while (contentRoot.size() > 1 && contentRoot.back() == '/') contentRoot.pop_back();
    // Another root may have other files missing, so each name may be reported afresh.
    reportedMissing.clear();
}

void Files::setSaveFolder(const std::string& folder) {
    // Made absolute now, so that a later change of the working folder does not move the saves. An
    // empty folder stays empty, which makes saveFolder pick the default on its next call.
    saveFolderPath = folder.empty() ? folder : absoluteFolder(folder);
}

// The default is chosen once and kept until setSaveFolder or resetFolders changes it. Creation is
// tried on every call, so a folder deleted meanwhile comes back; on failure the path is still
// returned and the error only logged.
std::string Files::saveFolder() {
    if (saveFolderPath.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        if (xdg && *xdg == '/') {
            saveFolderPath = std::string(xdg) + "/" + appName + "/";
        } else if (home && *home) {
            saveFolderPath = absoluteFolder(std::string(home) + "/.local/share/" + appName + "/");
        } else {
            saveFolderPath = absoluteFolder(appName + "-data/");
        }
    }
    if (!createDirectories(saveFolderPath)) {
        ENGINE_LOG_ERROR("files", "cannot create the save folder %s (%s)", saveFolderPath.c_str(),
                         std::strerror(errno));
    }
    return saveFolderPath;
}

bool Files::isSafeContentName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos)
        return false;
    // Any ".." segment is refused, even one that would come back down: content never needs it.
    size_t start = 0;
    // Only a segment of exactly two dots is refused: "a/.." fails, "a/..b" passes. An empty
    // segment, as after a trailing slash, passes too.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

void Files::mountFolder(const std::string& prefix, const std::string& folder) {
    std::string base = folder;
    if (!base.empty() && base.back() != '/')
        base += '/';
    // One entry per prefix: a repeated mount changes the folder in place, so the order in which
    // contentPath tries the prefixes stays the same.
    for (Mount& mount : mounts) {
        if (mount.prefix == prefix) {
            mount.folder = base;
            return;
        }
    }
    mounts.push_back({prefix, base});
}

// Returns folders and mounts to their unset state. The save listener, its numbers and the injected
// failure live outside the instance and are not touched.
void Files::resetFolders() {
    contentRoot.clear();
    saveFolderPath.clear();
    mounts.clear();
    reportedMissing.clear();
}

bool Files::isFirstReportOfMissing(const std::string& pathOrName) {
    // insert says whether the name was new, so this is true once per name until the set is
    // cleared.
    return reportedMissing.insert(pathOrName).second;
}

std::optional<std::string> Files::contentPath(const std::string& name) const {
    if (!isSafeContentName(name))
        return std::nullopt;
    std::string path = contentRoot.empty() ? name : contentRoot + "/" + name;
    // Mounts are tried in the order they were added and the first match decides, so a longer
    // prefix must be mounted before a shorter one that also matches. The whole name, prefix
    // included, is appended to the mount's folder.
    for (const Mount& mount : mounts) {
        if (!mount.prefix.empty() && name.compare(0, mount.prefix.size(), mount.prefix) == 0) {
            path = (mount.folder.empty() ? saveFolderPath : mount.folder) + name;
            break;
        }
    }
    if (!isRegularFile(path))
        return std::nullopt;
    return path;
}

std::optional<std::string> Files::resolve(const std::string& pathOrName) const {
    if (!pathOrName.empty() && pathOrName[0] == '/') {
        if (!isRegularFile(pathOrName))
            return std::nullopt;
        return pathOrName;
    }
    return contentPath(pathOrName);
}

bool Files::fileExists(const std::string& pathOrName) const {
    return resolve(pathOrName).has_value();
}

std::optional<std::vector<uint8_t>> Files::readBytes(const std::string& pathOrName) const {
    std::optional<std::string> path = resolve(pathOrName);
    if (!path)
        return std::nullopt;
    FILE* file = std::fopen(path->c_str(), "rb");
    if (!file)
        return std::nullopt;
    std::vector<uint8_t> data;
    uint8_t buffer[64 * 1024];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        data.insert(data.end(), buffer, buffer + got);
    }
    // A read error also ends the loop above; without this check a partly read file would pass for
    // a complete one.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return std::nullopt;
    return data;
}

std::optional<std::string> Files::readText(const std::string& pathOrName) const {
    std::optional<std::vector<uint8_t>> data = readBytes(pathOrName);
    if (!data)
        return std::nullopt;
    return std::string(data->begin(), data->end());
}

bool Files::createDirectories(const std::string& folder) {
    // Walks down from the top, trying mkdir at each slash and at the end. Only a successful mkdir
    // leads to a sync, so existing levels cost none: when "/a/b" is new inside "/a", the folder
    // synced is "/a/".
    std::string path;
    for (size_t i = 0; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == '/') {
            // A folder made here is synced into its parent, so that a power cut cannot lose
            // the folder together with the files saved into it afterwards.
            if (!path.empty() && ::mkdir(path.c_str(), 0755) == 0 &&
                !syncFolderItself(path.rfind('/') == std::string::npos
                                      ? "."
                                      : path.substr(0, path.rfind('/') + 1))) {
                ENGINE_LOG_WARN("files", "cannot sync the new folder %s into its parent (%s)",
                                path.c_str(), std::strerror(errno));
            }
        }
        if (i < folder.size())
            path += folder[i];
    }
    // What counts is whether the folder is there now, whichever mkdir calls failed on the way.
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Files::syncFolder(const std::string& folder) {
    return syncFolderItself(folder);
}

bool Files::syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

namespace {
// The host that takes the saved files on, and what it has reported of them.
struct HandOn {
    std::function<void(const std::string&, uint64_t)> listener;
    // Numbers start at 1, because the count is raised before it is passed on; 0 therefore never
    // names a save.
    uint64_t handedOn = 0;    // the number of the last write handed on
    uint64_t storedUpTo = 0;  // every write up to this one is in the host's storage
    uint64_t failedUpTo = 0;  // the writes after storedUpTo up to this one failed, for `failure`
    std::string failure;
};
HandOn& handOn() {
    static HandOn state;
    return state;
}
}  // namespace

bool Files::writeFileAtomically(const std::string& path, const std::string& data) {
    // Logs the failed step with the cause and removes the temporary file, if any.
    auto fail = [&path](const char* step, const std::string& temporary) {
        // Taken before logging and unlinking, since either may change errno.
        const int cause = errno;
        ENGINE_LOG_ERROR("files", "cannot save %s: %s failed (%s)", path.c_str(), step,
                         std::strerror(cause));
        if (!temporary.empty())
            ::unlink(temporary.c_str());
        errno = cause;  // for the caller, who may tell the player why
        return false;
    };

    std::string temporary = path + ".tmp-XXXXXX";
    int fd = injectedFailure(SaveStep::Create) ? -1 : ::mkstemp(temporary.data());
    // No temporary file exists yet, so the empty name tells fail to remove nothing.
    if (fd < 0)
        return fail("creating the temporary file", "");

    bool writeFailed = injectedFailure(SaveStep::Write);
    for (size_t written = 0; !writeFailed && written < data.size();) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        // An interrupted write leaves `written` as it was and is tried again. A short one goes on
        // from where it stopped: with 4 of 10 bytes written, the next call offers the 6 from
        // offset 4.
        if (n < 0 && errno != EINTR)
            writeFailed = true;
        if (n > 0)
            written += static_cast<size_t>(n);
    }
    // Closes the temporary file, keeping the cause of the failure.
    auto closeAfterFailure = [fd] {
        const int cause = errno;
        ::close(fd);
        errno = cause;
    };
    if (writeFailed) {
        closeAfterFailure();
        return fail("writing", temporary);
    }
    // The data must be on disk before the rename; otherwise a power cut could leave the target's
    // name on a file whose content was never stored.
    if (injectedFailure(SaveStep::Sync) || ::fsync(fd) != 0) {
        closeAfterFailure();
        return fail("syncing", temporary);
    }
    // Some file systems report a delayed write error only when the file is closed.
    if (::close(fd) != 0)
        return fail("writing", temporary);
    ::chmod(temporary.c_str(), 0644);
    // Up to here the old file is untouched, so any earlier failure costs only the temporary one.
    if (injectedFailure(SaveStep::Rename) || ::rename(temporary.c_str(), path.c_str()) != 0) {
        return fail("renaming", temporary);
    }
    // At this point the new content is already under the target's name. A failure here still
    // returns false, as the rename may not survive a power cut, and there is no temporary file
    // left to remove.
    if (!syncFolderOf(path))
        return fail("syncing the folder", "");
    // The number is raised before the call, so a listener that reports back at once finds its save
    // already counted. Saves made without a listener get no number.
    if (handOn().listener)
        handOn().listener(path, ++handOn().handedOn);
    return true;
}

void Files::setSaveListener(
    std::function<void(const std::string& path, uint64_t number)> listener) {
    // The count carries on across listeners. An empty function stops the handing on.
    handOn().listener = std::move(listener);
}

// A report covers every write up to `upTo`, and the larger value is kept so that a late report
// cannot move the marks back. A failure for writes already stored is ignored. With 3 stored, a
// failure up to 5 marks 4 and 5 as failed; a later success up to 5 overrides it.
void Files::reportHandedOnSaves(uint64_t upTo, const std::string& failure) {
    HandOn& state = handOn();
    if (failure.empty()) {
        state.storedUpTo = std::max(state.storedUpTo, upTo);
    } else if (upTo > state.storedUpTo) {
        state.failedUpTo = std::max(state.failedUpTo, upTo);
        state.failure = failure;
    }
}

// Without a listener this is 0, which handedOnSave reports as neither pending nor failed.
uint64_t Files::lastHandedOnSave() {
    return handOn().listener ? handOn().handedOn : 0;
}

Files::HandedOnSave Files::handedOnSave(uint64_t number) {
    const HandOn& state = handOn();
    HandedOnSave result;
    // Stored is checked before failed, so a success outranks an earlier failure. With 3 stored and
    // 5 failed, save 3 returns the untouched result, 5 carries the failure text and 6 is pending.
    if (number <= state.storedUpTo)
        return result;
    if (number <= state.failedUpTo)
        result.failure = state.failure;
    else
        result.pending = true;
    return result;
}

// The chosen step fails on every save until this is called again; nullopt ends it. `cause` is the
// errno value the step will appear to have left.
void Files::failSaveStepForTesting(std::optional<SaveStep> step, int cause) {
    failingStep = step;
    failingCause = cause;
}

}  // namespace engine
