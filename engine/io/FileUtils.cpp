/*
 * Turns content names and absolute paths into regular files on disk, reads them whole, and writes
 * files by way of a temporary one. A relative name must pass isSafeContentName and then goes to
 * the first mount with a matching prefix, or else to the content root; an absolute path skips
 * both. Text reading builds on byte reading, which builds on resolve, and a path that does not
 * resolve or a failed read comes back as nullopt.
 */
#include "engine/io/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

void FileUtils::setContentRoot(const std::string& folder) {
    // Trailing slashes go because lookups add their own: "data//" becomes "data", while a lone "/"
    // is kept.
    contentRoot = folder;
    while (contentRoot.size() > 1 && contentRoot.back() == '/') contentRoot.pop_back();
}

void FileUtils::setWritablePath(const std::string& folder) {
    writablePath = folder;
    if (!writablePath.empty() && writablePath.back() != '/')
        writablePath += '/';
}

// Settles the folder on first use and keeps it: an absolute XDG_DATA_HOME wins, then HOME, then a
// folder under the working one. Every call tries to create it, and the path is returned even when
// that fails.
std::string FileUtils::getWritablePath() {
    if (writablePath.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        if (xdg && *xdg == '/') {
            writablePath = std::string(xdg) + "/" + appName + "/";
        } else if (home && *home) {
            writablePath = std::string(home) + "/.local/share/" + appName + "/";
        } else {
            writablePath = "./" + appName + "-data/";
        }
    }
    if (!createDirectories(writablePath)) {
        ENGINE_LOG_ERROR("files", "cannot create the writable folder %s (%s)", writablePath.c_str(),
                         std::strerror(errno));
    }
    return writablePath;
}

bool FileUtils::isSafeContentName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos)
        return false;
    // Any ".." segment is refused, even one that would come back down: content never needs it.
    size_t start = 0;
    // Checks one segment per round. In "a/../b" the second segment spans 2 to 4 and is refused,
    // whereas "a..b" is a single segment of four characters and passes.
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

void FileUtils::mountFolder(const std::string& prefix, const std::string& folder) {
    std::string base = folder;
    if (!base.empty() && base.back() != '/')
        base += '/';
    // Mounting a known prefix again replaces its folder but keeps its place in the search order.
    for (Mount& mount : mounts) {
        if (mount.prefix == prefix) {
            mount.folder = base;
            return;
        }
    }
    mounts.push_back({prefix, base});
}

std::optional<std::string> FileUtils::fullPathForFilename(const std::string& name) const {
    if (!isSafeContentName(name))
        return std::nullopt;
    std::string path = contentRoot.empty() ? name : contentRoot + "/" + name;
    // The first matching mount wins, with no fallback to the content root. The prefix stays in the
    // path: "dl/" mounted on "/x/" turns "dl/a.png" into "/x/dl/a.png". An empty mount folder
    // stands for writablePath.
    for (const Mount& mount : mounts) {
        if (!mount.prefix.empty() && name.compare(0, mount.prefix.size(), mount.prefix) == 0) {
            path = (mount.folder.empty() ? writablePath : mount.folder) + name;
            break;
        }
    }
    if (!isRegularFile(path))
        return std::nullopt;
    return path;
}

std::optional<std::string> FileUtils::resolve(const std::string& pathOrName) const {
    if (!pathOrName.empty() && pathOrName[0] == '/') {
        if (!isRegularFile(pathOrName))
            return std::nullopt;
        return pathOrName;
    }
    return fullPathForFilename(pathOrName);
}

bool FileUtils::fileExists(const std::string& pathOrName) const {
    return resolve(pathOrName).has_value();
}

std::optional<std::vector<uint8_t>> FileUtils::getDataFromFile(
    const std::string& pathOrName) const {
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
    // fread returns 0 both at the end of the file and on an error, so ferror must tell them apart
    // before the stream is closed.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return std::nullopt;
    return data;
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& pathOrName) const {
    std::optional<std::vector<uint8_t>> data = getDataFromFile(pathOrName);
    if (!data)
        return std::nullopt;
    return std::string(data->begin(), data->end());
}

bool FileUtils::createDirectories(const std::string& folder) {
    // Tries each level from the top: "/a/b" makes "/a", then "/a/b". The mkdir results are ignored
    // because existing levels fail normally; the stat at the end decides.
    std::string path;
    for (size_t i = 0; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == '/') {
            if (!path.empty())
                ::mkdir(path.c_str(), 0755);
        }
        if (i < folder.size())
            path += folder[i];
    }
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileUtils::writeFileAtomically(const std::string& path, const std::string& data) {
    // The temporary lies beside the target because rename replaces a file in one step only within
    // a file system.
    std::string temporary = path + ".tmp-XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        ENGINE_LOG_ERROR("files", "cannot write %s (%s)", path.c_str(), std::strerror(errno));
        return false;
    }
    size_t written = 0;
    while (written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        written += static_cast<size_t>(n);
    }
    bool ok = written == data.size() && ::fsync(fd) == 0;
    // The close comes first in the expression so that it runs even after a failed write or sync.
    ok = (::close(fd) == 0) && ok;
    // mkstemp creates the file readable by its owner only, so the mode is widened before the
    // rename.
    if (ok)
        ::chmod(temporary.c_str(), 0644);
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ENGINE_LOG_ERROR("files", "cannot write %s (%s)", path.c_str(), std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
